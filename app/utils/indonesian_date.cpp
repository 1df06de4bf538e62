/*
 * Builds the date text from a fixed table of month names, so the system locale does not affect it.
 */
#include "indonesian_date.h"

QString indonesianDate(const QDate& date)
{
    static const char* const months[] = {"Januari",   "Februari", "Maret",    "April",
                                         "Mei",       "Juni",     "Juli",     "Agustus",
                                         "September", "Oktober",  "November", "Desember"};
    // Must come before the lookup: an invalid date has month 0, which would read months[-1].
    if (!date.isValid())
        return {};
    return QString::number(date.day()) + QLatin1Char(' ') + QString::fromLatin1(months[date.month() - 1]) +
           QLatin1Char(' ') + QString::number(date.year());
}
