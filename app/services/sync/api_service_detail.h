#pragma once

// Small helpers shared by the files that implement ApiService (session, login, sync, records).
// Private to this folder.

#include "services/sync/http_call.h"
#include "utils/json_util.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <string>

namespace api_detail {

inline const QByteArray kUserAgent = "TarvoCounselor/1.0.1 (Windows Desktop)";

inline QByteArray bodyOf(const Json& value)
{
    const std::string text = json::dump(value);
    return QByteArray(text.data(), qsizetype(text.size()));
}

inline QString lowerText(const Json* value)
{
    if (!value || value->is_null())
        return {};
    if (auto t = json::textOf(*value))
        return json::qs(*t).toLower();
    return json::qs(json::dump(*value)).toLower();
}

inline bool acceptedRole(const QString& role)
{
    static const QStringList roles = {QStringLiteral("counselor"), QStringLiteral("guru_bk"),
                                      QStringLiteral("superadmin"), QStringLiteral("admin_sekolah")};
    return roles.contains(role);
}

inline bool acceptedPosition(const QString& position)
{
    return position.contains(QLatin1String("bk")) || position.contains(QLatin1String("konseling")) ||
           position.contains(QLatin1String("counselor"));
}

inline Json resultMap(bool success, const QString& message)
{
    Json r = Json::object();
    r["success"] = success;
    r["message"] = json::ss(message);
    return r;
}

// A value present and not null.
inline const Json* present(const Json& record, const char* key)
{
    const Json* v = json::lookup(record, key);
    return v && !v->is_null() ? v : nullptr;
}

inline Json valueOr(const Json& record, const char* key, Json fallback)
{
    if (const Json* v = present(record, key))
        return *v;
    return fallback;
}

// The `message` of an answer as text.
inline QString messageOf(const Json& body)
{
    const Json& m = body["message"];
    return json::qs(json::textOf(m).value_or(json::dump(m)));
}

inline std::string idText(const Json& id)
{
    if (auto t = json::textOf(id))
        return *t;
    return json::dump(id);
}

// A session token goes into a header line of every request: one with a control character (a line break
// above all) would add headers of its own, so it is no token.
inline bool usableToken(const std::string& token)
{
    return std::none_of(token.begin(), token.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
}

// The list in a fallback answer: `data` when it is a list, the body when it is one; objects only.
// A body that is not JSON at all (cut, garbled, nested too deep) gives no list: the collection keeps its
// local content rather than being emptied by a broken answer.
inline std::optional<Json> fallbackList(const Http::Response& r)
{
    Json out = Json::array();
    const Json body = r.json();
    if (body.is_discarded())
        return std::nullopt;
    const Json* list = nullptr;
    if (body.is_object() && body.contains("data") && body["data"].is_array())
        list = &body["data"];
    else if (body.is_array())
        list = &body;
    if (list)
        json::forEachObject(*list, [&](const Json& e) { out.push_back(e); });
    return out;
}

} // namespace api_detail
