/*
 * Converts a movement route between its packed bytes and the list of commands that is run. Loading
 * reads the record and then decodes Packed into Commands; saving encodes Commands over Packed
 * before the record is written. Commands is therefore the side to edit, since a change made to
 * Packed alone is lost at the next save. UnpackCommands and PackMoveCommands must agree on which
 * parameters follow each code, and in what order.
 */
#include "database/move_route.h"

#include "database/record_stream.h"

namespace tessel {

const TFieldTable<TKivMoveRoute>& TKivMoveRoute::Table() {
  static const TFieldTable<TKivMoveRoute> table{
      FInt(11, "PackedSize", &TKivMoveRoute::PackedSize, 0),
      FDynamic<TKivMoveRoute>(
          12, "Packed", &TKivMoveRoute::Packed,
          [](const TKivMoveRoute& r) { return CountedBlockSize(r.Packed, r.PackedSize); }),
      FByte(21, "Repeat", &TKivMoveRoute::Repeat, 1),
      FByte(22, "Skippable", &TKivMoveRoute::Skippable, 0),
  };
  return table;
}

void TKivMoveRoute::Clear() {
  TRecord::Clear();
  Commands.clear();
}

void TKivMoveRoute::LoadFromStream(TStream& stream) {
  // Stays open until the method returns, so the memory UnpackCommands charges counts against the
  // same load as the record.
  TLoadScope scope(stream);
  TCatalogBaseItem::LoadFromStream(stream);
  UnpackCommands();
}

void TKivMoveRoute::SaveToStream(TStream& stream) {
  PackCommands();
  TCatalogBaseItem::SaveToStream(stream);
}

// The bytes 3, 32, 129, 0 decode to two commands: code 3 alone, then mcSwitchOn with Value 1 * 128
// + 0 = 128.
void TKivMoveRoute::UnpackCommands() {
  TMemoryView s(Packed.data(), Packed.size());
  // A command takes as little as one byte but tens in memory: each is charged to the load
  // in progress (twice, for the list's growth) before it is made.
  constexpr int64_t kCommandMemory = 2 * static_cast<int64_t>(sizeof(TKivMoveRouteItem));
  while (s.Position() < s.Size()) {
    TLoadScope::Charge(kCommandMemory);
    TKivMoveRouteItem c;
    c.Code = ReadVarInt(s);
    switch (c.Code) {
      case mcSwitchOn:
      case mcSwitchOff:
        c.Value = ReadVarInt(s);
        break;
      case mcChangeGraphic:
        c.SheetName = ReadVarString(s);
        c.SheetIndex = ReadVarInt(s);
        break;
      case mcPlaySound:
        c.SoundName = ReadVarString(s);
        c.SoundVolume = ReadVarInt(s);
        c.SoundTempo = ReadVarInt(s);
        c.SoundBalance = ReadVarInt(s);
        break;
      // No length is stored per command, so a code with parameters needs its own case here;
      // otherwise its parameter bytes would be read as the next commands.
      default:
        break;
    }
    Commands.push_back(std::move(c));
  }
}

// Fields that a code does not use are dropped: a command with Code 3 and Value 9 packs to the
// single byte 3 and comes back with Value 0.
std::vector<uint8_t> PackMoveCommands(const std::vector<TKivMoveRouteItem>& commands) {
  TMemoryStream s;
  for (const TKivMoveRouteItem& c : commands) {
    WriteVarInt(s, c.Code);
    switch (c.Code) {
      case mcSwitchOn:
      case mcSwitchOff:
        WriteVarInt(s, c.Value);
        break;
      case mcChangeGraphic:
        WriteVarString(s, c.SheetName);
        WriteVarInt(s, c.SheetIndex);
        break;
      case mcPlaySound:
        WriteVarString(s, c.SoundName);
        WriteVarInt(s, c.SoundVolume);
        WriteVarInt(s, c.SoundTempo);
        WriteVarInt(s, c.SoundBalance);
        break;
      default:
        break;
    }
  }
  return std::move(s.Bytes());
}

void TKivMoveRoute::PackCommands() {
  Packed = PackMoveCommands(Commands);
  PackedSize = static_cast<int32_t>(Packed.size());
}

void TKivMoveRoute::SetPacked(const uint8_t* bytes, size_t size) {
  // UnpackCommands appends, so without this the new commands would follow the old ones.
  Commands.clear();
  Packed.assign(bytes, bytes + size);
  PackedSize = static_cast<int32_t>(size);
  UnpackCommands();
}

// The pointer leads into the Commands vector, so adding or clearing commands can leave it
// dangling.
const TKivMoveRouteItem* TKivMoveRoute::GetCommand(int32_t index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return &Commands[static_cast<size_t>(index)];
}

// For a comparison that includes parameters, compare the Commands vectors, whose items have a full
// operator==.
bool TKivMoveRoute::SameCommands(const TKivMoveRoute& other) const {
  if (Commands.size() != other.Commands.size()) return false;
  for (size_t i = 0; i < Commands.size(); ++i)
    if (Commands[i].Code != other.Commands[i].Code) return false;
  return true;
}

}  // namespace tessel
