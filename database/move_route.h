#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "database/field_table.h"

namespace tessel {

// Codes of the move commands that carry parameters; every other code (the steps, turns,
// jumps, waits and display switches, 0 to 41, and any unknown code) is the code alone.
enum TKivMoveCode : int32_t {
  mcSwitchOn = 32,       // Value: switch turned ON
  mcSwitchOff = 33,      // Value: switch turned OFF
  mcChangeGraphic = 34,  // SheetName, SheetIndex
  mcPlaySound = 35,      // SoundName, SoundVolume, SoundTempo, SoundBalance
};

// One movement command of a route. A new command has every integer 0 and both strings
// empty; only the fields its code uses are stored.
struct TKivMoveRouteItem {
  int32_t Code = 0;
  int32_t Value = 0;
  std::string SheetName{};
  int32_t SheetIndex = 0;
  std::string SoundName{};
  int32_t SoundVolume = 0;
  int32_t SoundTempo = 0;
  int32_t SoundBalance = 0;

  bool operator==(const TKivMoveRouteItem&) const = default;
};

// A list of movement commands for a map character. The packed bytes are the stored form;
// `Commands` is what the executor reads. Loading unpacks, saving packs.
class TKivMoveRoute : public TRecord<TKivMoveRoute, TCatalogBaseItem> {
 public:
  TKivMoveRoute() { Clear(); }

  int32_t PackedSize;           // byte count of Packed as stored
  std::vector<uint8_t> Packed;  // the packed command stream
  uint8_t Repeat;               // non-zero: the route starts again after its last command
  uint8_t Skippable;            // non-zero: a step that cannot be taken is skipped
  std::vector<TKivMoveRouteItem> Commands;

  static const TFieldTable<TKivMoveRoute>& Table();

  void Clear() override;
  // The record load, then UnpackCommands. Packed bytes that end inside a command raise
  // the stream read error; the commands decoded before stay.
  void LoadFromStream(TStream& stream) override;
  // PackCommands, then the record save.
  void SaveToStream(TStream& stream) override;

  // Decodes the whole of Packed (the bytes actually held, whatever PackedSize says) and
  // appends one command per entry.
  void UnpackCommands();
  // Encodes Commands into fresh bytes; Packed and PackedSize take them.
  void PackCommands();
  // Replaces the commands with those of `size` packed bytes (a set-move-route command's).
  void SetPacked(const uint8_t* bytes, size_t size);
  void SetPacked(const std::vector<uint8_t>& bytes) { SetPacked(bytes.data(), bytes.size()); }

  void Add(TKivMoveRouteItem command) { Commands.push_back(std::move(command)); }
  int32_t Count() const { return static_cast<int32_t>(Commands.size()); }
  // The command at a 0-based index, or nullptr outside 0 .. Count - 1.
  const TKivMoveRouteItem* GetCommand(int32_t index) const;
  // True when both routes have the same codes in the same order; parameters are not
  // compared.
  bool SameCommands(const TKivMoveRoute& other) const;
};

// Packs `commands` into bytes (the form of chunk 12 and of a set-move-route command).
std::vector<uint8_t> PackMoveCommands(const std::vector<TKivMoveRouteItem>& commands);

}  // namespace tessel
