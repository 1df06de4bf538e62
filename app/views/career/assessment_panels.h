#pragma once

#include "services/content/assessment_scoring.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QSlider;
class QToolButton;

namespace CareerColors {
QColor of(AssessmentScoring::TagColor color);
inline const QColor indigo{0x4F, 0x46, 0xE5};
inline const QColor violet{0x7C, 0x3A, 0xED};
} // namespace CareerColors

// One questionnaire item: a small coloured tag, the item text, and below them four answer chips. Painted
// as one widget (twenty-one of these live in the dialog); a click on a chip emits chosen().
class AnswerRow : public QWidget {
    Q_OBJECT
public:
    AnswerRow(const QString& tag, const QColor& tagColor, bool roundBadge, const QString& text, const QStringList& scale,
              QWidget* parent);

    int value() const { return _value; }
    void setValue(int value);
    // Where the chip of a value (1..4) is drawn; tests click there.
    QRect chipRect(int value) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    void chosen(int value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    int tagWidth() const;
    QRect textRect(int width) const;
    int chipTop(int width) const;

    QString _tag;
    QColor _tagColor;
    bool _roundBadge;
    QString _text;
    QStringList _chips;
    int _value = AssessmentScoring::kStartAnswer;
    mutable int _wrapWidth = -1;
    mutable int _wrapHeight = 0;
};

// The live score panel at the right of a questionnaire: heading with the shuffle button, the bars and
// the result texts, painted from the panel data of the scoring module.
class LiveScorePanel : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Vak, Riasec };
    LiveScorePanel(Kind kind, QWidget* parent);

    void setAnswers(const AssessmentScoring::Answers& answers);
    QToolButton* shuffleButton() const { return _shuffle; }
    // The texts shown, for tests: the bars' value texts and the dominant text.
    QStringList barTexts() const;
    QString dominantText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind _kind;
    QToolButton* _shuffle;
    AssessmentScoring::VakPanelData _vak;
    AssessmentScoring::RiasecPanelData _riasec;
};

// A whole questionnaire (VAK or RIASEC): the items at the left (six parts of the width, scrolling), the
// live panel at the right (four parts). Answers start at 3 for every opening of the dialog.
class QuestionnairePanel : public QWidget {
    Q_OBJECT
public:
    using Kind = LiveScorePanel::Kind;
    QuestionnairePanel(Kind kind, QWidget* parent);

    Kind kind() const { return _kind; }
    const AssessmentScoring::Answers& answers() const { return _answers; }
    void setAnswers(const AssessmentScoring::Answers& answers);
    // The result of the current answers: computeVakResult / computeRiasecResult.
    Json result() const;
    QString recommendation() const;

    AnswerRow* row(int item) const { return _rows.value(item); }
    LiveScorePanel* livePanel() const { return _live; }
    // Every answer a new uniformly random 1..4, then the recommendation follows.
    void shuffle();

signals:
    // An answer changed or the answers were shuffled: the dialog's recommendation box takes this text.
    void recommendationChanged(const QString& text);

private:
    void answer(int item, int value);
    void redraw();

    Kind _kind;
    AssessmentScoring::Answers _answers;
    QList<AnswerRow*> _rows;
    LiveScorePanel* _live;
};

// Results of an external paper test: the dominant text and two percentages.
class QuickInputPanel : public QWidget {
    Q_OBJECT
public:
    explicit QuickInputPanel(QWidget* parent);

    QString choice() const;
    int strength() const { return _strength; }
    int interest() const { return _interest; }
    QComboBox* choiceBox() const { return _choice; }
    QSlider* strengthSlider() const { return _strengthSlider; }
    QSlider* interestSlider() const { return _interestSlider; }

private:
    QSlider* slider(int start, const char* objectName, int& store, QLabel* label,
                    QString (*caption)(int));

    QComboBox* _choice;
    QSlider* _strengthSlider;
    QSlider* _interestSlider;
    QLabel* _strengthLabel;
    QLabel* _interestLabel;
    int _strength = AssessmentScoring::kQuickStartStrength;
    int _interest = AssessmentScoring::kQuickStartInterest;
};
