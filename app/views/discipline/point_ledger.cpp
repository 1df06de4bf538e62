/*
 * Turns the kept point records into one student's history and decides which records can still be
 * corrected. history() first indexes the corrections among all records, then picks out the
 * student's own, sorts them oldest first to add up the running totals, and reverses the result.
 * alignToTotal() expects that newest-first result, because it takes the first row's total as the
 * latest one. Nothing is kept between calls.
 */
#include "point_ledger.h"

#include "utils/checked_math.h"

#include <QDate>

#include <algorithm>
#include <map>

namespace PointLedger {

namespace {

QString textField(const Json& record, const char* key)
{
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? json::qs(it->get<std::string>()) : QString();
}

bool hasValue(const Json& record, const char* key)
{
    const auto it = record.find(key);
    return it != record.end() && !it->is_null();
}

// A date the records can be ordered by: only a real "YYYY-MM-DD".
QString sortableDate(const QString& date)
{
    return QDate::fromString(date, QStringLiteral("yyyy-MM-dd")).isValid() ? date : QString();
}

// The millisecond part of a pending id "off_<millis>_point", for records recorded in the same instant.
qint64 pendingMillis(const QString& id)
{
    // "off_1700_point" splits into off, 1700 and point, so the result is 1700. An id without an
    // underscore, or with something other than a number in that place, gives 0.
    const QStringList parts = id.split(QLatin1Char('_'));
    return parts.size() >= 2 ? parts[1].toLongLong() : 0;
}

} // namespace

bool belongsTo(const Json& record, const Json& studentId, const QString& name, const QString& className)
{
    if (!record.is_object())
        return false;
    // A null student_id counts as none and falls through to name and class. An id that is present
    // decides alone, so a namesake in the same class with another id is left out.
    if (hasValue(record, "student_id"))
        return record["student_id"] == studentId;
    return textField(record, "student_name") == name && textField(record, "student_class") == className;
}

std::vector<Entry> history(const Json& records, const Json& studentId, const QString& name,
                           const QString& className)
{
    // Every correction of every record (the first one counts), whoever's records they are.
    std::map<QString, const Json*> corrections;
    // The map points into records instead of copying, which holds because records does not change
    // during this call.
    json::forEachObject(records, [&](const Json& r) {
        if (hasValue(r, "corrects") && r["corrects"].is_string())
            corrections.emplace(json::qs(r["corrects"].get<std::string>()), &r);
    });

    std::vector<Entry> rows;
    json::forEachObject(records, [&](const Json& r) {
        if (!belongsTo(r, studentId, name, className))
            return;
        Entry e;
        e.record = r;
        e.pendingId = textField(r, "pending_id");
        const bool violation = textField(r, "type") == QStringLiteral("violation");
        if (hasValue(r, "corrects")) {
            e.kind = Kind::Correction;
            e.corrects = r["corrects"].is_string() ? json::qs(r["corrects"].get<std::string>())
                                                   : json::qs(json::dump(r["corrects"]));
        } else {
            e.kind = violation ? Kind::Violation : Kind::Reward;
        }
        // The same reading as the running total on this desk: an unreadable weight counts 10.
        e.points = hasValue(r, "points") ? json::roundedNumber(r["points"]).value_or(10) : 10;
        // With 15 points a violation gives +15 and any other type gives -15. Corrections follow
        // the same rule, so their type field, not their kind, sets the direction.
        e.effect = violation ? e.points : saturatingSub(qint64(0), e.points);
        e.date = textField(r, "date");
        e.notes = textField(r, "notes");
        e.counselor = textField(r, "counselor");
        e.recordedAt = textField(r, "recorded_at");
        if (!e.pendingId.isEmpty() && e.kind != Kind::Correction)
            if (auto c = corrections.find(e.pendingId); c != corrections.end()) {
                e.correctedBy = textField(*c->second, "pending_id");
                e.correctedOn = textField(*c->second, "date");
            }
        rows.push_back(std::move(e));
    });

    // Oldest first, with undated records last, so the reverse below puts them at the top.
    std::stable_sort(rows.begin(), rows.end(), [](const Entry& a, const Entry& b) {
        const QString da = sortableDate(a.date);
        const QString db = sortableDate(b.date);
        if (da.isEmpty() != db.isEmpty())
            return db.isEmpty();
        if (da != db)
            return da < db;
        if (a.recordedAt != b.recordedAt)
            return a.recordedAt < b.recordedAt;
        return pendingMillis(a.pendingId) < pendingMillis(b.pendingId);
    });
    // The sums need the oldest record first: a violation of 15 followed by a reward of 20 gives
    // totals of 15 and then -5.
    qint64 total = 0;
    for (Entry& e : rows) {
        total = saturatingAdd(total, e.effect);
        e.total = total;
    }
    std::reverse(rows.begin(), rows.end());
    return rows;
}

qint64 alignToTotal(std::vector<Entry>& newestFirst, qint64 currentTotal)
{
    if (newestFirst.empty())
        return currentTotal;
    // With a current total of 40 and a newest row at 15, opening is 25 and each row moves up by
    // 25.
    const qint64 opening = saturatingSub(currentTotal, newestFirst.front().total);
    for (Entry& e : newestFirst)
        e.total = saturatingAdd(e.total, opening);
    return opening;
}

bool canCorrect(const Json& record, const Json& allRecords)
{
    if (!record.is_object() || hasValue(record, "corrects"))
        return false;
    const auto id = record.find("pending_id");
    if (id == record.end() || !id->is_string() || id->get_ref<const std::string&>().empty())
        return false;
    bool corrected = false;
    // The id is known to be a string here, so a corrects value of another JSON type does not
    // match.
    json::forEachObject(allRecords, [&](const Json& r) {
        if (hasValue(r, "corrects") && r["corrects"] == *id)
            corrected = true;
    });
    return !corrected;
}

QString kindText(Kind kind)
{
    switch (kind) {
    case Kind::Violation:
        return QStringLiteral("Pelanggaran");
    case Kind::Reward:
        return QStringLiteral("Reward");
    case Kind::Correction:
        return QStringLiteral("Koreksi");
    }
    return {};
}

} // namespace PointLedger
