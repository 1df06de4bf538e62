/*
 * Keeps the life cycle of a registered letter and its JSON form. initialStatus() decides where an
 * entry enters the flow; from there advance() asks nextStatus() for the following status and
 * records the step, so the status and the last history item change together. toJson() and
 * fromJson() carry the entry with its whole history.
 */
#include "letter_register_entry.h"

namespace LetterRegister {

namespace {

// Only a JSON string counts; a number or null under the key reads as empty.
QString text(const Json& record, const char* key)
{
    auto it = record.find(key);
    if (it == record.end() || !it->is_string())
        return {};
    return json::qs(it->get<std::string>());
}

} // namespace

// The order of this list is the rule that nextStatus() follows by position. It is built once, on
// the first call.
const QStringList& statusFlow()
{
    static const QStringList flow{kDraft, kPrinted, kHandedOver, kSigned};
    return flow;
}

std::optional<QString> nextStatus(const QString& status)
{
    // An unknown status gives -1. With four statuses, kPrinted at 1 leads to kHandedOver at 2,
    // while kSigned at 3 has no successor.
    const qsizetype at = statusFlow().indexOf(status);
    if (at < 0 || at + 1 >= statusFlow().size())
        return std::nullopt;
    return statusFlow()[at + 1];
}

QString methodText(Method method)
{
    return method == Method::Pdf ? QStringLiteral("PDF") : QStringLiteral("Printer");
}

// A printed document enters at the second status, so its next step is the handover.
QString initialStatus(Method method)
{
    return method == Method::Pdf ? kDraft : kPrinted;
}

Json Entry::toJson() const
{
    Json j = Json::object();
    j["id"] = json::ss(id);
    j["nomor_surat"] = json::ss(nomorSurat);
    j["type"] = json::ss(type);
    j["type_label"] = json::ss(typeLabel);
    j["student_id"] = studentId;
    j["student_name"] = json::ss(studentName);
    j["student_class"] = json::ss(studentClass);
    j["date"] = json::ss(date);
    j["method"] = json::ss(method);
    j["file_path"] = json::ss(filePath);
    j["status"] = json::ss(status);
    Json steps = Json::array();
    for (const Step& s : history)
        steps.push_back(
            Json{{"status", json::ss(s.status)}, {"date", json::ss(s.date)}, {"note", json::ss(s.note)}});
    j["history"] = std::move(steps);
    j["signed_copy_path"] = json::ss(signedCopyPath);
    // Null stands for no stage; fromJson() accepts only integers here, so it reads back as none.
    j["sp_stage"] = spStage ? Json(*spStage) : Json(nullptr);
    return j;
}

Entry Entry::fromJson(const Json& record)
{
    Entry e;
    if (!record.is_object())
        return e;
    e.id = text(record, "id");
    e.nomorSurat = text(record, "nomor_surat");
    e.type = text(record, "type");
    e.typeLabel = text(record, "type_label");
    // Copied as any JSON value, so a numeric or text id keeps its type through reading and
    // writing.
    if (auto it = record.find("student_id"); it != record.end())
        e.studentId = *it;
    e.studentName = text(record, "student_name");
    e.studentClass = text(record, "student_class");
    e.date = text(record, "date");
    e.method = text(record, "method");
    e.filePath = text(record, "file_path");
    e.status = text(record, "status");
    if (auto it = record.find("history"); it != record.end())
        json::forEachObject(*it, [&](const Json& s) {
            e.history.push_back({text(s, "status"), text(s, "date"), text(s, "note")});
        });
    e.signedCopyPath = text(record, "signed_copy_path");
    // The range is checked before narrowing to int. A 2 is kept; 0, 4, 2.0 and "2" leave the stage
    // empty.
    if (auto it = record.find("sp_stage"); it != record.end() && it->is_number_integer()) {
        const auto stage = it->get<qint64>();
        if (stage >= 1 && stage <= 3)
            e.spStage = int(stage);
    }
    return e;
}

QString advance(Entry& entry, const QDate& date, const QString& note, const QDate& today)
{
    // Every check runs before the first change to the entry, which is what leaves it untouched on
    // refusal.
    const std::optional<QString> next = nextStatus(entry.status);
    if (!next)
        return QStringLiteral("Status sudah tahap terakhir");
    if (!date.isValid())
        return QStringLiteral("Tanggal tidak sah");
    if (date > today)
        return QStringLiteral("Tanggal tidak boleh melewati hari ini");
    // The same day is allowed: after a step on 2024-03-05, that date passes and 2024-03-04 is
    // refused. A previous date that cannot be parsed sets no limit.
    if (!entry.history.empty()) {
        const QDate previous = QDate::fromString(entry.history.back().date, Qt::ISODate);
        if (previous.isValid() && date < previous)
            return QStringLiteral("Tanggal tidak boleh sebelum tahap sebelumnya");
    }
    entry.status = *next;
    // Trimming comes before cutting, so leading blanks do not use up the note's length.
    entry.history.push_back({*next, date.toString(Qt::ISODate), note.trimmed().left(kMaxNoteLength)});
    return {};
}

} // namespace LetterRegister
