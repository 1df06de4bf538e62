#pragma once

#include "utils/json_util.h"

#include <QString>

// A student referred to the counselor by a teacher.
class ReferralModel {
public:
    qint64 id = 0;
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
