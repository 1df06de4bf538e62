#pragma once

#include <QString>
#include <QStringList>

#include <utility>

// A case formulation: the counseling approach to take and what to look for, ask, do and assign.
// Read-only once built.
class AiCounselorRecommendation {
public:
    // Empty (a placeholder until a formulation arrives).
    AiCounselorRecommendation() = default;
    AiCounselorRecommendation(QString approachName, QString approachDescription, QStringList diagnosticInsights,
                              QStringList reflectiveQuestions, QStringList actionSteps, QString homework)
        : _approachName(std::move(approachName)), _approachDescription(std::move(approachDescription)),
          _diagnosticInsights(std::move(diagnosticInsights)), _reflectiveQuestions(std::move(reflectiveQuestions)),
          _actionSteps(std::move(actionSteps)), _homework(std::move(homework))
    {
    }

    const QString& approachName() const { return _approachName; }
    // One paragraph on what the approach does; may be empty.
    const QString& approachDescription() const { return _approachDescription; }
    const QStringList& diagnosticInsights() const { return _diagnosticInsights; }
    const QStringList& reflectiveQuestions() const { return _reflectiveQuestions; }
    const QStringList& actionSteps() const { return _actionSteps; }
    // Empty when there is no assignment.
    const QString& homework() const { return _homework; }

    bool operator==(const AiCounselorRecommendation&) const = default;

private:
    QString _approachName;
    QString _approachDescription;
    QStringList _diagnosticInsights;
    QStringList _reflectiveQuestions;
    QStringList _actionSteps;
    QString _homework;
};
