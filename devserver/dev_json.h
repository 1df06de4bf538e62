#pragma once

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>

#include <string>

// Records, request and answer bodies keep their key order and keep integers apart from reals.
using Json = nlohmann::ordered_json;

namespace devjson {

// Compact UTF-8 text; never throws (invalid UTF-8 inside strings is replaced).
inline std::string dump(const Json& value)
{
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

inline QByteArray bytes(const Json& value)
{
    const std::string s = dump(value);
    return QByteArray(s.data(), qsizetype(s.size()));
}

// No record of the contract nests deeper than a handful of levels; a request nesting deeper than this is
// refused before it is parsed, since copying, comparing or writing such a value recurses once per level.
inline constexpr int kMaxDepth = 256;

// True when the text opens more than kMaxDepth arrays or objects inside each other. Brackets inside
// strings do not count. Looks at the text only, so it is safe on any input and stops at the first
// level too many.
inline bool nestsTooDeep(const char* begin, const char* end, int maxDepth = kMaxDepth)
{
    int depth = 0;
    bool inString = false;
    for (const char* p = begin; p != end; ++p) {
        const char c = *p;
        if (inString) {
            if (c == '\\') {
                if (++p == end)
                    break;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                return true;
        } else if (c == ']' || c == '}') {
            if (depth > 0)
                --depth;
        }
    }
    return false;
}

inline bool nestsTooDeep(const QByteArray& text)
{
    return nestsTooDeep(text.constData(), text.constData() + text.size());
}

// Parses text; a value of type discarded when the text is not JSON or nests deeper than kMaxDepth.
// Never throws.
inline Json parse(const QByteArray& text)
{
    if (nestsTooDeep(text))
        return Json(Json::value_t::discarded);
    return Json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
}

inline QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}
inline std::string ss(const QString& s)
{
    return s.toStdString();
}

// A non-empty text, or a whole number: the forms an id may take. Ids are compared by their
// JSON text, so the number 5 and the text "5" stay different ids.
inline bool isIdValue(const Json& v)
{
    return (v.is_string() && !v.get_ref<const std::string&>().empty()) || v.is_number_integer();
}

inline std::string idKey(const Json& v)
{
    return dump(v);
}

} // namespace devjson
