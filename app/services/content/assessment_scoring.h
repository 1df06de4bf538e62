#pragma once

#include "utils/json_util.h"

#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <array>

// Scoring of the two diagnostic questionnaires: the learning-style questionnaire VAK (9 items) and the
// career-interest questionnaire after Holland's RIASEC codes (12 items). Pure functions of the answers:
// no widgets, no service, no clock. The add-assessment dialog calls these and paints what they return.
//
// Answers are whole numbers 1..4. Every function taking answers first normalises them (see
// normalizedAnswers): a value outside 1..4 is clamped to the nearest bound, a missing item counts as the
// start value 3, items beyond the questionnaire's length are ignored. So no input is rejected and none
// can crash a computation; a wrong vector scores as its normalised form.
namespace AssessmentScoring {

using Answers = QList<int>;

inline constexpr int kMinAnswer = 1;
inline constexpr int kMaxAnswer = 4;
inline constexpr int kStartAnswer = 3;
inline constexpr int kVakItemCount = 9;
inline constexpr int kRiasecItemCount = 12;

// Colour roles of tags and bars; the widgets pick the actual shades.
enum class TagColor { Blue, Teal, Orange, Red, Purple, Green, BlueGrey };

// ---- Questionnaire contents ------------------------------------------------------------------------

enum class VakModality { Visual = 0, Auditori = 1, Kinestetik = 2 };

struct VakItem {
    QString text; // numbered, e.g. "1. Mengingat materi ..."
    VakModality modality;
};

struct RiasecType {
    QString code;               // "R"
    QString resultName;         // "Realistic (Teknik & Mekanik)"
    QString barLabel;           // "R - Realistic"
    QString recommendationTail; // follows "Rekomendasi Jalur Karir (" + topCode
    TagColor color;
};

struct RiasecItem {
    QString text; // numbered, e.g. "1. Tertarik mengutak-atik ..."
    int type;     // index into riasecTypes()
};

const QList<VakItem>& vakItems();
// The four scale labels, for the values 1 to 4 in that order.
const QStringList& vakScale();
QString vakModalityName(VakModality modality); // "Visual", "Auditori", "Kinestetik"
TagColor vakModalityColor(VakModality modality);
QString vakStrategyText(VakModality modality);

// The six types in their fixed order R, I, A, S, E, C.
const QList<RiasecType>& riasecTypes();
const QList<RiasecItem>& riasecItems();
const QStringList& riasecScale();

// The text of an answer chip: the value, a blank and the scale label in brackets, e.g. "3 (Sering)".
// Empty for a value outside 1..4.
QString chipText(const QStringList& scale, int value);

// ---- Answers ---------------------------------------------------------------------------------------

Answers startVakAnswers();    // nine times 3
Answers startRiasecAnswers(); // twelve times 3

// Exactly `count` answers in 1..4: values clamped, missing items 3, surplus items dropped.
Answers normalizedAnswers(const Answers& answers, int count);

// `count` answers, each an independent uniformly random whole number 1..4 drawn from `rng`.
// The dialog passes the global (unseeded) generator; tests pass a seeded one.
Answers randomAnswers(int count, QRandomGenerator& rng);
Answers randomVakAnswers(QRandomGenerator& rng = *QRandomGenerator::global());
Answers randomRiasecAnswers(QRandomGenerator& rng = *QRandomGenerator::global());

// ---- Scoring ---------------------------------------------------------------------------------------

// part / whole * 100 in floating point, rounded to the nearest whole number with halves away from zero.
// 0 when whole is 0.
int roundedPercent(double part, double whole);

// The shares of the three sums in their total, in per cent: fixed 33, 33, 34 when the total is 0 or less.
std::array<int, 3> vakShares(int v, int a, int k);

// Visual when V is at least A and K; else Auditori when A is at least K; else Kinestetik.
VakModality vakDominant(int v, int a, int k);

// Keys in order: vScore, aScore, kScore, vPct, aPct, kPct, dominant, recommendation, strength, interest.
Json computeVakResult(const Answers& answers);
// The VAK strategy text for the answers: the `recommendation` of computeVakResult.
QString vakRecommendation(const Answers& answers);

// Type indices ordered by score, highest first; equal scores keep the fixed order R, I, A, S, E, C.
std::array<int, 6> riasecRanking(const Answers& answers);

// Keys in order: rScore, iScore, aScore, sScore, eScore, cScore, topCode, dominant, recommendation,
// strength, interest.
Json computeRiasecResult(const Answers& answers);
// The recommendation of computeRiasecResult alone.
QString _computeRiasecRec(const Answers& answers);

// ---- Live score panels -----------------------------------------------------------------------------

inline constexpr const char* kVakPanelHeading = "Deteksi Otomatis VAK";
inline constexpr const char* kRiasecPanelHeading = "Holland Codes (RIASEC)";
inline constexpr const char* kShuffleTooltip = "Simulasi Jawaban Acak";
inline constexpr const char* kVakDominantCaption = "Hasil Diagnostik Dominan:";
inline constexpr const char* kVakFootnote =
    "Deteksi ini mengagregasi 9 indikator instrumen VAK ABKIN secara langsung.";
inline constexpr const char* kRiasecTopCodeCaption = "Top-3 Holland Code Terdeteksi:";

struct ScoreBar {
    QString label;     // "Visual" / "R - Realistic"
    TagColor color;
    int score;         // the sum of the type's answers
    int percent;       // VAK: the share in the total; RIASEC: the rounded per cent of 8
    QString valueText; // VAK: "9/12 (33%)"; RIASEC: "6/8"
    double fill;       // 0..1: VAK share / 100, RIASEC score / 8
};

struct VakPanelData {
    std::array<ScoreBar, 3> bars; // Visual, Auditori, Kinestetik
    QString dominant;             // the result's `dominant`
};

struct RiasecPanelData {
    std::array<ScoreBar, 6> bars; // R, I, A, S, E, C in the fixed order
    QString topCode;
    QString dominant;
};

VakPanelData vakPanel(const Answers& answers);
RiasecPanelData riasecPanel(const Answers& answers);

// ---- Quick input (results of an external paper test) -----------------------------------------------

inline constexpr const char* kQuickHeading = "Input Ringkas Hasil Psikotes / Asesmen Kertas Eksternal:";
inline constexpr const char* kQuickChoiceCaption = "Modalitas / Rumpun Minat Dominan:";
inline constexpr int kQuickSliderMin = 30;
inline constexpr int kQuickSliderMax = 100;
inline constexpr int kQuickSliderDivisions = 35; // steps of 2
inline constexpr int kQuickStartStrength = 80;
inline constexpr int kQuickStartInterest = 85;

// The nine dominant texts; the first is the start choice.
const QStringList& quickChoices();

// The value a slider position stands for: clamped to 30..100 and snapped to the nearest step
// 30 + 2n (a position halfway between two steps goes to the higher one; NaN gives 30).
int snapQuickSlider(double position);

QString quickStrengthLabel(int value); // "Tingkat Kekuatan Modalitas: 80%"
QString quickInterestLabel(int value); // "Tingkat Minat Karir: 85%"
QString quickSliderValueText(int value); // "80%", shown while dragging

// The quick-input result in the shape the dialog saves from: dominant, strength, interest
// (strength and interest clamped to 30..100).
Json quickInputResult(const QString& dominant, int strength, int interest);

} // namespace AssessmentScoring
