#pragma once

#include "utils/json_util.h"

#include <QString>

#include <vector>

// A student's point history, read from the kept point records: what each record did to the running
// total, and which records reverse which.
namespace PointLedger {

enum class Kind { Violation, Reward, Correction };

struct Entry {
    Json record;
    QString pendingId;
    Kind kind = Kind::Violation;
    qint64 points = 0; // as recorded
    qint64 effect = 0; // on the running total: a violation adds its points, anything else takes them off
    qint64 total = 0;  // the running total after this record
    QString date;      // "YYYY-MM-DD", empty when the record has none
    QString notes;
    QString counselor;
    QString recordedAt;
    QString corrects;    // a correction: the pending id of the record it reverses
    QString correctedBy; // a corrected record: the pending id of its correction
    QString correctedOn; // ... and that correction's date
};

// Whether a record is about this student: by `student_id` (compared as JSON values) when the record
// has one, else by the exact name and class.
bool belongsTo(const Json& record, const Json& studentId, const QString& name, const QString& className);

// The student's records, newest first; totals run from the oldest. Records are ordered by date, then
// by the time they were recorded; records without a date come after every dated one.
std::vector<Entry> history(const Json& records, const Json& studentId, const QString& name,
                           const QString& className);

// Shifts the running totals of a history (newest first) so that the newest ends at the student's current
// total, and gives what the total stood at before the first kept record: points from before records were
// kept, or a total the backend sent without its records. 0 when the records explain the whole total.
qint64 alignToTotal(std::vector<Entry>& newestFirst, qint64 currentTotal);

// Whether a record may still be corrected: it has a pending id, is no correction itself, and no record
// of `allRecords` reverses it yet.
bool canCorrect(const Json& record, const Json& allRecords);

QString kindText(Kind kind);

} // namespace PointLedger
