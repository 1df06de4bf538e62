#pragma once

#include "utils/json_util.h"

#include <QString>

// A summons of a student's parent ("SP").
class ParentCallModel {
public:
    qint64 id = 0;
    // `id` exactly as stored (any JSON value, null when absent): what the record's actions hand to the
    // store, which compares ids as JSON values.
    Json storedId = nullptr;
    QString studentName = QStringLiteral("Siswa");
    QString className = QStringLiteral("-");
    QString callNumber = QStringLiteral("SP-01/BK");
    QString callDate;
    QString reason;
    QString status = QStringLiteral("Dijadwalkan");
    QString parentName = QStringLiteral("Orang Tua / Wali");

    // Never throws; missing keys, unreadable values or a record that is not an object give the defaults.
    static ParentCallModel fromJson(const Json& record);
    Json toJson() const;
};
