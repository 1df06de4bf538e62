#pragma once

#include <QDate>

// School years run from 1 July to 30 June.
namespace school_year {

// The first day of the school year that `day` falls in.
inline QDate startOf(QDate day)
{
    return QDate(day.month() >= 7 ? day.year() : day.year() - 1, 7, 1);
}

// The earliest date of the point records a pull serves: the current school year and the one before it.
inline QDate pointRecordsFrom(QDate today)
{
    return startOf(today).addYears(-1);
}

} // namespace school_year
