/*
 * Parses the body of a push request into a Batch of items, or into the first Error found. parse()
 * checks nesting depth and JSON syntax, accepts either an object with an items list or a single
 * item as the whole body, and passes each item to parseItem(). That looks up the rule for the
 * entity type and runs checkField() on the fields the rule lists. entityTypes() is drawn from the
 * same rule table, so the published names and the accepted ones agree.
 */
#include "push_batch.h"

#include <algorithm>

namespace push {
namespace {

// The rules accept every item the desk can write (its records may carry ids of any JSON type when they
// came from a backend, any status text, negative points), so that one odd item never blocks a queue.
enum class Kind {
    RecordId,      // required: non-empty text or whole number (the new record's own id)
    Ref,           // required: any JSON value, null included (an id the desk found the record by)
    Text,          // required: text, empty allowed
    OptionalText,  // text or null when present
    OptionalWhole, // whole number or null when present
};

struct Field {
    const char* name;
    Kind kind;
};

// What one entity type demands of its payload. Fields not listed are not checked but stay in the
// item, since the payload is copied whole.
struct Rule {
    const char* entityType;
    std::vector<Field> fields;
};

// Built on first use and never changed, so the pointers ruleFor() returns stay valid while the
// program runs.
const std::vector<Rule>& rules()
{
    static const std::vector<Rule> list = {
        {"case", {{"id", Kind::RecordId}, {"status", Kind::OptionalText}}},
        {"session",
         {{"case_id", Kind::Ref}, {"session_notes", Kind::OptionalText}, {"session_type", Kind::OptionalText}}},
        {"case_status_update", {{"case_id", Kind::Ref}, {"status", Kind::Text}}},
        {"point", {{"student_id", Kind::Ref}, {"points", Kind::OptionalWhole}, {"type", Kind::OptionalText}}},
        {"referral_status", {{"referral_id", Kind::Ref}, {"status", Kind::Text}}},
        {"appointment_status",
         {{"appointment_id", Kind::Ref}, {"status", Kind::Text}, {"reply", Kind::OptionalText}}},
        {"parent_call", {{"id", Kind::RecordId}}},
        {"parent_call_status", {{"call_id", Kind::Ref}, {"status", Kind::Text}}},
        {"home_visit", {{"id", Kind::RecordId}}},
        {"assessment", {{"id", Kind::RecordId}}},
    };
    return list;
}

// The match is exact and case-sensitive; an unknown type gives null, which the caller must check.
const Rule* ruleFor(const std::string& entityType)
{
    for (const auto& r : rules())
        if (entityType == r.entityType)
            return &r;
    return nullptr;
}

// The problem with one field, or nothing when it is fine.
std::optional<std::string> checkField(const Json& payload, const Field& f)
{
    const auto it = payload.find(f.name);
    // A missing key and an explicit null both count as not present. Ref alone looks at the key
    // itself, so a null value passes as Ref but fails as Text or RecordId.
    const bool present = it != payload.end() && !it->is_null();
    switch (f.kind) {
    case Kind::RecordId:
        if (!present)
            return "wajib diisi";
        if (!devjson::isIdValue(*it))
            return "harus berupa teks atau bilangan bulat";
        return std::nullopt;
    case Kind::Ref:
        if (it == payload.end())
            return "wajib diisi";
        return std::nullopt;
    case Kind::Text:
        if (!present)
            return "wajib diisi";
        if (!it->is_string())
            return "harus berupa teks";
        return std::nullopt;
    case Kind::OptionalText:
        if (present && !it->is_string())
            return "harus berupa teks";
        return std::nullopt;
    case Kind::OptionalWhole:
        // Tests the stored number type, not the value: -5 passes, while 5.0 is a float and is
        // refused.
        if (present && !it->is_number_integer())
            return "harus berupa bilangan bulat";
        return std::nullopt;
    }
    return std::nullopt;
}

// The message goes in twice: as the summary and, under the field's path, as a list of one.
Error fail(const std::string& field, const std::string& message)
{
    return Error{message, Json{{field, Json::array({message})}}};
}

std::variant<Item, Error> parseItem(const Json& value, const std::string& where, const std::string& label)
{
    if (!value.is_object())
        return fail(where, label + " harus berupa objek JSON.");
    Item item;
    // The item's own id is optional, and missing or null leaves item.id at its default. A whole
    // number is kept as the text devjson::dump() gives; empty text, fractions and other types are
    // refused.
    if (const auto id = value.find("id"); id != value.end() && !id->is_null()) {
        if (id->is_string() && !id->get_ref<const std::string&>().empty())
            item.id = id->get<std::string>();
        else if (id->is_number_integer())
            item.id = devjson::dump(*id);
        else
            return fail(where + "id", label + ": id harus berupa teks atau bilangan bulat.");
    }
    const auto type = value.find("entity_type");
    if (type == value.end() || !type->is_string())
        return fail(where + "entity_type", label + ": entity_type wajib diisi.");
    item.entityType = type->get<std::string>();
    const Rule* rule = ruleFor(item.entityType);
    if (!rule)
        return fail(where + "entity_type",
                    label + ": entity_type \"" + item.entityType + "\" tidak dikenal.");
    const auto payload = value.find("payload");
    if (payload == value.end() || !payload->is_object())
        return fail(where + "payload",
                    label + " (" + item.entityType + "): payload harus berupa objek JSON.");
    // The first problem in rule order wins. The fragment from checkField() completes the sentence:
    // a case without an id in second place gives "Item ke-2 (case): payload.id wajib diisi." under
    // items.1.payload.id.
    for (const auto& field : rule->fields)
        if (const auto problem = checkField(*payload, field))
            return fail(where + "payload." + field.name,
                        label + " (" + item.entityType + "): payload." + field.name + " " + *problem + ".");
    item.payload = *payload;
    return item;
}

} // namespace

// A type added to rules() shows up here by itself, in the same order.
const std::vector<std::string>& entityTypes()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const auto& r : rules())
            v.emplace_back(r.entityType);
        return v;
    }();
    return names;
}

std::variant<Batch, Error> parse(const QByteArray& body)
{
    // Measured on the raw bytes, before the parser gets to build the nested values.
    if (devjson::nestsTooDeep(body))
        return fail("body", "Isi permintaan bersarang terlalu dalam (lebih dari " +
                                std::to_string(devjson::kMaxDepth) + " tingkat).");
    const Json doc = devjson::parse(body);
    // Bad syntax arrives here as a discarded value, which has to be caught before doc is used as
    // an object.
    if (doc.is_discarded())
        return fail("body", "Isi permintaan bukan JSON yang valid.");
    if (!doc.is_object())
        return fail("body", "Isi permintaan harus berupa objek JSON.");

    Batch batch;
    const auto items = doc.find("items");
    // Without items, a body with entity_type is itself the item: {"entity_type": "home_visit",
    // "payload": {"id": 7}} becomes a batch of one. With both keys present, items wins and the
    // outer entity_type is ignored.
    if (items == doc.end()) {
        if (!doc.contains("entity_type"))
            return fail("items", "Daftar items wajib diisi.");
        auto one = parseItem(doc, "", "Item");
        if (auto* e = std::get_if<Error>(&one))
            return *e;
        batch.items.push_back(std::move(std::get<Item>(one)));
        return batch;
    }
    if (!items->is_array())
        return fail("items", "items harus berupa daftar.");
    if (items->empty())
        return fail("items", "Daftar items kosong: tidak ada yang diunggah.");
    batch.items.reserve(items->size());
    // Error keys count from 0 and messages from 1, so the third item is items.2 and "Item ke-3".
    // One bad item refuses the whole batch, including the items already parsed.
    for (std::size_t i = 0; i < items->size(); ++i) {
        auto parsed =
            parseItem((*items)[i], "items." + std::to_string(i) + ".", "Item ke-" + std::to_string(i + 1));
        if (auto* e = std::get_if<Error>(&parsed))
            return *e;
        batch.items.push_back(std::move(std::get<Item>(parsed)));
    }
    return batch;
}

} // namespace push
