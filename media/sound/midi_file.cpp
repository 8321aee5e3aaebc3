#include "media/sound/midi_file.h"

#include <algorithm>
#include <queue>

#include "platform/stream.h"

namespace tessel {

const char* const SInvalidMidiFile = "Invalid MIDI File";
const std::vector<uint8_t> GeneralMidiOn = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};

namespace {

constexpr size_t kChunkHeader = 8;
constexpr uint32_t kHeaderLength = 6;
constexpr uint8_t kMeta = 0xFF;
constexpr uint8_t kMetaTempo = 0x51;
constexpr uint8_t kExclusive = 0xF0;
constexpr uint8_t kLoopController = 111;
constexpr uint32_t kSmpteFlag = 0x8000;

uint32_t Be32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}
uint32_t Be16(const uint8_t* p) {
  return static_cast<uint32_t>((p[0] << 8) | p[1]);
}

[[noreturn]] void Invalid() {
  throw EInvalidMidiFile();
}

// A track being read: its bytes in the file, what is left of them, its running status and
// the tick of its next event.
struct TTrack {
  const uint8_t* At = nullptr;
  size_t Remaining = 0;
  uint8_t RunningStatus = 0;
  uint64_t NextTick = 0;  // wide, so that ticks never wrap (they saturate when stored)

  uint8_t Byte() {
    if (Remaining == 0) Invalid();
    --Remaining;
    return *At++;
  }
  // A variable-length quantity; its length is bounded by the track's bytes.
  uint32_t Quantity() {
    uint32_t value = 0;
    for (;;) {
      const uint8_t b = Byte();
      value = (value << 7) | (b & 0x7F);
      if (!(b & 0x80)) return value;
    }
  }
};

// Converts the header's division to ticks per quarter note at the default tempo.
int32_t DivisionOf(uint32_t raw) {
  if (raw & kSmpteFlag) {
    // Time code: minus frames per second in the high byte, ticks per frame in the low one.
    const int frames = -static_cast<int8_t>(raw >> 8);
    const int ticksPerSecond = std::max(frames, 1) * static_cast<int>(raw & 0xFF);
    // At 500000 microseconds per quarter note a quarter is half a second.
    return std::max(ticksPerSecond / 2, 1);
  }
  return raw == 0 ? DefaultMidiDivision : static_cast<int32_t>(raw);
}

void ReadEvent(TTrack& t, TMidiSong& song) {
  TMidiEvent e;
  e.Tick = static_cast<uint32_t>(std::min<uint64_t>(t.NextTick, UINT32_MAX));
  const uint8_t b = t.Byte();
  if (b < 0xF0) {
    uint8_t status, data1;
    if (b < 0x80) {
      if (t.RunningStatus == 0) Invalid();
      status = t.RunningStatus;
      data1 = b;
    } else {
      status = b;
      t.RunningStatus = b;
      data1 = t.Byte();
    }
    uint8_t data2 = 0;
    if (status < 0xC0 || status >= 0xE0) data2 = t.Byte();
    e.ShortMessage = status | (data1 << 8) | (data2 << 16);
  } else {
    uint8_t type = 0;
    if (b == kMeta) type = t.Byte();
    const uint32_t length = t.Quantity();
    if (length > t.Remaining) Invalid();
    if (b == kMeta && type == kMetaTempo && length != 3) Invalid();
    e.DataOffset = static_cast<uint32_t>(song.Data.size());
    song.Data.push_back(b);
    if (b == kMeta) song.Data.push_back(type);
    song.Data.insert(song.Data.end(), t.At, t.At + length);
    t.At += length;
    t.Remaining -= length;
    e.DataLength = static_cast<uint32_t>(song.Data.size()) - e.DataOffset;
    if (b == kMeta) {
      e.Kind = type == kMetaTempo ? TMidiEventKind::Tempo : TMidiEventKind::Meta;
      if (type == kMetaTempo) e.Tempo = Be32(song.Data.data() + e.DataOffset + 1) & 0xFFFFFF;
    } else if (b == kExclusive) {
      e.Kind = TMidiEventKind::Exclusive;
      e.LongIndex = static_cast<int32_t>(song.LongMessages.size());
      song.LongMessages.emplace_back(song.Data.begin() + e.DataOffset, song.Data.end());
    } else {
      e.Kind = TMidiEventKind::Other;
    }
  }
  if (t.Remaining > 0) t.NextTick += t.Quantity();
  song.Events.push_back(e);
}

}  // namespace

EInvalidMidiFile::EInvalidMidiFile() : Exception(SInvalidMidiFile) {}

TMidiSong ReadMidiSong(const uint8_t* bytes, size_t size) {
  TMidiSong song;
  if (size < kChunkHeader + kHeaderLength || std::string(bytes, bytes + 4) != "MThd" ||
      Be32(bytes + 4) != kHeaderLength)
    Invalid();
  const uint32_t trackCount = Be16(bytes + 10);
  song.Division = DivisionOf(Be16(bytes + 12));
  size_t at = kChunkHeader + kHeaderLength;
  // Every track needs its chunk header, so the count is bounded by the bytes left.
  if (static_cast<size_t>(trackCount) * kChunkHeader > size - at) Invalid();

  std::vector<TTrack> tracks(trackCount);
  for (TTrack& t : tracks) {
    if (size - at < kChunkHeader || std::string(bytes + at, bytes + at + 4) != "MTrk") Invalid();
    const uint32_t length = Be32(bytes + at + 4);
    at += kChunkHeader;
    if (length > size - at) Invalid();
    t.At = bytes + at;
    t.Remaining = length;
    at += length;
    if (t.Remaining > 0) t.NextTick = t.Quantity();
  }

  song.LongMessages.push_back(GeneralMidiOn);
  // Merge: the track with the smallest next tick goes first, ties to the lower track.
  using TKey = std::pair<uint64_t, uint32_t>;  // next tick, track
  std::priority_queue<TKey, std::vector<TKey>, std::greater<TKey>> ready;
  for (uint32_t i = 0; i < trackCount; ++i)
    if (tracks[i].Remaining > 0) ready.emplace(tracks[i].NextTick, i);
  size_t firstOfTick = 0;
  while (!ready.empty()) {
    const uint32_t i = ready.top().second;
    ready.pop();
    if (song.Events.size() >= MaxMidiEvents) Invalid();
    ReadEvent(tracks[i], song);
    const TMidiEvent& e = song.Events.back();
    // Merged ticks never decrease, so the first event of a tick is where its run began.
    if (song.Events.size() == 1 || song.Events[song.Events.size() - 2].Tick != e.Tick)
      firstOfTick = song.Events.size() - 1;
    if (e.Kind == TMidiEventKind::Channel && (e.Status() & 0xF0) == 0xB0 &&
        e.Data1() == kLoopController) {
      song.LoopTick = e.Tick;
      song.LoopIndex = static_cast<uint32_t>(firstOfTick);
    }
    if (tracks[i].Remaining > 0) ready.emplace(tracks[i].NextTick, i);
  }
  if (song.Events.empty()) Invalid();
  song.EndTick = song.Events.back().Tick;
  return song;
}

TMidiSong LoadMidiSong(const std::string& path) {
  TMemoryStream file;
  file.LoadFromFile(path);
  return ReadMidiSong(file.Data(), file.Bytes().size());
}

}  // namespace tessel
