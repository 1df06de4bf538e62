#pragma once

#include "models/ai_counselor_recommendation.h"
#include "models/behavior_contract_draft.h"
#include "services/sync/http_call.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QNetworkAccessManager;

// The counseling assistant: a case formulation asked of the backend with a local rule set behind it, and
// two texts that are always composed locally (a behavior contract and an invitation letter to parents).
// Holds no data between calls.
class AiCounselorService : public QObject {
    Q_OBJECT
public:
    // The four built-in approaches of the local formulation.
    enum class Approach { Sfbt, Cbt, TraitFactor, Rebt };

    static constexpr int kDefaultFormulationLimitMs = 12000;

    // The shared instance, created on first use and kept for the whole run.
    static AiCounselorService& instance();

    explicit AiCounselorService(QObject* parent = nullptr);
    ~AiCounselorService() override;

    // Overall limit of the backend request in milliseconds (tests shorten it).
    int formulationLimitMs() const { return _formulationLimitMs; }
    void setFormulationLimitMs(int ms) { _formulationLimitMs = ms; }

    // Asks the backend for a formulation when a token is held; any failure (no token, network, time-out,
    // status other than 200, HTML, not JSON, no `data` object, a value of the wrong type) gives the local
    // formulation. Never fails.
    QCoro::Task<AiCounselorRecommendation> generateCaseFormulation(QString apiUrl, std::optional<QString> token,
                                                                   QString studentName, QString category,
                                                                   QString caseTitle, QString description);

    // The keyword rule of the local formulation (substring tests on lower-cased texts).
    static Approach chooseApproach(const QString& category, const QString& caseTitle, const QString& description);
    // The fixed texts of one approach; the student name appears in the first SFBT insight.
    static AiCounselorRecommendation localFormulation(Approach approach, const QString& studentName);
    // A formulation taken from the backend's reply, or nullopt when the reply is not acceptable.
    static std::optional<AiCounselorRecommendation> fromBackendReply(const Http::Response& reply);

    // The contract dated today (the injectable clock), for a 14-day period.
    static BehaviorContractDraft generateBehaviorContract(const QString& counselorName, const QString& schoolName,
                                                          const QString& studentClass, const QString& studentName,
                                                          const QString& caseTitle);
    static QString generateEmpatheticParentLetter(const QString& meetingDate, const QString& counselorName,
                                                  const QString& counselorNip, const QString& parentName,
                                                  const QString& schoolName, const QString& studentClass,
                                                  const QString& studentName);

private:
    QNetworkAccessManager* _httpClient();

    QNetworkAccessManager* _client = nullptr; // a child, created on first use
    int _formulationLimitMs = kDefaultFormulationLimitMs;
};
