#pragma once

#include "dev_json.h"

#include <QByteArray>

#include <optional>
#include <string>
#include <variant>
#include <vector>

// The body of a sync push, checked completely before anything is applied.
namespace push {

struct Item {
    std::optional<std::string> id; // the pending item's id; items without one are never recognised again
    std::string entityType;
    Json payload; // an object
};

struct Batch {
    std::vector<Item> items;
};

// Why a body was refused: a message for people and, per offending field, its messages.
struct Error {
    std::string message;
    Json errors; // object: field path -> list of texts
};

// The entity types a push may carry, in the order of the pending-item table.
const std::vector<std::string>& entityTypes();

// Accepts {"items": [item, ...]} or one item object with entity_type and payload. The number of items
// is bounded only by the size of the body (DevApi::kMaxBodyBytes), so a long offline queue still uploads.
std::variant<Batch, Error> parse(const QByteArray& body);

} // namespace push
