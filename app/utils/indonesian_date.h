#pragma once

#include <QDate>
#include <QString>

// "7 Mei 2025": day without leading zero, Indonesian month name, year; empty for an invalid date.
// Used by the documents, the letter templates and the backup list alike.
QString indonesianDate(const QDate& date);
