#pragma once

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QHash>
#include <QString>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Every record, the database and every request body is an insertion-ordered JSON value.
using Json = nlohmann::ordered_json;

namespace json {

inline QString qs(const std::string& s) { return QString::fromStdString(s); }
inline std::string ss(const QString& s) { return s.toStdString(); }

// Deepest nesting of lists and objects that parse() accepts. Every record we keep nests a handful of levels;
// a deeper text is hostile or broken, and the recursive walks over a value (copy, compare, encode) would
// run out of stack on it.
inline constexpr int kMaxDepth = 256;

// Compact UTF-8 text; invalid UTF-8 inside strings is replaced rather than thrown on.
std::string dump(const Json& value);
// Parses text; a value of type discarded when the text is not JSON or nests deeper than kMaxDepth.
// Never throws. Every text from outside the program (answers, files) goes through here.
Json parse(std::string_view text);
// A JSON object's text read as parse() reads it, except that the values under the keys in `asText` are not
// built: each is kept as its compact text, exactly what dump() writes for the value parse() would have built,
// and the object holds null in its place. Keeping a large collection as text takes a fraction of the memory
// its values take. When the text is not an object, `object` is what parse() gives and there are no texts.
struct ObjectWithTexts {
    Json object;
    std::vector<std::pair<std::string, std::string>> texts; // key, compact text; in the object's order
};
// readableAfter: how many bytes after the text may be read (not changed). With kReadAhead or more the fast
// reader reads the text where it lies instead of copying it first.
inline constexpr size_t kReadAhead = 64;
ObjectWithTexts parseKeepingTexts(std::string_view text, std::initializer_list<std::string_view> asText,
                                  size_t readableAfter = 0);
// parse() on nlohmann's parser alone: slower on large texts, the reference the fast path must agree with.
Json parseStrict(std::string_view text);
// Whether the lists and objects of a text nest at most maxDepth levels; brackets inside strings do not
// count. Exact for JSON text; for anything else only a hint (parse() rejects it anyway).
bool nestsAtMost(std::string_view text, int maxDepth);

// The value under a key of an object; "student.name" reaches into the nested object "student".
// Null when the record is not an object or a key on the way is missing.
const Json* lookup(const Json& record, std::string_view dottedKey);

// Text form of a scalar: strings as they are, numbers and booleans as JSON text.
// Objects, lists and null have no text form.
std::optional<std::string> textOf(const Json& value);

// The first of the keys that holds a non-null value with a text form, else the fallback.
std::string firstText(const Json& record, std::initializer_list<std::string_view> keys,
                      std::string_view fallback);
// Like firstText without a fallback: nullopt when none of the keys holds a text.
std::optional<std::string> firstTextOpt(const Json& record, std::initializer_list<std::string_view> keys);

// Gives equal texts read from many records one shared QString: one allocation per distinct text. For
// fields with few values (class, status, date) read from every record of a large list.
class TextPool {
public:
    QString text(std::string_view utf8);

private:
    QHash<QByteArray, QString> _texts;
};

// firstTextOpt() and firstText() as QStrings, decoded straight from the record; a pool, when given, shares
// equal texts.
std::optional<QString> firstQTextOpt(const Json& record, std::initializer_list<std::string_view> keys,
                                     TextPool* pool = nullptr);
QString firstQText(const Json& record, std::initializer_list<std::string_view> keys,
                   std::string_view fallback, TextPool* pool = nullptr);

// Whole number of a value: integers as they are, reals only when they hold a whole number, otherwise the
// value's text form read as a decimal integer. nullopt when none of these gives a number.
std::optional<qint64> wholeNumber(const Json& value);
// Like wholeNumber, but also reads reals and numeric texts ("20", "20.0", " 7 ") rounding halves
// away from zero.
std::optional<qint64> roundedNumber(const Json& value);

// The elements of a collection that are objects; a value that is not a list gives none.
template <typename F> void forEachObject(const Json& list, F&& f)
{
    if (!list.is_array())
        return;
    for (const auto& e : list)
        if (e.is_object())
            f(e);
}

} // namespace json
