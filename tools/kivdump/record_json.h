#pragma once

#include <functional>
#include <initializer_list>
#include <string>

#include "database/catalog.h"
#include "tools/kivdump/json_writer.h"

namespace tessel::kivdump {

// The bytes of a stored string as JSON text: printable ASCII as it is, a backslash
// doubled and every other byte as \xNN, so that Shift-JIS text survives unchanged.
std::string EscapeBytes(const std::string& bytes);
// Bytes as hex pairs separated by spaces.
std::string HexBytes(const void* data, size_t size);

// One object for a record: every declared chunk by its name, also those a save leaves out
// because they hold their reset value (integers, bytes and doubles as numbers, strings
// escaped, one-byte fixed blocks as numbers, other blocks as hex, nested records and
// catalogs recursively), then what the registered extras add. A catalog item starts with
// its "Id". The record is read as it was loaded, never changed.
void WriteRecord(TJsonWriter& out, TCatalogBaseItem& record);
// The declared chunks of `record` alone, as keys of an object the caller has opened; the
// chunks in `skip` are left to the caller.
void WriteFields(TJsonWriter& out, TCatalogBaseItem& record,
                 std::initializer_list<int32_t> skip = {});
// An array of the catalog's items, in id order.
void WriteCatalog(TJsonWriter& out, TCatalog& catalog);

// Adds derived values of a record that its chunks only hold packed (a parsed script, a
// move route's commands), as keys of the record's open object. Called for every record;
// it tests the record's class itself.
using TJsonExtra = std::function<void(TCatalogBaseItem& record, TJsonWriter& out)>;
// Registers an extra; returns true, for use in a static initialiser.
bool RegisterJsonExtra(TJsonExtra extra);

}  // namespace tessel::kivdump
