#include "tools/kivdump/record_json.h"

#include <cstdio>
#include <vector>

namespace tessel::kivdump {

namespace {

std::vector<TJsonExtra>& Extras() {
  static std::vector<TJsonExtra> extras;
  return extras;
}

TJson FieldToJson(const TCatalogVarData& v) {
  switch (v.Kind) {
    case fkInteger:
      return v.Int();
    case fkByte:
      return v.Byte();
    case fkDouble:
      return v.Double();
    case fkString:
      return EscapeBytes(v.String());
    case fkFixedBlock:
      if (v.Size == 1) return *static_cast<const uint8_t*>(v.Data);
      return HexBytes(v.Data, static_cast<size_t>(v.Size));
    case fkDynamicBlock:
      return HexBytes(v.Block().data(), v.Block().size());
    case fkCatalog:
      return CatalogToJson(v.Catalog());
    case fkRecord:
      return RecordToJson(v.Record());
    default:
      return nullptr;
  }
}

}  // namespace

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

TJson RecordToJson(TCatalogBaseItem& record) {
  TJson object = TJson::object();
  if (auto* item = dynamic_cast<TCatalogItem*>(&record)) object["Id"] = item->Id;
  const TFieldIndex* index = record.Fields();
  TCatalogVarData v;
  for (const int32_t id : record.SaveIds()) {
    v.Kind = fkNone;
    record.DefineField(id, v, false);
    if (v.Kind == fkNone) continue;
    const char* name = index != nullptr ? index->NameOf(id) : nullptr;
    object[name != nullptr ? std::string(name) : "Chunk" + std::to_string(id)] = FieldToJson(v);
  }
  for (const TJsonExtra& extra : Extras()) extra(record, object);
  return object;
}

TJson CatalogToJson(TCatalog& catalog) {
  TJson items = TJson::array();
  for (const auto& item : catalog.Items) items.push_back(RecordToJson(*item));
  return items;
}

bool RegisterJsonExtra(TJsonExtra extra) {
  Extras().push_back(std::move(extra));
  return true;
}

}  // namespace tessel::kivdump
