/*
 * Feeds hand-built MIDI bytes to the song reader and checks what comes back: event order, absolute
 * ticks, packed messages, the loop point, tempo and division. Test bodies are hex strings that
 * test::Smf wraps in a header and track chunks, and Read hands the result to ReadMidiSong from
 * memory. Damaged input has to end in EInvalidMidiFile, while only the last test goes through
 * LoadMidiSong and a path.
 */
#include "media/sound/midi_file.h"

#include <gtest/gtest.h>

#include "tests/media/midi_test_tools.h"
#include "tests/support/support.h"

namespace tessel {
namespace {

TMidiSong Read(const std::vector<uint8_t>& bytes) {
  return ReadMidiSong(bytes.data(), bytes.size());
}

TEST(MidiFile, RunningStatusSurvivesMetaAndExclusiveEvents) {
  // The fourth event, "10 3E 50", has no status byte and must reuse the 90 from before the meta
  // and exclusive events. Its tick is 0 + 0 + 5 + 16 = 21.
  const auto song = Read(test::Smf(
      480, {"00 90 3C 64  00 FF 01 02 41 42  05 F0 02 01 F7  10 3E 50  00 C0 05  01 06"}));
  ASSERT_EQ(song.Events.size(), 6u);
  // Short messages hold the status in the low byte and the data bytes above it, so 90 3C 64 reads
  // as 0x643C90.
  EXPECT_EQ(song.Events[0].ShortMessage, 0x643C90u);
  EXPECT_EQ(song.Events[1].Kind, TMidiEventKind::Meta);
  // Meta data keeps FF and the type but drops the length byte: FF 01 02 41 42 is stored as FF 01
  // 41 42.
  EXPECT_EQ(std::vector<uint8_t>(song.DataOf(song.Events[1]), song.DataOf(song.Events[1]) + 4),
            test::Hex("FF 01 41 42"));
  EXPECT_EQ(song.Events[2].Kind, TMidiEventKind::Exclusive);
  // Index 0 is taken by GeneralMidiOn, which the file does not contain, so a file's own exclusives
  // start at 1.
  EXPECT_EQ(song.Events[2].LongIndex, 1);
  EXPECT_EQ(song.LongMessages[0], GeneralMidiOn);
  EXPECT_EQ(song.LongMessages[1], test::Hex("F0 01 F7"));
  EXPECT_EQ(song.Events[3].ShortMessage, 0x503E90u);  // still note-on status
  EXPECT_EQ(song.Events[3].Tick, 21u);
  EXPECT_EQ(song.Events[4].ShortMessage, 0x05C0u);  // program change: one data byte
  EXPECT_EQ(song.Events[5].ShortMessage, 0x06C0u);
  EXPECT_EQ(song.EndTick, 22u);
}

TEST(MidiFile, TracksMergeByTickWithTiesToTheLowerTrack) {
  // Absolute ticks are 10 and 20 in the first track, and 0, 10 and 20 in the second. The first
  // data byte names each event, so the ties at 10 and 20 show as 1 before 4 and 2 before 5.
  const auto song =
      Read(test::Smf(96, {"0A 90 01 01  0A 90 02 02", "00 90 03 03  0A 90 04 04  0A 90 05 05"}));
  std::vector<uint32_t> order;
  for (const auto& e : song.Events) order.push_back(e.Data1());
  EXPECT_EQ(order, (std::vector<uint32_t>{3, 1, 4, 2, 5}));
}

TEST(MidiFile, LoopMarkerLoopsToTheFirstEventOfItsTick) {
  // Two events at 960 come before the marker (one from each track).
  const auto song = Read(
      test::Smf(480, {"00 90 3C 64  87 40 80 3C 00  60 90 3C 64", "87 40 C1 01  00 B0 6F 00"}));
  // The delta 87 40 is 7 * 128 + 64 = 960. The marker itself is event 3, but the loop index goes
  // back to event 1, the first at that tick.
  EXPECT_EQ(song.LoopTick, 960u);
  EXPECT_EQ(song.LoopIndex, 1u);
  EXPECT_EQ(song.Events[3].Data1(), 0x6F);
  EXPECT_EQ(song.Events[3].Tick, 960u);
  EXPECT_EQ(song.EndTick, 1056u);
}

TEST(MidiFile, TempoEventsAndDivisions) {
  const auto tempo = Read(test::Smf(0, {"00 FF 51 03 07 A1 20  00 FF 51 03 00 00 00"}));
  EXPECT_EQ(tempo.Division, DefaultMidiDivision);
  EXPECT_EQ(tempo.Events[0].Kind, TMidiEventKind::Tempo);
  EXPECT_EQ(tempo.Events[0].Tempo, 500000u);
  EXPECT_EQ(tempo.Events[1].Kind, TMidiEventKind::Tempo);  // a tempo of 0 is kept; the player copes
  EXPECT_EQ(tempo.Events[1].Tempo, 0u);
  // A raw value with the top bit set holds a negative frame rate and ticks per frame. 0xE728 is 25
  // * 40 = 1000 ticks a second, or 500 per half-second beat; 0xE701 gives 25 / 2 = 12, and 0x8000
  // is raised from 0 to 1.
  const struct {
    uint32_t raw;
    int32_t division;
  } cases[] = {{480, 480},     {1, 1},       {0, 96},    {0xE728, 500},
               {0xE250, 1200}, {0xE701, 12}, {0x8000, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(Read(test::Smf(c.raw, {"00 90 3C 64"})).Division, c.division) << c.raw;
}

TEST(MidiFile, DamagedFilesAreInvalid) {
  const std::vector<uint8_t> good = test::Smf(96, {"00 90 3C 64"});
  // Returns a copy of the good file with one byte changed. Offset 7 ends the header length, 11
  // ends the track count and 17 is the last letter of the track id.
  auto header = [&](size_t at, uint8_t value) {
    auto bytes = good;
    bytes[at] = value;
    return bytes;
  };
  auto concat = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  std::vector<uint8_t> tooMany;
  tooMany = test::Hex("00 90 3C 64");
  // Adds MaxMidiEvents running-status notes to the one already there, which is one event over the
  // limit.
  for (size_t i = 0; i < MaxMidiEvents; ++i) tooMany.insert(tooMany.end(), {0x00, 0x3C, 0x64});
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 12)},
      {"header id", header(0, 'X')},
      {"header length 7", header(7, 7)},
      {"track id", header(17, 'X')},
      {"more tracks than bytes", header(11, 2)},
      {"data byte without status", test::Smf(96, {"00 3C 64"})},
      {"tempo of length 4", test::Smf(96, {"00 FF 51 04 07 A1 20 00"})},
      {"event cut by the track end", test::Smf(96, {"00 90 3C"})},
      {"delta cut by the track end", test::Smf(96, {"00 90 3C 64 81"})},
      {"meta longer than its track", test::Smf(96, {"00 FF 01 7F 41"})},
      {"exclusive longer than its track", test::Smf(96, {"00 F0 8F FF FF 7F 01"})},
      {"track longer than the file",
       concat(test::Smf(96, {}, 1), test::Track(test::Hex("00 90 3C 64"), 0x7FFFFFFF))},
      {"no events", test::Smf(96, {""})},
      {"no tracks", test::Smf(96, {})},
      {"too many events", concat(test::Smf(96, {}, 1), test::Track(tooMany))},
  };
  for (const auto& c : cases) {
    try {
      Read(c.bytes);
      ADD_FAILURE() << c.what;
    } catch (const EInvalidMidiFile& e) {
      EXPECT_STREQ(e.what(), "Invalid MIDI File") << c.what;
    }
  }
}

TEST(MidiFile, ExactlyTheEventLimitIsRead) {
  std::vector<uint8_t> body = test::Hex("00 90 3C 64");
  // Starts at 1 because the body already holds one event, so the total is exactly MaxMidiEvents.
  for (size_t i = 1; i < MaxMidiEvents; ++i) body.insert(body.end(), {0x00, 0x3C, 0x64});
  auto bytes = test::Smf(96, {}, 1);
  const auto track = test::Track(body);
  bytes.insert(bytes.end(), track.begin(), track.end());
  EXPECT_EQ(Read(bytes).Events.size(), MaxMidiEvents);
}

TEST(MidiFile, MissingFileIsAnOpenErrorNotAnInvalidFile) {
  EXPECT_THROW(LoadMidiSong("/nonexistent/song.mid"), EFOpenError);
}

}  // namespace
}  // namespace tessel
