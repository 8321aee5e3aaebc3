/*
 * Streams each table of the loaded database behind a header as id, byte length and contents,
 * collecting the whole in memory before a file is created.
 */
#include "tools/gamekit/database_writer.h"

#include "database/database.h"
#include "database/record_stream.h"

namespace tessel::gamekit {

void WriteDataBase(TStream& stream) {
  Assert(DataBase != nullptr, "GameKit", __LINE__);
  WriteVarString(stream, kDataBaseHeader);
  for (const TKivTable& table : TKivDataBase::Tables()) {
    // Saved to memory first because the length has to be written ahead of the bytes.
    TMemoryStream payload;
    if (table.Catalog != nullptr)
      table.Catalog->SaveToStream(payload);
    else
      table.Record->SaveToStream(payload);
    WriteVarInt(stream, table.Id);
    WriteVarInt(stream, static_cast<int32_t>(payload.Size()));
    stream.WriteBuffer(payload.Data(), static_cast<size_t>(payload.Size()));
  }
}

void WriteDataBaseFile(const std::string& fileName) {
  TMemoryStream bytes;
  WriteDataBase(bytes);
  TFileStream file(fileName, TFileMode::Create);
  file.WriteBuffer(bytes.Data(), static_cast<size_t>(bytes.Size()));
}

}  // namespace tessel::gamekit
