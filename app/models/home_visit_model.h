#pragma once

#include "utils/json_util.h"

#include <QString>

// A visit to a student's home.
class HomeVisitModel {
public:
    qint64 id = 0;
    QString studentName = QStringLiteral("Siswa");
    QString className = QStringLiteral("-");
    QString visitDate;
    QString counselor = QStringLiteral("Guru BK");
    QString findings;
    QString status = QStringLiteral("Selesai");

    // Never throws; missing keys, unreadable values or a record that is not an object give the defaults.
    static HomeVisitModel fromJson(const Json& record);
    Json toJson() const;
};
