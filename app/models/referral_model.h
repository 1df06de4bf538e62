#pragma once

#include "utils/json_util.h"

#include <QString>

// A student referred to the counselor by a teacher.
class ReferralModel {
public:
    qint64 id = 0;
    // `id` exactly as stored (any JSON value, null when absent): what the record's actions hand to the
    // store, which compares ids as JSON values.
    Json storedId = nullptr;
    qint64 studentId = 0;
    QString studentName = QStringLiteral("Siswa");
    QString referrerName = QStringLiteral("Guru / Wali Kelas");
    QString reason;
    QString urgency = QStringLiteral("medium");
    QString status = QStringLiteral("pending");
    QString date;

    // Never throws; missing keys, unreadable values or a record that is not an object give the defaults.
    static ReferralModel fromJson(const Json& record);
    Json toJson() const;
};
