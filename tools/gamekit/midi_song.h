#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessel::gamekit {

// The demo's music: short General MIDI songs written note by note. Each has a loop
// marker (controller 111) where its repeat begins.
enum TSong { sgTheme, sgBattle, sgFanfare, kSongs };

// The file name (without extension) of a song in folder "Music".
const char* SongName(TSong song);
// The bytes of the song as a standard MIDI file (format 1, 96 ticks per quarter note).
std::vector<uint8_t> SongFileBytes(TSong song);
// The tick of the song's loop marker.
uint32_t SongLoopTick(TSong song);

// Writes every song as "Music/<name>.mid" of `gameFolder` (with a trailing separator).
void WriteMusic(const std::string& gameFolder);

}  // namespace tessel::gamekit
