/*
 * Makes the register's entries for saved and printed documents and answers questions about them:
 * whose they are, which warning stage they stand for, which letter is still due, and how they are
 * listed and exported. The functions keep no data between calls; they take stored JSON or entries
 * and return new values, so writing to the store is the caller's part. A new document goes through
 * newId() and makeEntry(), and is later read back and sorted by listed(), whose result csv() can
 * write out. For warnings, a student's total is turned into a stage by stageDue(), on which both
 * warningStageOf() and missingWarningLetter() rest.
 */
#include "letter_register.h"

#include "services/documents/export_service.h"
#include "services/documents/letter_templates.h"
#include "utils/indonesian_date.h"
#include "views/discipline/ribbon_discipline_view_state.h"

#include <QRegularExpression>

#include <algorithm>

namespace LetterRegister {

namespace {

QString text(const Json& record, const char* key)
{
    // A missing key and a value that is not a string both give an empty string, so a malformed
    // record does not throw here.
    auto it = record.find(key);
    return it != record.end() && it->is_string() ? json::qs(it->get<std::string>()) : QString();
}

// The millisecond part of a "srt_<ms>" id; -1 for any other id.
qint64 idMillis(const QString& id)
{
    if (!id.startsWith(QLatin1String("srt_")))
        return -1;
    bool ok = false;
    const qint64 ms = id.mid(4).toLongLong(&ok);
    // "srt_1700" gives 1700; "srt_17a" fails as a whole and gives -1, because toLongLong() accepts
    // no trailing characters.
    return ok ? ms : -1;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Students

StudentRef findStudent(const Json& students, const Json& atRisk, const QString& name,
                       const QString& className)
{
    // Name and class are filled in from the start, so the caller gets them back even when neither
    // list knows the student.
    StudentRef ref{nullptr, name, className};
    bool found = false;
    json::forEachObject(students, [&](const Json& s) {
        // The callback cannot end the loop, so the flag makes the first match win and skips the
        // rest.
        if (found)
            return;
        if (json::qs(json::firstText(s, {"full_name", "name"}, "")) == name &&
            json::qs(json::firstText(s, {"class_name"}, "")) == className) {
            found = true;
            if (auto it = s.find("id"); it != s.end())
                ref.id = *it;
        }
    });
    // A stored student ends the search even without an id; the at-risk list is consulted only when
    // no stored student matched.
    if (found)
        return ref;
    json::forEachObject(atRisk, [&](const Json& r) {
        if (found)
            return;
        if (DisciplineRules::rowName(r) == name && DisciplineRules::rowClass(r) == className) {
            found = true;
            if (auto it = r.find("student_id"); it != r.end())
                ref.id = *it;
        }
    });
    return ref;
}

bool sameStudent(const Entry& entry, const StudentRef& student)
{
    // With two ids the names are not looked at, so a student who changed class still matches and
    // two namesakes stay apart. As JSON values, the number 12 and the string "12" are different
    // ids.
    if (!entry.studentId.is_null() && !student.id.is_null())
        return entry.studentId == student.id;
    return entry.studentName == student.name && entry.studentClass == student.className;
}

qint64 totalPoints(const Json& atRisk, const StudentRef& student)
{
    // Empty means that no row has matched yet, which keeps a matching row with 0 points distinct
    // from none and lets the first match win.
    std::optional<qint64> total;
    json::forEachObject(atRisk, [&](const Json& r) {
        if (total)
            return;
        const auto id = r.find("student_id");
        // Decided row by row: a row without an id is compared by name and class even when the
        // student has one.
        const bool byId = !student.id.is_null() && id != r.end() && !id->is_null();
        const bool same = byId ? *id == student.id
                               : DisciplineRules::rowName(r) == student.name &&
                                     DisciplineRules::rowClass(r) == student.className;
        if (same)
            total = DisciplineRules::totalPoints(r);
    });
    return total.value_or(0);
}

// ---------------------------------------------------------------------------------------------------------
// Documents and warning letters

bool hasLetterNumber(const QString& typeKey)
{
    return typeKey == QLatin1String("surat_panggilan") || typeKey == QLatin1String("berita_acara") ||
           typeKey == QLatin1String("kontrak_perilaku");
}

bool isWarningLetter(const QString& typeKey)
{
    return typeKey == QLatin1String("surat_panggilan");
}

int stageDue(qint64 total)
{
    // Tested from the top down, so the first threshold reached is the highest. With thresholds of
    // 30, 50 and 75, a total of 60 fails the first test, passes the second and gives 2.
    if (total >= DisciplineRules::kSp3Points)
        return 3;
    if (total >= DisciplineRules::kSp2Points)
        return 2;
    if (total >= DisciplineRules::kSp1Points)
        return 1;
    return 0;
}

std::optional<int> warningStageOf(const QString& nomorSurat, const QString& heading, qint64 total)
{
    // "SP-2", "SP 2", "SP2" as a word of its own; "SP-BK" names no stage.
    static const QRegularExpression named(QStringLiteral("\\bSP\\s*-?\\s*([123])\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    // The number is searched before the heading, so "SP-1" in the number wins over "SP-2" in the
    // heading. "012/SP-2/BK" gives 2; "SP-21" gives nothing, as the digit must end the word.
    for (const QString& t : {nomorSurat, heading})
        if (const QRegularExpressionMatch m = named.match(t); m.hasMatch())
            return m.captured(1).toInt();
    const int due = stageDue(total);
    return due > 0 ? std::optional<int>(due) : std::nullopt;
}

std::optional<QString> missingWarningLetter(qint64 total, const StudentRef& student,
                                            const std::vector<Entry>& entries)
{
    // Counts down and stops at the first gap. At 80 points with only an SP-3 on record, stage 3 is
    // passed and the answer names SP-2. Below the first threshold the loop does not run.
    for (int stage = stageDue(total); stage >= 1; --stage) {
        const bool issued = std::any_of(entries.begin(), entries.end(), [&](const Entry& e) {
            // An entry without a stage equals no number, so it does not count as an issued
            // warning.
            return isWarningLetter(e.type) && e.spStage == stage && sameStudent(e, student);
        });
        if (!issued)
            return QStringLiteral("SP-%1 belum diterbitkan").arg(stage);
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------------------
// Making and changing entries

QString newId(const Json& stored, qint64 nowMillis)
{
    qint64 ms = nowMillis;
    // Stays ahead of the stored ids even if the clock was set back: with srt_1005 stored and a
    // clock at 1003 the result is srt_1006. An id of another form counts as -1 and adds only 0.
    // The id is unique only against the list passed in.
    json::forEachObject(stored, [&](const Json& e) { ms = std::max(ms, idMillis(text(e, "id")) + 1); });
    return QStringLiteral("srt_") + QString::number(ms);
}

Entry makeEntry(const NewDocument& document, const QString& id, const QDateTime& made)
{
    Entry e;
    e.id = id;
    // A number given for a type that prints none is dropped, as is the stage of a document that is
    // no warning letter further down.
    e.nomorSurat = hasLetterNumber(document.type) ? document.nomorSurat.trimmed() : QString();
    e.type = document.type;
    e.typeLabel = document.typeLabel.isEmpty() ? LetterTemplates::titleOf(document.type) : document.typeLabel;
    if (e.typeLabel.isEmpty())
        e.typeLabel = document.type;
    e.studentId = document.student.id;
    e.studentName = document.student.name;
    e.studentClass = document.student.className;
    // Fixed width from year to second, so comparing these strings as text is comparing them in
    // time; listed() depends on that.
    e.date = made.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    e.method = methodText(document.method);
    e.filePath = document.method == Method::Pdf ? document.filePath : QString();
    e.status = initialStatus(document.method);
    // The first step repeats the status set just above, so the history starts in agreement with
    // the entry.
    e.history.push_back({e.status, made.date().toString(Qt::ISODate),
                         document.method == Method::Pdf ? QStringLiteral("Disimpan sebagai PDF")
                                                        : QStringLiteral("Dicetak ke printer")});
    e.spStage = isWarningLetter(document.type) ? document.spStage : std::nullopt;
    return e;
}

// ---------------------------------------------------------------------------------------------------------
// The list

bool matches(const Entry& entry, const QString& query)
{
    const QString q = query.trimmed();
    return q.isEmpty() || entry.studentName.contains(q, Qt::CaseInsensitive) ||
           entry.nomorSurat.contains(q, Qt::CaseInsensitive);
}

std::vector<Entry> listed(const Json& stored, const QString& query)
{
    std::vector<Entry> out;
    json::forEachObject(stored, [&](const Json& record) {
        Entry e = Entry::fromJson(record);
        if (matches(e, query))
            out.push_back(std::move(e));
    });
    std::stable_sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
        if (a.date != b.date)
            return a.date > b.date;
        // Dates go down to the second only, so entries made within the same second are ordered by
        // the milliseconds in their ids. These are compared as numbers, since as text "srt_999"
        // would rank above "srt_1000". Full ties keep their stored order.
        return idMillis(a.id) > idMillis(b.id);
    });
    return out;
}

QString shownDate(const QString& isoDate)
{
    // The first ten characters drop the time: "2025-05-07T09:30:00" is read as "2025-05-07". Text
    // that is no date is shown unchanged.
    const QDate d = QDate::fromString(isoDate.left(10), Qt::ISODate);
    return d.isValid() ? indonesianDate(d) : isoDate;
}

// ---------------------------------------------------------------------------------------------------------
// CSV

QString csvFileName(const QDate& day)
{
    // With the year first, the files sort by day when sorted by name.
    return QStringLiteral("Register_Surat_BK_") + day.toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(".csv");
}

QByteArray csv(const std::vector<Entry>& entries)
{
    using ExportService::csvDateField;
    using ExportService::csvTextField;
    QStringList lines;
    lines.reserve(qsizetype(entries.size()));
    for (const Entry& e : entries) {
        // These nine values must stay in the order of the nine column names below. The join adds
        // bare commas, so each value has to pass through a field helper first.
        lines << QStringList{csvTextField(e.nomorSurat),    csvTextField(e.typeLabel),
                             csvTextField(e.studentName),   csvTextField(e.studentClass),
                             csvDateField(e.date),          csvTextField(e.method),
                             csvTextField(e.status),        csvTextField(e.filePath),
                             csvTextField(e.signedCopyPath)}
                     .join(QLatin1Char(','));
    }
    return ExportService::csvDocument(
        QStringLiteral("Nomor Surat,Jenis Dokumen,Nama Siswa,Kelas,Tanggal,Metode,"
                       "Status,File PDF,Salinan Bertanda Tangan"),
        lines);
}

} // namespace LetterRegister
