#pragma once

#include <QHash>
#include <QString>

#include <initializer_list>

// Lower-cased texts that the lists search by substring, built for every row of a large list on each read.
namespace SearchText {

// text.toLower(), with ASCII texts lowered in one pass (no case tables, no second copy).
QString lowered(const QString& text);

// Joins the fields of one search text: a noncharacter, so no typed query holds it.
inline constexpr QChar kFieldSeparator(0xFFFF);

// The fields lower-cased and joined by `separator` into one text: the same as lowering each field and
// joining them, since lowering works character by character.
QString joinedLowered(std::initializer_list<const QString*> fields, QChar separator);

// Lowers each distinct text once: for fields with few values (subject, teacher) read from many rows.
class LowerCache {
public:
    QString lowered(const QString& text);

private:
    QHash<QString, QString> _lowered;
};

} // namespace SearchText
