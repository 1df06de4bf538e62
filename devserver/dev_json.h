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

// Parses text; a value of type discarded when the text is not JSON. Never throws.
inline Json parse(const QByteArray& text)
{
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
