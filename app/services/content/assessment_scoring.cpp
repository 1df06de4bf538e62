/*
 * Turns questionnaire answers into scores, percentages, texts and panel data. Each scoring path
 * runs the same way: answers are normalised, added up in consecutive groups, then ranked or
 * compared, and the winner picks a text from the fixed tables. The result functions and the live
 * panels share these helpers, so a panel and a saved result agree for the same answers. The tables
 * are built on first use and never change. Item positions, table order and enum values all serve
 * as indices into each other, so a change of order in one place must be made in the others too.
 */
#include "assessment_scoring.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace AssessmentScoring {

namespace {

// Group size times number of groups must equal the questionnaire length: 3 x 3 = 9 here and 2 x 6
// = 12 below. A larger size would make groupSums read past the end, a smaller one would leave the
// last items uncounted.
constexpr int kVakItemsPerModality = 3;
constexpr int kRiasecItemsPerType = 2;
constexpr int kVakModalityMax = kVakItemsPerModality * kMaxAnswer;     // 12
constexpr int kVakTotalMax = kVakItemCount * kMaxAnswer;               // 36
constexpr int kRiasecTypeMax = kRiasecItemsPerType * kMaxAnswer;       // 8
constexpr int kRiasecTotalMax = kRiasecItemCount * kMaxAnswer;         // 48
// Integer division: (100 - 30) / 35 = 2 exactly. If the bounds or divisions change so that a
// remainder is left, the step is truncated and snapping no longer lands on the maximum.
constexpr int kQuickSliderStep = (kQuickSliderMax - kQuickSliderMin) / kQuickSliderDivisions; // 2

// toStdString encodes as UTF-8 whatever the locale, which is the form JSON strings need.
std::string utf8(const QString& s)
{
    return s.toStdString();
}

// The sums of consecutive groups of `groupSize` answers.
template <size_t N> std::array<int, N> groupSums(const Answers& normalized, int groupSize)
{
    // The braces set every sum to zero, which the += below relies on.
    std::array<int, N> sums{};
    // Group g starts at g * groupSize, so with size 3 group 1 adds the answers 3, 4 and 5. There
    // is no bounds check: the list must hold at least N * groupSize answers, which callers ensure
    // by normalising first.
    for (size_t g = 0; g < N; ++g)
        for (int i = 0; i < groupSize; ++i)
            sums[g] += normalized[qsizetype(g) * groupSize + i];
    return sums;
}

// Position alone decides the modality: answers 0-2 count for Visual, 3-5 for Auditori, 6-8 for
// Kinestetik. After normalising, each sum lies in 3..12.
std::array<int, 3> vakSums(const Answers& answers)
{
    return groupSums<3>(normalizedAnswers(answers, kVakItemCount), kVakItemsPerModality);
}

// Answers 0 and 1 count for R, 2 and 3 for I, and so on to C. Each sum lies in 2..8.
std::array<int, 6> riasecSums(const Answers& answers)
{
    return groupSums<6>(normalizedAnswers(answers, kRiasecItemCount), kRiasecItemsPerType);
}

std::array<int, 6> rankingOf(const std::array<int, 6>& scores)
{
    std::array<int, 6> order{};
    std::iota(order.begin(), order.end(), 0);
    // The sort must be stable, or tied types could swap and change the top code. The comparison
    // must stay a strict >, since >= is not a valid ordering for the standard sorts.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return scores[size_t(a)] > scores[size_t(b)]; });
    return order;
}

// Joins the letters of the three best types; the ranking {1, 4, 0, ...} gives "IER".
QString topCodeOf(const std::array<int, 6>& order)
{
    const auto& types = riasecTypes();
    return types[order[0]].code + types[order[1]].code + types[order[2]].code;
}

// The bracket opened here is closed by the tail, which starts with "): ". Only the leading type
// chooses the advice; the second and third appear just in the code.
QString riasecRecommendationText(const QString& topCode, int firstType)
{
    return QStringLiteral("Rekomendasi Jalur Karir (") + topCode + riasecTypes()[firstType].recommendationTail;
}

// The enum value doubles as the index into shares, so shares must be ordered Visual, Auditori,
// Kinestetik.
QString vakDominantText(VakModality modality, const std::array<int, 3>& shares)
{
    return vakModalityName(modality) + QStringLiteral(" (Dominan - ") + QString::number(shares[size_t(modality)]) +
           QStringLiteral("%)");
}

} // namespace

// ---- Questionnaire contents ------------------------------------------------------------------------

const QList<VakItem>& vakItems()
{
    // Built once on the first call, so the returned reference stays valid for later callers. Items
    // must stay in blocks of three in enum order, because vakSums scores by position and does not
    // read the modality given here.
    static const QList<VakItem> items{
        {QStringLiteral("1. Mengingat materi pelajaran lebih mudah lewat bagan, gambar, diagram, tabel, atau video "
                        "demonstrasi."),
         VakModality::Visual},
        {QStringLiteral("2. Lebih menyukai membaca buku/modul sendiri dan membuat catatan visual rapi "
                        "(warna-warni/stabilo) daripada mendengarkan penjelasan panjang."),
         VakModality::Visual},
        {QStringLiteral("3. Memperhatikan kerapian tulisan, detail gambar, dan visualisasi tata letak materi belajar."),
         VakModality::Visual},
        {QStringLiteral("4. Lebih cepat paham ketika guru menerangkan secara lisan atau saat berdiskusi dan tanya jawab "
                        "dengan teman."),
         VakModality::Auditori},
        {QStringLiteral("5. Sering membaca dengan suara pelan/bergumam atau mengulang kata-kata agar mudah mengingat "
                        "materi."),
         VakModality::Auditori},
        {QStringLiteral("6. Sangat peka terhadap nada suara pengajar dan mudah terganggu oleh suara bising saat belajar."),
         VakModality::Auditori},
        {QStringLiteral("7. Paling cepat memahami pelajaran ketika praktik langsung, eksperimen di lab, atau merakit "
                        "alat peraga."),
         VakModality::Kinestetik},
        {QStringLiteral("8. Merasa gelisah jika harus duduk diam terlalu lama di kelas; sering menggerakkan kaki/tangan "
                        "saat berkonsentrasi."),
         VakModality::Kinestetik},
        {QStringLiteral("9. Menggunakan jari tangan sebagai penunjuk saat membaca teks dan banyak menggunakan isyarat "
                        "tubuh saat menjelaskan."),
         VakModality::Kinestetik},
    };
    return items;
}

const QStringList& vakScale()
{
    // Label i belongs to the value i + 1, as chipText reads it.
    static const QStringList scale{QStringLiteral("Jarang"), QStringLiteral("Kadang"), QStringLiteral("Sering"),
                                   QStringLiteral("Selalu")};
    return scale;
}

QString vakModalityName(VakModality modality)
{
    switch (modality) {
    case VakModality::Visual:
        return QStringLiteral("Visual");
    case VakModality::Auditori:
        return QStringLiteral("Auditori");
    case VakModality::Kinestetik:
        return QStringLiteral("Kinestetik");
    }
    // Reached only by a value outside the enum, for instance from a cast; the caller then gets an
    // empty string.
    return {};
}

TagColor vakModalityColor(VakModality modality)
{
    switch (modality) {
    case VakModality::Visual:
        return TagColor::Blue;
    case VakModality::Auditori:
        return TagColor::Teal;
    case VakModality::Kinestetik:
        return TagColor::Orange;
    }
    // A colour has no empty value, so a modality outside the enum falls back to Blue.
    return TagColor::Blue;
}

QString vakStrategyText(VakModality modality)
{
    switch (modality) {
    case VakModality::Visual:
        return QStringLiteral("Strategi Belajar: Maksimalkan penggunaan diagram, mind mapping visual, kode "
                              "warna/stabilo pada catatan, dan media video pembelajaran.");
    case VakModality::Auditori:
        return QStringLiteral("Strategi Belajar: Prioritaskan penjelasan lisan guru, rekaman audio materi, diskusi "
                              "kelompok interaktif, dan membaca rangkuman secara bersuara.");
    case VakModality::Kinestetik:
        return QStringLiteral("Strategi Belajar: Maksimalkan praktikum langsung, simulasi gerak, pembuatan proyek "
                              "miniatur/alat peraga, dan sediakan jeda peregangan gerak berkala.");
    }
    return {};
}

const QList<RiasecType>& riasecTypes()
{
    // The index in this list is the type's identity: the sums, the ranking, the score keys and the
    // item types all use it. Its order also settles ties. Moving an entry without the rest would
    // attach scores to the wrong type.
    static const QList<RiasecType> types{
        {QStringLiteral("R"), QStringLiteral("Realistic (Teknik & Mekanik)"), QStringLiteral("R - Realistic"),
         QStringLiteral("): Cocok memilih SMK Jurusan Teknik Otomotif, Mekatronika, Teknik Mesin, atau Teknik "
                        "Bangunan. Prospek: Teknisi Industri, Mekanik Alat Berat, Ahli Konstruksi."),
         TagColor::Red},
        {QStringLiteral("I"), QStringLiteral("Investigative (Sains & Riset)"), QStringLiteral("I - Investigative"),
         QStringLiteral("): Cocok memilih SMA Jurusan MIPA / IPA, Sains Biomedis, atau Teknik Informatika. Prospek: "
                        "Peneliti Ilmiah, Data Analyst, Pengembang Perangkat Lunak, Dokter."),
         TagColor::Blue},
        {QStringLiteral("A"), QStringLiteral("Artistic (Kreatif & Seni)"), QStringLiteral("A - Artistic"),
         QStringLiteral("): Cocok memilih SMK DKV, Animasi, Seni Desain Grafis, Arsitektur, atau Sastra. Prospek: "
                        "Graphic Designer, Animator, Content Creator, Kurator Seni."),
         TagColor::Purple},
        {QStringLiteral("S"), QStringLiteral("Social (Edukasi & Pelayanan)"), QStringLiteral("S - Social"),
         QStringLiteral("): Cocok memilih SMA Jurusan IPS, Ilmu Pendidikan/Keguruan, Psikologi, atau Keperawatan. "
                        "Prospek: Guru, Konselor BK, Tenaga Medis, Pekerja Sosial."),
         TagColor::Green},
        {QStringLiteral("E"), QStringLiteral("Enterprising (Bisnis & Kepemimpinan)"), QStringLiteral("E - Enterprising"),
         QStringLiteral("): Cocok memilih SMA IPS / SMK Bisnis Manajemen, Pemasaran, atau Hukum. Prospek: "
                        "Entrepreneur, Manajer Pemasaran, Public Relations, Pengacara."),
         TagColor::Orange},
        {QStringLiteral("C"), QStringLiteral("Conventional (Data & Administrasi)"), QStringLiteral("C - Conventional"),
         QStringLiteral("): Cocok memilih SMK Akuntansi Keuangan, Administrasi Perkantoran, atau Sistem Informasi "
                        "Bisnis. Prospek: Auditor, Akuntan, Pegawai Bank, Administrator."),
         TagColor::BlueGrey},
    };
    return types;
}

const QList<RiasecItem>& riasecItems()
{
    // The number is an index into riasecTypes and must agree with the item's position, two items
    // per type, since riasecSums groups by position.
    static const QList<RiasecItem> items{
        {QStringLiteral("1. Tertarik mengutak-atik mesin, peralatan mekanik, instalasi kabel, atau pertukangan fisik."),
         0},
        {QStringLiteral("2. Lebih menyukai pekerjaan teknis di lapangan/outdoor daripada duduk di depan meja kantor "
                        "seharian."),
         0},
        {QStringLiteral("3. Senang memecahkan teka-teki logika sains, rumus matematika, dan riset ilmiah."), 1},
        {QStringLiteral("4. Gemar mencari tahu mengapa suatu fenomena terjadi dan menganalisis data secara mendalam."),
         1},
        {QStringLiteral("5. Senang menggambar, desain grafis, menulis cerita/puisi, membuat musik, atau fotografi."), 2},
        {QStringLiteral("6. Menyukai kebebasan berimajinasi dan tidak nyaman dengan aturan kerja yang kaku dan "
                        "monoton."),
         2},
        {QStringLiteral("7. Merasa bahagia ketika mengajari teman, mendengarkan curhat, dan menolong sesama."), 3},
        {QStringLiteral("8. Ramah, mudah berempati, dan tertarik pada bidang pendidikan, psikologi, atau pelayanan "
                        "kesehatan."),
         3},
        {QStringLiteral("9. Tertarik memimpin organisasi, mempengaruhi orang lain, negosiasi, atau berwirausaha "
                        "bisnis."),
         4},
        {QStringLiteral("10. Percaya diri berbicara di depan publik dan menyukai tantangan target yang kompetitif."), 4},
        {QStringLiteral("11. Senang mencatat tabel data, menyusun arsip rapi, dan bekerja teratur sesuai SOP tertulis."),
         5},
        {QStringLiteral("12. Sangat teliti dalam menghitung angka keuangan dan menyukai kepastian aturan sistem."), 5},
    };
    return items;
}

const QStringList& riasecScale()
{
    static const QStringList scale{QStringLiteral("Kurang Minat"), QStringLiteral("Cukup Minat"),
                                   QStringLiteral("Berminat"), QStringLiteral("Sangat Minat")};
    return scale;
}

QString chipText(const QStringList& scale, int value)
{
    // The last test protects the lookup below when a scale has fewer labels than there are answer
    // values.
    if (value < kMinAnswer || value > kMaxAnswer || value > scale.size())
        return {};
    return QString::number(value) + QStringLiteral(" (") + scale[value - 1] + QStringLiteral(")");
}

// ---- Answers ---------------------------------------------------------------------------------------

Answers startVakAnswers()
{
    // Parentheses matter: they make nine copies of 3, while braces would make a two-element list
    // of 9 and 3. These answers score 9, 9, 9, so the untouched form already shows Visual as
    // dominant.
    return Answers(kVakItemCount, kStartAnswer);
}

Answers startRiasecAnswers()
{
    // Each type starts with the sum 6, so the untouched form is a six-way tie and its top code is
    // "RIA".
    return Answers(kRiasecItemCount, kStartAnswer);
}

Answers normalizedAnswers(const Answers& answers, int count)
{
    // Starting from a list full of 3s means missing items need no further step. With count 5, {0,
    // 7, 2} becomes {1, 4, 2, 3, 3}. A negative count gives an empty list.
    Answers out(std::max(count, 0), kStartAnswer);
    const qsizetype n = std::min(out.size(), answers.size());
    for (qsizetype i = 0; i < n; ++i)
        out[i] = std::clamp(answers[i], kMinAnswer, kMaxAnswer);
    return out;
}

Answers randomAnswers(int count, QRandomGenerator& rng)
{
    Answers out;
    out.reserve(std::max(count, 0));
    // The upper bound of bounded is exclusive, hence the + 1 to let 4 occur. A count of zero or
    // less draws nothing.
    for (int i = 0; i < count; ++i)
        out.append(int(rng.bounded(kMinAnswer, kMaxAnswer + 1)));
    return out;
}

Answers randomVakAnswers(QRandomGenerator& rng)
{
    return randomAnswers(kVakItemCount, rng);
}

Answers randomRiasecAnswers(QRandomGenerator& rng)
{
    return randomAnswers(kRiasecItemCount, rng);
}

// ---- Scoring ---------------------------------------------------------------------------------------

int roundedPercent(double part, double whole)
{
    // Prevents a division by zero, whose infinite or NaN result could not be converted to int. The
    // result is not limited to 100: a part larger than the whole gives more.
    if (whole == 0.0)
        return 0;
    return int(std::round(part / whole * 100.0)); // std::round takes halves away from zero
}

// Each share is rounded by itself, so the three need not add up to 100: sums 9, 9, 9 give 33 each
// (99), and 3, 3, 10 give 19, 19, 63 (101).
std::array<int, 3> vakShares(int v, int a, int k)
{
    const int total = v + a + k;
    // Sums from vakSums total at least 9, so this branch concerns only direct calls with other
    // numbers.
    if (total <= 0)
        return {33, 33, 34};
    return {roundedPercent(v, total), roundedPercent(a, total), roundedPercent(k, total)};
}

// The order of the tests settles ties: 10, 10, 8 gives Visual and 8, 10, 10 gives Auditori.
// Kinestetik wins only when it is strictly the highest.
VakModality vakDominant(int v, int a, int k)
{
    if (v >= a && v >= k)
        return VakModality::Visual;
    if (a >= v && a >= k)
        return VakModality::Auditori;
    return VakModality::Kinestetik;
}

// Answers {4, 4, 4, 3, 3, 2, 2, 1, 1} give the sums 12, 8, 4 and the shares 50, 33, 17, so the
// dominant text is "Visual (Dominan - 50%)". Strength is 12 of 12, or 100, and interest is 24 of
// 36, or 67.
Json computeVakResult(const Answers& answers)
{
    const auto [v, a, k] = vakSums(answers);
    const auto shares = vakShares(v, a, k);
    const VakModality dominant = vakDominant(v, a, k);

    Json r = Json::object();
    r["vScore"] = v;
    r["aScore"] = a;
    r["kScore"] = k;
    r["vPct"] = shares[0];
    r["aPct"] = shares[1];
    r["kPct"] = shares[2];
    r["dominant"] = utf8(vakDominantText(dominant, shares));
    r["recommendation"] = utf8(vakStrategyText(dominant));
    // Strength measures the best sum against its own maximum of 12, not against the total, so it
    // differs from the share in the dominant text.
    r["strength"] = roundedPercent(std::max({v, a, k}), kVakModalityMax);
    r["interest"] = roundedPercent(v + a + k, kVakTotalMax);
    return r;
}

QString vakRecommendation(const Answers& answers)
{
    const auto [v, a, k] = vakSums(answers);
    return vakStrategyText(vakDominant(v, a, k));
}

std::array<int, 6> riasecRanking(const Answers& answers)
{
    return rankingOf(riasecSums(answers));
}

// Answers {3, 3, 4, 4, 3, 3, 2, 2, 4, 4, 3, 2} give the sums 6, 8, 6, 4, 8, 5 and the top code
// "IER". Strength is 8 of 8, or 100, and interest is 37 of 48, or 77.
Json computeRiasecResult(const Answers& answers)
{
    // Parallel to riasecTypes: key t receives the score of type t.
    static const char* const scoreKeys[6] = {"rScore", "iScore", "aScore", "sScore", "eScore", "cScore"};
    const auto scores = riasecSums(answers);
    const auto order = rankingOf(scores);
    const QString topCode = topCodeOf(order);
    const int first = order[0];

    Json r = Json::object();
    for (size_t t = 0; t < scores.size(); ++t)
        r[scoreKeys[t]] = scores[t];
    r["topCode"] = utf8(topCode);
    r["dominant"] = utf8(riasecTypes()[first].resultName + QStringLiteral(" (Kode: ") + topCode + QStringLiteral(")"));
    r["recommendation"] = utf8(riasecRecommendationText(topCode, first));
    r["strength"] = roundedPercent(scores[size_t(first)], kRiasecTypeMax);
    r["interest"] = roundedPercent(std::accumulate(scores.begin(), scores.end(), 0), kRiasecTotalMax);
    return r;
}

// Goes through the same ranking and text helper as computeRiasecResult, which keeps the two texts
// identical.
QString _computeRiasecRec(const Answers& answers)
{
    const auto order = riasecRanking(answers);
    return riasecRecommendationText(topCodeOf(order), order[0]);
}

// ---- Live score panels -----------------------------------------------------------------------------

VakPanelData vakPanel(const Answers& answers)
{
    const auto sums = vakSums(answers);
    const auto shares = vakShares(sums[0], sums[1], sums[2]);
    VakPanelData panel;
    for (size_t m = 0; m < 3; ++m) {
        // The cast depends on the enum values being 0, 1 and 2 in the order of the sums.
        const auto modality = VakModality(m);
        // The values follow the field order of ScoreBar. The "/12" is plain text and must be
        // changed together with kVakModalityMax. The bar fills by share, so a sum of 9 out of 27
        // shows "9/12 (33%)" and fills to 0.33, not 0.75.
        panel.bars[m] = ScoreBar{
            vakModalityName(modality),
            vakModalityColor(modality),
            sums[m],
            shares[m],
            QString::number(sums[m]) + QStringLiteral("/12 (") + QString::number(shares[m]) + QStringLiteral("%)"),
            std::clamp(shares[m] / 100.0, 0.0, 1.0),
        };
    }
    panel.dominant = vakDominantText(vakDominant(sums[0], sums[1], sums[2]), shares);
    return panel;
}

RiasecPanelData riasecPanel(const Answers& answers)
{
    const auto scores = riasecSums(answers);
    const auto& types = riasecTypes();
    RiasecPanelData panel;
    for (size_t t = 0; t < scores.size(); ++t) {
        const auto& type = types[qsizetype(t)];
        // Here the bar fills by the type's own maximum, unrounded: a score of 5 gives 63 per cent
        // but a fill of 0.625. The cast to double avoids an integer division that would give 0 for
        // every score below 8. The "/8" is plain text tied to kRiasecTypeMax.
        panel.bars[t] = ScoreBar{
            type.barLabel,
            type.color,
            scores[t],
            roundedPercent(scores[t], kRiasecTypeMax),
            QString::number(scores[t]) + QStringLiteral("/8"),
            std::clamp(scores[t] / double(kRiasecTypeMax), 0.0, 1.0),
        };
    }
    const auto order = rankingOf(scores);
    panel.topCode = topCodeOf(order);
    // Composed separately from the dominant text in computeRiasecResult; a change of wording must
    // be made in both.
    panel.dominant = types[order[0]].resultName + QStringLiteral(" (Kode: ") + panel.topCode + QStringLiteral(")");
    return panel;
}

// ---- Quick input -----------------------------------------------------------------------------------

const QStringList& quickChoices()
{
    // These texts are not equal to the computed dominant texts, which carry a percentage or a
    // code, and the Realistic and Investigative descriptions differ from those in riasecTypes.
    // Matching the two by string comparison would fail.
    static const QStringList choices{
        QStringLiteral("Visual (Dominan)"),
        QStringLiteral("Auditori (Dominan)"),
        QStringLiteral("Kinestetik (Dominan)"),
        QStringLiteral("Realistic (Mekanik & Fisik)"),
        QStringLiteral("Investigative (Sains & Analitis)"),
        QStringLiteral("Artistic (Kreatif & Seni)"),
        QStringLiteral("Social (Edukasi & Pelayanan)"),
        QStringLiteral("Enterprising (Bisnis & Kepemimpinan)"),
        QStringLiteral("Conventional (Data & Administrasi)"),
    };
    return choices;
}

int snapQuickSlider(double position)
{
    // NaN would pass through clamp and round unchanged, and converting it to int is undefined.
    if (std::isnan(position))
        return kQuickSliderMin;
    const double clamped = std::clamp(position, double(kQuickSliderMin), double(kQuickSliderMax));
    // Counts whole steps from the minimum: 55 is 12.5 steps, rounds to 13 and gives 56, while 54.9
    // rounds to 12 and gives 54. Clamping first keeps the count within 0..35, even for an infinite
    // position.
    const double steps = std::round((clamped - kQuickSliderMin) / kQuickSliderStep);
    return kQuickSliderMin + int(steps) * kQuickSliderStep;
}

QString quickStrengthLabel(int value)
{
    return QStringLiteral("Tingkat Kekuatan Modalitas: ") + QString::number(value) + QStringLiteral("%");
}

QString quickInterestLabel(int value)
{
    return QStringLiteral("Tingkat Minat Karir: ") + QString::number(value) + QStringLiteral("%");
}

QString quickSliderValueText(int value)
{
    return QString::number(value) + QStringLiteral("%");
}

// The numbers are clamped but not snapped, so 81 stays 81. The dominant text is stored as given,
// without a check against quickChoices. Unlike the computed results, this one has no scores and no
// recommendation, so readers must cope with those keys being absent.
Json quickInputResult(const QString& dominant, int strength, int interest)
{
    Json r = Json::object();
    r["dominant"] = utf8(dominant);
    r["strength"] = std::clamp(strength, kQuickSliderMin, kQuickSliderMax);
    r["interest"] = std::clamp(interest, kQuickSliderMin, kQuickSliderMax);
    return r;
}

} // namespace AssessmentScoring
