#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/exception.h"

namespace tessel {

// Standard MIDI files read into one time-ordered list of events: every track merged (formats
// 0, 1 and 2 alike), running status resolved, the loop marker (controller 111) found.

// A file the reader cannot take: exactly "Invalid MIDI File".
class EInvalidMidiFile : public Exception {
 public:
  EInvalidMidiFile();
};

extern const char* const SInvalidMidiFile;  // "Invalid MIDI File"

// At most this many events are read; a longer file is invalid.
constexpr size_t MaxMidiEvents = 100000;
// Ticks per quarter note used for a file whose division is 0.
constexpr int32_t DefaultMidiDivision = 96;
// Microseconds per quarter note until a tempo event says otherwise.
constexpr uint32_t DefaultMidiTempo = 500000;
// The General MIDI System On message, always long message 0 of a song.
extern const std::vector<uint8_t> GeneralMidiOn;  // F0 7E 7F 09 01 F7

enum class TMidiEventKind : uint8_t {
  Channel,    // a channel message in ShortMessage
  Tempo,      // meta event 51: Tempo holds its microseconds per quarter note
  Meta,       // any other meta event
  Exclusive,  // exclusive message starting with F0, sent through LongIndex
  Other,      // F7 and the other system bytes: kept, never sent
};

// One timed event.
struct TMidiEvent {
  uint32_t Tick = 0;  // absolute time in ticks
  TMidiEventKind Kind = TMidiEventKind::Channel;
  uint32_t ShortMessage = 0;  // status | data1 << 8 | data2 << 16; 0 for the other kinds
  uint32_t Tempo = 0;         // microseconds per quarter note, for a tempo event
  int32_t LongIndex = -1;     // long message of an exclusive event, else -1
  uint32_t DataOffset = 0;    // the event's data block in TMidiSong::Data
  uint32_t DataLength = 0;    // meta: FF, type, data; exclusive and other: status, data

  uint8_t Status() const { return static_cast<uint8_t>(ShortMessage); }
  uint8_t Data1() const { return static_cast<uint8_t>(ShortMessage >> 8); }
  uint8_t Data2() const { return static_cast<uint8_t>(ShortMessage >> 16); }
};

// A whole song.
struct TMidiSong {
  int32_t Division = DefaultMidiDivision;  // ticks per quarter note, >= 1
  std::vector<TMidiEvent> Events;
  std::vector<uint8_t> Data;  // data blocks of meta and exclusive events
  // Exclusive messages to send; entry 0 is GeneralMidiOn.
  std::vector<std::vector<uint8_t>> LongMessages;
  uint32_t EndTick = 0;    // tick of the last event
  uint32_t LoopTick = 0;   // tick of the loop marker, 0 without one
  uint32_t LoopIndex = 0;  // first event of the loop tick, 0 without a marker

  // The data block of an event.
  const uint8_t* DataOf(const TMidiEvent& e) const { return Data.data() + e.DataOffset; }
};

// Reads a file's bytes. Raises EInvalidMidiFile: header not "MThd" of length 6, a track not
// "MTrk" or longer than the bytes that remain, a data byte without a running status, a tempo
// event whose length is not 3, any read past the end of a track, more than MaxMidiEvents
// events, or no events at all. A division of 0 counts as DefaultMidiDivision; a time-code
// division (frames per second and ticks per frame) is played as that many ticks per second.
TMidiSong ReadMidiSong(const uint8_t* bytes, size_t size);

// Reads a file; a file that cannot be opened raises EFOpenError, everything else as above.
TMidiSong LoadMidiSong(const std::string& path);

}  // namespace tessel
