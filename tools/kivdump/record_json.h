#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "database/catalog.h"

namespace tessel::kivdump {

// JSON objects keep their keys in the order of the record's chunks.
using TJson = nlohmann::ordered_json;

// The bytes of a stored string as JSON text: printable ASCII as it is, a backslash
// doubled and every other byte as \xNN, so that Shift-JIS text survives unchanged.
std::string EscapeBytes(const std::string& bytes);
// Bytes as hex pairs separated by spaces.
std::string HexBytes(const void* data, size_t size);

// One object for a record: each declared chunk by its name (integers, bytes and doubles
// as numbers, strings escaped, one-byte fixed blocks as numbers, other blocks as hex,
// nested records and catalogs recursively), then what the registered extras add. A
// catalog item starts with its "Id".
TJson RecordToJson(TCatalogBaseItem& record);
// An array of the catalog's items, in id order.
TJson CatalogToJson(TCatalog& catalog);

// Adds derived values of a record that its chunks only hold packed (a parsed script, a
// move route's commands). Called for every record; it tests the record's class itself.
using TJsonExtra = std::function<void(TCatalogBaseItem& record, TJson& object)>;
// Registers an extra; returns true, for use in a static initialiser.
bool RegisterJsonExtra(TJsonExtra extra);

}  // namespace tessel::kivdump
