#include "json_util.h"
#include "in_parts.h"

#ifdef TARVO_HAVE_SIMDJSON
#include <simdjson.h>
#endif

#include <algorithm>
#include <charconv>
#include <cmath>
#include <future>
#include <iterator>
#include <limits>
#include <unordered_set>

namespace json {

std::string dump(const Json& value)
{
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool nestsAtMost(std::string_view text, int maxDepth)
{
    int depth = 0;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        switch (*p++) {
        case '"':
            // Skip the string: up to the next quote that is not escaped.
            while (p < end) {
                const char c = *p++;
                if (c == '\\')
                    ++p;
                else if (c == '"')
                    break;
            }
            break;
        case '[':
        case '{':
            if (++depth > maxDepth)
                return false;
            break;
        case ']':
        case '}':
            --depth;
            break;
        default:
            break;
        }
    }
    return true;
}

Json parseStrict(std::string_view text)
{
    if (!nestsAtMost(text, kMaxDepth))
        return Json(Json::value_t::discarded);
    return Json::parse(text.begin(), text.end(), nullptr, false);
}

#ifdef TARVO_HAVE_SIMDJSON
namespace {

// The value as parseStrict() builds it: non-negative whole numbers are unsigned, negative ones signed,
// and a repeated key keeps its first place with the last value. Only "-0" differs: unsigned zero here,
// signed zero there, which compare equal and are both written as "0".
Json fromElement(simdjson::dom::element e)
{
    using simdjson::dom::element_type;
    switch (e.type()) {
    case element_type::ARRAY: {
        const simdjson::dom::array list(e);
        Json out = Json::array();
        auto& items = out.get_ref<Json::array_t&>();
        items.reserve(list.size());
        for (simdjson::dom::element item : list)
            items.push_back(fromElement(item));
        return out;
    }
    case element_type::OBJECT: {
        const simdjson::dom::object object(e);
        Json out = Json::object();
        out.get_ref<Json::object_t&>().reserve(object.size());
        for (simdjson::dom::key_value_pair field : object)
            out[std::string(field.key)] = fromElement(field.value);
        return out;
    }
    case element_type::INT64: {
        const std::int64_t v = std::int64_t(e);
        return v >= 0 ? Json(std::uint64_t(v)) : Json(v);
    }
    case element_type::UINT64:
        return Json(std::uint64_t(e));
    case element_type::DOUBLE:
        return Json(double(e));
    case element_type::STRING:
        return Json(std::string(std::string_view(e)));
    case element_type::BOOL:
        return Json(bool(e));
    case element_type::NULL_VALUE:
        break;
    }
    return Json(nullptr);
}

// A list this long is built in parts side by side (see fromElementInParts).
constexpr size_t kBuildInPartsFrom = 2000;

// fromElement(), except that the elements of a long list are built in parts on up to four threads and
// joined in order: building 20,000 records is some 25 ms of allocating on one core. The parsed document is
// only read meanwhile.
Json fromElementInParts(simdjson::dom::element e)
{
    if (e.type() != simdjson::dom::element_type::ARRAY)
        return fromElement(e);
    const simdjson::dom::array list(e);
    const size_t parts = InParts::partsFor(list.size(), kBuildInPartsFrom);
    if (parts < 2)
        return fromElement(e);
    std::vector<simdjson::dom::element> elements;
    elements.reserve(list.size());
    for (simdjson::dom::element item : list)
        elements.push_back(item);
    std::vector<Json::array_t> built(parts);
    InParts::run(elements.size(), parts, [&](size_t part, size_t first, size_t last) {
        built[part].reserve(last - first);
        for (size_t i = first; i < last; ++i)
            built[part].push_back(fromElement(elements[i]));
    });
    Json out = Json::array();
    auto& items = out.get_ref<Json::array_t&>();
    items.reserve(elements.size());
    for (Json::array_t& part : built)
        std::move(part.begin(), part.end(), std::back_inserter(items));
    return out;
}

// Appends a string as dump() writes it (the text is valid UTF-8: simdjson checked it). Only the quote, the
// backslash and the control characters are escaped, the five with a short form in it, the rest as \u00xx.
void appendQuoted(std::string_view s, std::string& out)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    size_t plain = 0; // start of the bytes not yet copied
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(s.data() + plain, i - plain);
        plain = i + 1;
        out += '\\';
        switch (c) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '\b': out += 'b'; break;
        case '\t': out += 't'; break;
        case '\n': out += 'n'; break;
        case '\f': out += 'f'; break;
        case '\r': out += 'r'; break;
        default:
            out += "u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    out.append(s.data() + plain, s.size() - plain);
    out += '"';
}

template <typename Int> void appendInteger(Int v, std::string& out)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    out.append(digits, size_t(end - digits));
}

// Appends what dump(fromElement(e)) gives, without building the value; false (out then holds part of it)
// when an object repeats a key, which only fromElement() resolves. keys: room for the keys of the objects
// being written, shared down the levels.
bool appendCompact(simdjson::dom::element e, std::string& out, std::vector<std::string_view>& keys)
{
    using simdjson::dom::element_type;
    switch (e.type()) {
    case element_type::ARRAY: {
        out += '[';
        bool first = true;
        for (simdjson::dom::element item : simdjson::dom::array(e)) {
            if (!first)
                out += ',';
            first = false;
            if (!appendCompact(item, out, keys))
                return false;
        }
        out += ']';
        return true;
    }
    case element_type::OBJECT: {
        const simdjson::dom::object object(e);
        // A record's few keys are compared in a list; a large object's in a set, so that no file makes this
        // quadratic.
        constexpr size_t kFewKeys = 32;
        if (object.size() <= kFewKeys) {
            const size_t start = keys.size();
            for (simdjson::dom::key_value_pair field : object) {
                if (std::find(keys.begin() + long(start), keys.end(), field.key) != keys.end())
                    return false;
                keys.push_back(field.key);
            }
            keys.resize(start);
        } else {
            std::unordered_set<std::string_view> seen;
            seen.reserve(object.size());
            for (simdjson::dom::key_value_pair field : object)
                if (!seen.insert(field.key).second)
                    return false;
        }
        out += '{';
        bool first = true;
        for (simdjson::dom::key_value_pair field : object) {
            if (!first)
                out += ',';
            first = false;
            appendQuoted(field.key, out);
            out += ':';
            if (!appendCompact(field.value, out, keys))
                return false;
        }
        out += '}';
        return true;
    }
    case element_type::INT64:
        appendInteger(std::int64_t(e), out);
        return true;
    case element_type::UINT64:
        appendInteger(std::uint64_t(e), out);
        return true;
    case element_type::DOUBLE:
        // Rare in our records; the number's own writer keeps its exact form.
        out += dump(Json(double(e)));
        return true;
    case element_type::STRING:
        appendQuoted(std::string_view(e), out);
        return true;
    case element_type::BOOL:
        out += bool(e) ? "true" : "false";
        return true;
    case element_type::NULL_VALUE:
        break;
    }
    out += "null";
    return true;
}

} // namespace
#endif

namespace {
bool named(std::initializer_list<std::string_view> keys, std::string_view key)
{
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}
} // namespace

ObjectWithTexts parseKeepingTexts(std::string_view text, std::initializer_list<std::string_view> asText,
                                  size_t readableAfter)
{
    ObjectWithTexts out;
#ifdef TARVO_HAVE_SIMDJSON
    static_assert(kReadAhead >= simdjson::SIMDJSON_PADDING);
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    const bool copy = readableAfter < kReadAhead;
    if (parser.allocate(text.size(), size_t(kMaxDepth)) == simdjson::SUCCESS &&
        parser.parse(text.data(), text.size(), copy).get(root) == simdjson::SUCCESS) {
        if (!root.is_object()) {
            out.object = fromElement(root);
            return out;
        }
        const simdjson::dom::object fields(root);
        out.object = Json::object();
        // Room for every key first: growing the list of an ordered object copies its values whole (a key
        // cannot be moved), which for the collections read so far would be a copy of the database.
        out.object.get_ref<Json::object_t&>().reserve(fields.size());
        // The kept values' texts are written on threads of their own while the other values are built;
        // the parsed document is only read meanwhile.
        std::vector<std::future<std::string>> writing;
        for (simdjson::dom::key_value_pair field : fields) {
            const std::string key(field.key);
            if (!named(asText, key)) {
                out.object[key] = fromElementInParts(field.value);
                continue;
            }
            out.object[key] = nullptr;
            std::future<std::string> text = std::async(std::launch::async, [value = field.value] {
                std::string compact;
                std::vector<std::string_view> keys;
                if (!appendCompact(value, compact, keys))
                    compact = dump(fromElement(value));
                return compact;
            });
            // A repeated key keeps its first place with the last value, as in parse().
            const auto kept = std::find_if(out.texts.begin(), out.texts.end(),
                                           [&](const auto& t) { return t.first == key; });
            if (kept != out.texts.end()) {
                writing[size_t(kept - out.texts.begin())] = std::move(text);
            } else {
                out.texts.emplace_back(key, std::string());
                writing.push_back(std::move(text));
            }
        }
        for (size_t i = 0; i < writing.size(); ++i)
            out.texts[i].second = writing[i].get();
        return out;
    }
#endif
    out.object = parseStrict(text);
    if (out.object.is_object())
        for (auto it = out.object.begin(); it != out.object.end(); ++it)
            if (named(asText, it.key())) {
                out.texts.emplace_back(it.key(), dump(it.value()));
                it.value() = nullptr;
            }
    return out;
}

Json parse(std::string_view text)
{
#ifdef TARVO_HAVE_SIMDJSON
    // simdjson accepts a subset of what parseStrict() accepts (numbers out of range, a byte order mark and
    // over-deep nesting make it fail); whatever it refuses is decided by parseStrict().
    simdjson::dom::parser parser;
    if (parser.allocate(text.size(), size_t(kMaxDepth)) == simdjson::SUCCESS) {
        simdjson::dom::element root;
        if (parser.parse(text.data(), text.size(), true).get(root) == simdjson::SUCCESS)
            return fromElement(root);
    }
#endif
    return parseStrict(text);
}

const Json* lookup(const Json& record, std::string_view dottedKey)
{
    const Json* cur = &record;
    while (true) {
        if (!cur->is_object())
            return nullptr;
        const auto dot = dottedKey.find('.');
        const std::string key(dottedKey.substr(0, dot));
        auto it = cur->find(key);
        if (it == cur->end())
            return nullptr;
        cur = &*it;
        if (dot == std::string_view::npos)
            return cur;
        dottedKey.remove_prefix(dot + 1);
    }
}

std::optional<std::string> textOf(const Json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_number() || value.is_boolean())
        return dump(value);
    return std::nullopt;
}

std::optional<std::string> firstTextOpt(const Json& record, std::initializer_list<std::string_view> keys)
{
    for (auto key : keys) {
        if (const Json* v = lookup(record, key)) {
            if (auto t = textOf(*v))
                return t;
        }
    }
    return std::nullopt;
}

std::string firstText(const Json& record, std::initializer_list<std::string_view> keys,
                      std::string_view fallback)
{
    if (auto t = firstTextOpt(record, keys))
        return *t;
    return std::string(fallback);
}

QString TextPool::text(std::string_view utf8)
{
    const QByteArray key = QByteArray::fromRawData(utf8.data(), qsizetype(utf8.size()));
    if (const auto it = _texts.constFind(key); it != _texts.constEnd())
        return *it;
    const QString decoded = QString::fromUtf8(key);
    _texts.insert(QByteArray(utf8.data(), qsizetype(utf8.size())), decoded);
    return decoded;
}

namespace {
QString decoded(std::string_view utf8, TextPool* pool)
{
    return pool ? pool->text(utf8) : QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}
} // namespace

std::optional<QString> firstQTextOpt(const Json& record, std::initializer_list<std::string_view> keys,
                                     TextPool* pool)
{
    for (auto key : keys) {
        const Json* v = lookup(record, key);
        if (!v)
            continue;
        if (v->is_string())
            return decoded(v->get_ref<const std::string&>(), pool);
        if (auto t = textOf(*v))
            return decoded(*t, pool);
    }
    return std::nullopt;
}

QString firstQText(const Json& record, std::initializer_list<std::string_view> keys,
                   std::string_view fallback, TextPool* pool)
{
    if (auto t = firstQTextOpt(record, keys, pool))
        return *t;
    return decoded(fallback, pool);
}

namespace {
std::optional<qint64> parseDecimal(std::string_view s)
{
    qint64 out = 0;
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty())
        return std::nullopt;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out, 10);
    if (ec != std::errc() || ptr != s.data() + s.size())
        return std::nullopt;
    return out;
}

std::optional<qint64> fromReal(double d, bool round)
{
    if (!std::isfinite(d))
        return std::nullopt;
    if (round)
        d = std::round(d); // halves away from zero
    else if (d != std::trunc(d))
        return std::nullopt;
    if (d < double(std::numeric_limits<qint64>::min()) || d >= double(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return qint64(d);
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}
} // namespace

std::optional<qint64> wholeNumber(const Json& value)
{
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            const auto u = value.get<std::uint64_t>();
            if (u > std::uint64_t(std::numeric_limits<qint64>::max()))
                return std::nullopt;
            return qint64(u);
        }
        return value.get<qint64>();
    }
    if (value.is_number_float())
        return fromReal(value.get<double>(), false);
    if (value.is_string())
        return parseDecimal(value.get_ref<const std::string&>());
    if (value.is_boolean())
        return std::nullopt;
    return std::nullopt;
}

std::optional<qint64> roundedNumber(const Json& value)
{
    if (value.is_number_float())
        return fromReal(value.get<double>(), true);
    if (value.is_string()) {
        const auto s = trimmed(value.get_ref<const std::string&>());
        if (auto n = parseDecimal(s))
            return n;
        double d = 0;
        auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
        if (s.empty() || ec != std::errc() || ptr != s.data() + s.size())
            return std::nullopt;
        return fromReal(d, true);
    }
    return wholeNumber(value);
}

} // namespace json
