/*
 * Prints records and catalogs as JSON by having each record declare its fields, one id at a time,
 * and writing the data each declaration points at. WriteRecord, WriteFields, WriteField and
 * WriteCatalog call one another, so nested data is followed to its full depth. Registered extras
 * add their own keys after a record's fields.
 */
#include "tools/kivdump/record_json.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace tessel::kivdump {

namespace {

std::vector<TJsonExtra>& Extras() {
  static std::vector<TJsonExtra> extras;
  return extras;
}

void WriteField(TJsonWriter& out, const TCatalogVarData& v) {
  switch (v.Kind) {
    case fkInteger:
      return out.Int(v.Int());
    case fkByte:
      return out.Int(v.Byte());
    case fkDouble:
      return out.Double(v.Double());
    case fkString:
      return out.String(EscapeBytes(v.String()));
    case fkFixedBlock:
      // A block of one byte prints as a number, a longer one as hex text.
      if (v.Size == 1) return out.Int(*static_cast<const uint8_t*>(v.Data));
      return out.String(HexBytes(v.Data, static_cast<size_t>(v.Size)));
    case fkDynamicBlock:
      return out.String(HexBytes(v.Block().data(), v.Block().size()));
    case fkCatalog:
      return WriteCatalog(out, v.Catalog());
    case fkRecord:
      return WriteRecord(out, v.Record());
    default:
      return out.Null();
  }
}

}  // namespace

// Doubling the backslash keeps the result unambiguous: the byte 0x82 becomes \x82, while those
// four characters as literal text become \\x82.
std::string EscapeBytes(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b == '\\') {
      out += "\\\\";
    } else if (b >= 0x20 && b < 0x7F) {
      out += c;
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    }
  }
  return out;
}

// Writes two digits a byte with a space between bytes, so 0x3E then 0x07 gives "3E 07"; size 0
// gives an empty string.
std::string HexBytes(const void* data, size_t size) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const auto* bytes = static_cast<const uint8_t*>(data);
  std::string out;
  out.reserve(size * 3);
  for (size_t i = 0; i < size; ++i) {
    if (i > 0) out += ' ';
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 0x0F];
  }
  return out;
}

void WriteRecord(TJsonWriter& out, TCatalogBaseItem& record) {
  out.BeginObject();
  // Only records derived from TCatalogItem carry an id to print.
  if (auto* item = dynamic_cast<TCatalogItem*>(&record)) {
    out.Key("Id");
    out.Int(item->Id);
  }
  WriteFields(out, record);
  for (const TJsonExtra& extra : Extras()) extra(record, out);
  out.EndObject();
}

void WriteFields(TJsonWriter& out, TCatalogBaseItem& record, std::initializer_list<int32_t> skip) {
  const TFieldIndex* index = record.Fields();
  TCatalogVarData v;
  for (const int32_t id : record.SaveIds()) {
    if (std::find(skip.begin(), skip.end(), id) != skip.end()) continue;
    // The declaration for loading names every field; the one for saving leaves out those
    // a save does not write (a tileset's tables at their reset values).
    v.Kind = fkNone;
    record.DefineField(id, v, true);
    // The kind was reset before the call, so fkNone here means the record declared nothing for
    // this id; neither key nor value is written.
    if (v.Kind == fkNone) continue;
    const char* name = index != nullptr ? index->NameOf(id) : nullptr;
    // An id without a name still prints: 0x47 becomes Chunk71.
    out.Key(name != nullptr ? std::string(name) : "Chunk" + std::to_string(id));
    WriteField(out, v);
  }
}

void WriteCatalog(TJsonWriter& out, TCatalog& catalog) {
  out.BeginArray();
  for (const auto& item : catalog.Items) WriteRecord(out, *item);
  out.EndArray();
}

// Extras run in the order registered, which is not fixed between source files, so one must not
// rely on another having run.
bool RegisterJsonExtra(TJsonExtra extra) {
  Extras().push_back(std::move(extra));
  return true;
}

}  // namespace tessel::kivdump
