#pragma once

#include "utils/json_util.h"

#include <QString>

// A counseling appointment requested by a student.
class AppointmentModel {
public:
    qint64 id = 0;
    // `id` exactly as stored (any JSON value, null when absent): what the record's actions hand to the
    // store, which compares ids as JSON values.
    Json storedId = nullptr;
    qint64 studentId = 0;
    QString studentName = QStringLiteral("Siswa");
    QString studentClass = QStringLiteral("-"); // read for display only, never written back
    QString preferredDate;
    QString preferredTimeSlot = QStringLiteral("Istirahat");
    QString topicCategory = QStringLiteral("curhat_pribadi");
    QString briefMessage;
    bool isAnonymous = false;
    QString status = QStringLiteral("diajukan");
    QString counselorReply;

    // Never throws; missing keys, unreadable values or a record that is not an object give the defaults.
    static AppointmentModel fromJson(const Json& record);
    Json toJson() const;
};
