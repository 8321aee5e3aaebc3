/*
 * Turns songs written as note tokens into standard MIDI files. Score picks a song's static score,
 * PartEvents parses a part's tokens into events at absolute ticks, and TrackChunk sorts those and
 * writes them with delta times. SongFileBytes joins the header, a conductor track with name, tempo
 * and metre, and one track per part. Within a song the parts have equal total length, which an
 * edited part has to match to stay together with the others: 144 sixteenths in the theme, 80 in
 * the battle, 64 in the fanfare.
 */
#include "tools/gamekit/midi_song.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "platform/exception.h"
#include "platform/stream.h"

namespace tessel::gamekit {

namespace {

constexpr int32_t kDivision = 96;                 // ticks per quarter note
constexpr int32_t kTicksPerStep = kDivision / 4;  // note lengths count sixteenths
constexpr uint8_t kLoopController = 111;
// Channels count from zero here, so 9 is the tenth, which General MIDI reserves for percussion.
constexpr uint8_t kDrumChannel = 9;

// One part of a song: an instrument on a channel and its notes, written as tokens
// "E5:4" (a note and its length in sixteenths), "C4+E4+G4:16" (a chord), "r:4" (a rest)
// and, on the drum channel, "K" kick, "S" snare, "H" closed and "O" open hi-hat, "C" crash.
struct TPart {
  uint8_t Channel;
  // General MIDI instrument counted from zero; not sent on the drum channel.
  uint8_t Program;
  uint8_t Volume;
  uint8_t Pan;
  const char* Notes;
};

struct TSongScore {
  const char* Name;
  int32_t BeatsPerMinute;
  int32_t LoopStep;  // where the repeat begins, in sixteenths
  std::vector<TPart> Parts;
};

const TSongScore& Score(TSong song) {
  static const TSongScore theme{
      "Theme",
      112,
      16,
      {{0, 73, 100, 64,  // flute
        "r:16 "
        "E5:4 G5:4 C6:6 B5:2  A5:4 E5:4 C5:8  F5:4 A5:4 C6:4 A5:4  G5:6 F5:2 E5:4 D5:4 "
        "E5:4 G5:4 C6:4 E6:4  D6:4 C6:4 A5:8  F5:4 A5:4 G5:4 B5:4  C6:12 r:4"},
       {1, 48, 70, 40,  // strings
        "C4+E4+G4:16 "
        "C4+E4+G4:16 A3+C4+E4:16 F3+A3+C4:16 G3+B3+D4:16 "
        "C4+E4+G4:16 A3+C4+E4:16 D4+F4+A4:8 G3+B3+D4:8 C4+E4+G4:16"},
       {2, 32, 90, 64,  // acoustic bass
        "C3:4 G2:4 C3:4 G2:4 "
        "C3:4 G3:4 E3:4 G3:4  A2:4 E3:4 C3:4 E3:4  F2:4 C3:4 A2:4 C3:4  G2:4 D3:4 B2:4 D3:4 "
        "C3:4 G3:4 E3:4 G3:4  A2:4 E3:4 C3:4 E3:4  D3:4 A2:4 G2:4 D3:4  C3:8 G2:4 C3:4"},
       {kDrumChannel, 0, 80, 64,
        "H:4 H:4 H:4 H:4 "
        "K:4 H:4 S:4 H:4  K:4 H:4 S:4 H:4  K:4 H:4 S:4 H:4  K:4 H:4 S:2 S:2 O:4 "
        "K:4 H:4 S:4 H:4  K:4 H:4 S:4 H:4  K:4 H:4 S:4 H:4  C:8 S:4 S:4"}}};
  static const TSongScore battle{
      "Battle",
      150,
      16,
      {{0, 80, 95, 64,  // square lead
        "r:16 "
        "A5:2 A5:2 E5:2 A5:2 C6:4 B5:4  A5:2 A5:2 F5:2 A5:2 C6:4 D6:4 "
        "B5:2 B5:2 G5:2 B5:2 D6:4 E6:4  E6:6 D6:2 C6:4 B5:4"},
       {1, 48, 60, 40,  // strings
        "A3+C4+E4:16 "
        "A3+C4+E4:16 F3+A3+C4:16 G3+B3+D4:16 E3+G#3+B3:16"},
       {2, 38, 95, 64,  // synth bass
        "A2:2 A2:2 A2:2 A2:2 A2:2 A2:2 G2:2 G2:2 "
        "A2:2 A2:2 A3:2 A2:2 A2:2 A3:2 A2:2 G2:2  F2:2 F2:2 F3:2 F2:2 F2:2 F3:2 F2:2 E2:2 "
        "G2:2 G2:2 G3:2 G2:2 G2:2 G3:2 G2:2 F#2:2  E2:2 E2:2 E3:2 E2:2 E2:2 E3:2 E2:2 G#2:2"},
       {kDrumChannel, 0, 85, 64,
        "K:4 K:4 K:4 S:2 S:2 "
        "K:2 H:2 S:2 H:2 K:2 K:2 S:2 H:2  K:2 H:2 S:2 H:2 K:2 K:2 S:2 H:2 "
        "K:2 H:2 S:2 H:2 K:2 K:2 S:2 H:2  C:4 S:2 S:2 S:2 S:2 S:2 S:2"}}};
  static const TSongScore fanfare{
      "Fanfare",
      120,
      32,
      {{0, 61, 100, 64,  // brass
        "G4:2 C5:2 E5:2 G5:6 E5:2 G5:2  C6:16  E5:8 D5:8  C5:16"},
       {1, 48, 70, 40, "C4+E4+G4:16 C4+E4+G4:16  G3+B3+D4:16 C4+E4+G4:16"},
       {2, 32, 90, 64, "C3:8 G2:8 C3:16  G2:16 C3:16"},
       {kDrumChannel, 0, 80, 64, "S:2 S:2 S:2 K:6 S:2 S:2  C:16  K:8 K:8  K:16"}}};
  switch (song) {
    case sgTheme:
      return theme;
    case sgBattle:
      return battle;
    // A value without a case of its own, kSongs included, also gets the fanfare.
    case sgFanfare:
    default:
      return fanfare;
  }
}

// Gives the General MIDI percussion key. Only the first letter of a drum token reaches this, so
// drums have no chords.
uint8_t DrumKey(char letter) {
  switch (letter) {
    case 'K':
      return 36;
    case 'S':
      return 38;
    case 'H':
      return 42;
    case 'O':
      return 46;
    case 'C':
      return 49;
    default:
      throw Exception(std::string("gamekit: no drum ") + letter);
  }
}

// "C4" is middle C (key 60); "F#2", "Bb3".
uint8_t NoteKey(const std::string& name) {
  // Semitones above C. Octave numbers change at C, so A and B lie at the top of their octave, not
  // at its bottom.
  static const int kSemitones[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.empty() || name[0] < 'A' || name[0] > 'G') throw Exception("gamekit: bad note " + name);
  int key = kSemitones[name[0] - 'A'];
  size_t i = 1;
  if (i < name.size() && name[i] == '#')
    ++key, ++i;
  else if (i < name.size() && name[i] == 'b')
    --key, ++i;
  const int octave = std::stoi(name.substr(i));
  // Octave -1 starts at key 0, hence the added one: "F#2" is (2 + 1) * 12 + 6 = 42, and "Bb3" is
  // (3 + 1) * 12 + 10 = 58.
  return static_cast<uint8_t>((octave + 1) * 12 + key);
}

struct TEvent {
  uint32_t Tick;
  int Order;  // at the same tick: note-offs first, then the rest in writing order
  std::vector<uint8_t> Bytes;
};

// Writes seven bits per byte, highest group first, with the top bit set on all but the last byte:
// 384 becomes 0x83 0x00. Zero still gives one byte, and five groups are enough for 32 bits.
void PutVarLength(std::vector<uint8_t>& out, uint32_t value) {
  uint8_t groups[5];
  int n = 0;
  do {
    groups[n++] = value & 0x7F;
    value >>= 7;
  } while (value != 0);
  while (n > 1) out.push_back(static_cast<uint8_t>(groups[--n] | 0x80));
  out.push_back(groups[0]);
}

void PutBig(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A track chunk from events: sorted by time, delta-timed, ended by the end-of-track event.
std::vector<uint8_t> TrackChunk(std::vector<TEvent> events) {
  // The sort has to be stable: events with equal tick and Order keep their writing order, so the
  // program and controller settings at tick 0 stay ahead of the first note.
  std::stable_sort(events.begin(), events.end(), [](const TEvent& a, const TEvent& b) {
    return a.Tick != b.Tick ? a.Tick < b.Tick : a.Order < b.Order;
  });
  std::vector<uint8_t> body;
  uint32_t last = 0;
  for (const TEvent& e : events) {
    // Sorting keeps this difference from going below zero. The second and third notes of a chord
    // get a delta of 0.
    PutVarLength(body, e.Tick - last);
    last = e.Tick;
    body.insert(body.end(), e.Bytes.begin(), e.Bytes.end());
  }
  // The end follows the last event with delta 0, so a rest at the end of a part adds no time to
  // its track.
  body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
  std::vector<uint8_t> chunk{'M', 'T', 'r', 'k'};
  // The length counts the body alone, without the eight bytes of chunk id and length.
  PutBig(chunk, static_cast<uint32_t>(body.size()), 4);
  chunk.insert(chunk.end(), body.begin(), body.end());
  return chunk;
}

// Walks the tokens with a running tick and adds an on and an off event per key. The result is not
// in time order, since a chord's offs are written between its ons; TrackChunk sorts it.
std::vector<TEvent> PartEvents(const TPart& part, uint32_t loopTick, bool loopMarker) {
  std::vector<TEvent> events;
  const uint8_t ch = part.Channel;
  if (ch != kDrumChannel) events.push_back({0, 1, {static_cast<uint8_t>(0xC0 | ch), part.Program}});
  events.push_back({0, 1, {static_cast<uint8_t>(0xB0 | ch), 7, part.Volume}});
  events.push_back({0, 1, {static_cast<uint8_t>(0xB0 | ch), 10, part.Pan}});
  // Added before the notes, so after the stable sort the marker precedes notes that start on its
  // tick, while notes ending there are already off.
  if (loopMarker)
    events.push_back({loopTick, 1, {static_cast<uint8_t>(0xB0 | ch), kLoopController, 0}});
  std::istringstream tokens(part.Notes);
  std::string token;
  uint32_t tick = 0;
  while (tokens >> token) {
    const size_t colon = token.find(':');
    if (colon == std::string::npos) throw Exception("gamekit: note without length " + token);
    // "E5:4" gives 4 * 24 = 96 ticks, one quarter note.
    const uint32_t length =
        static_cast<uint32_t>(std::stoi(token.substr(colon + 1))) * kTicksPerStep;
    const std::string pitch = token.substr(0, colon);
    // A rest adds no events and only moves the tick on.
    if (pitch != "r") {
      std::vector<uint8_t> keys;
      if (ch == kDrumChannel) {
        keys.push_back(DrumKey(pitch[0]));
      } else {
        std::istringstream chord(pitch);
        std::string note;
        while (std::getline(chord, note, '+')) keys.push_back(NoteKey(note));
      }
      // Notes end a little early so repeated notes are heard as two.
      const uint32_t held = ch == kDrumChannel ? kTicksPerStep : length - length / 8;
      // A quarter of 96 ticks is held for 96 - 12 = 84; a drum hit is held for 24 whatever its
      // length.
      for (uint8_t key : keys) {
        events.push_back({tick, 1, {static_cast<uint8_t>(0x90 | ch), key, 96}});
        // Order 0 matters for a drum hit of length 1: its off falls on the tick of the next hit
        // and must come first, or it would cut a repeat of the same key.
        events.push_back({tick + held, 0, {static_cast<uint8_t>(0x80 | ch), key, 64}});
      }
    }
    tick += length;
  }
  return events;
}

}  // namespace

const char* SongName(TSong song) {
  return Score(song).Name;
}

// For the theme, step 16 gives 16 * 24 = tick 384, the end of its first bar.
uint32_t SongLoopTick(TSong song) {
  return static_cast<uint32_t>(Score(song).LoopStep * kTicksPerStep);
}

std::vector<uint8_t> SongFileBytes(TSong song) {
  const TSongScore& score = Score(song);
  std::vector<uint8_t> file{'M', 'T', 'h', 'd'};
  // The header data is six bytes: the three 16-bit values that follow.
  PutBig(file, 6, 4);
  PutBig(file, 1, 2);  // format 1: a tempo track, then one track per part
  // The conductor track counts too, so the theme's four parts make five tracks.
  PutBig(file, static_cast<uint32_t>(score.Parts.size() + 1), 2);
  PutBig(file, kDivision, 2);

  std::vector<TEvent> conductor;
  // The name's length is written as a single byte, which is a valid variable-length number only up
  // to 127.
  std::vector<uint8_t> name{0xFF, 0x03, static_cast<uint8_t>(std::string(score.Name).size())};
  name.insert(name.end(), score.Name, score.Name + std::string(score.Name).size());
  conductor.push_back({0, 1, name});
  // MIDI stores tempo as microseconds per quarter note in three bytes: 150 beats per minute give
  // 400000, written 06 1A 80.
  const uint32_t tempo = 60000000u / static_cast<uint32_t>(score.BeatsPerMinute);
  conductor.push_back({0,
                       1,
                       {0xFF, 0x51, 0x03, static_cast<uint8_t>(tempo >> 16),
                        static_cast<uint8_t>(tempo >> 8), static_cast<uint8_t>(tempo)}});
  // The denominator is stored as a power of two, so 2 means quarters.
  conductor.push_back({0, 1, {0xFF, 0x58, 0x04, 4, 2, 24, 8}});  // 4/4
  const std::vector<uint8_t> first = TrackChunk(conductor);
  file.insert(file.end(), first.begin(), first.end());

  for (size_t i = 0; i < score.Parts.size(); ++i) {
    // Only the first part carries the loop marker, so the file has just one.
    const std::vector<uint8_t> track =
        TrackChunk(PartEvents(score.Parts[i], SongLoopTick(song), i == 0));
    file.insert(file.end(), track.begin(), track.end());
  }
  return file;
}

void WriteMusic(const std::string& gameFolder) {
  std::filesystem::create_directories(gameFolder + "Music");
  // kSongs must stay last in the enum to serve as the count. A song added there without a case in
  // Score would take the fanfare's name and write that file again.
  for (int s = 0; s < kSongs; ++s) {
    const auto song = static_cast<TSong>(s);
    const std::vector<uint8_t> bytes = SongFileBytes(song);
    TFileStream file(gameFolder + "Music/" + SongName(song) + ".mid", TFileMode::Create);
    file.WriteBuffer(bytes.data(), bytes.size());
  }
}

}  // namespace tessel::gamekit
