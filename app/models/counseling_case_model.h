#pragma once

#include "utils/json_util.h"

#include <QString>

// A counseling case with its sessions. Reads the keys of both backend and desk records.
class CounselingCaseModel {
public:
    qint64 id = 0;
    // `id` exactly as stored (any JSON value, null when absent): what the record's actions hand to the
    // store, which compares ids as JSON values.
    Json storedId = nullptr;
    qint64 studentId = 0;
    QString studentName = QStringLiteral("Siswa");
    QString studentClass = QStringLiteral("-");
    QString caseTitle = QStringLiteral("Kasus Bimbingan");
    QString category = QStringLiteral("Pribadi");
    QString caseDescription;
    QString status = QStringLiteral("open");
    QString caseDate;
    QString counselorName = QStringLiteral("Guru BK");
    qint64 sessionsCount = 1;
    Json sessions = Json::array(); // session record maps

    // Never throws; missing keys, unreadable values or a record that is not an object give the defaults.
    static CounselingCaseModel fromJson(const Json& record);
    // The same without copying the session maps: `sessions` stays empty while `sessionsCount` is what
    // fromJson() gives. For lists that show many cases and read the sessions only of the one opened.
    // With a pool, the texts that repeat across cases (class, category, status, date, counselor) are shared.
    static CounselingCaseModel summaryFromJson(const Json& record, json::TextPool* pool = nullptr);
    // Only what a list row filters, searches and sorts on, read as summaryFromJson() reads it: the ids, the
    // student's name and class, the title, category, status and the case's date. The description, the
    // counselor, the student id and the session count are left as a default model has them.
    static CounselingCaseModel listingKeyFromJson(const Json& record, json::TextPool* pool = nullptr);
    Json toJson() const;
};
