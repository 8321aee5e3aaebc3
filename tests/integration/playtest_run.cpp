/*
 * Runs the playtest and kivdump programs through the shell and turns the files they leave into
 * values a test can compare. A press list goes through TapScript into the setup's Keys;
 * RunPlaytest writes it to the scratch folder, waits for the child and reads its hashes and error
 * output back. The saves left in the game folder go through Kivdump to JSON text, and
 * DumpDifferences compares two such texts. A failed playtest shows in Status, whereas a failed
 * kivdump throws.
 */
#include "tests/integration/playtest_run.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "media/image/png.h"

namespace tessel::test {

namespace fs = std::filesystem;

// Within single quotes the shell treats only the quote itself as special, so each one closes the
// text, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string ReadFileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

namespace {

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// No registry of the user's (the games carry every resource themselves), no sound device,
// and no leak report from the child's sanitizer over its closing.
std::string TestEnvironment(const TempFolder& scratch) {
  // The registry file lies in the scratch folder itself, not in a run's own folder, so runs that
  // share a scratch folder also share it.
  return "env TESSEL_USER_STORE=" + ShellQuote((scratch.Path() / "registry.ini").string()) +
         " SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 ";
}

void Differences(const nlohmann::ordered_json& a, const nlohmann::ordered_json& b,
                 const std::string& path, std::vector<std::string>& out) {
  // The parser gives 1 and 1.0 different types, so such a pair counts as a difference here
  // although the numbers are equal.
  if (a.type() != b.type()) {
    out.push_back(path);
  } else if (a.is_object()) {
    for (const auto& item : a.items()) {
      const std::string member = path.empty() ? item.key() : path + "." + item.key();
      if (b.contains(item.key()))
        Differences(item.value(), b.at(item.key()), member, out);
      else
        out.push_back(member);
    }
    // Members that only `b` has are listed after everything found while walking `a`.
    for (const auto& item : b.items())
      if (!a.contains(item.key()))
        out.push_back(path.empty() ? item.key() : path + "." + item.key());
  } else if (a.is_array() && a.size() == b.size()) {
    // Only arrays of equal length are walked; others fall through to the last branch and give a
    // single path for the whole array.
    for (size_t i = 0; i < a.size(); ++i)
      Differences(a[i], b[i], path + "[" + std::to_string(i) + "]", out);
  } else if (a != b) {
    out.push_back(path);
  }
}

// std::system returns a wait status, not an exit code, and -1 when no child could be made, so that
// is ruled out before the macros decode it.
int ExitStatus(int raw) {
  return raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

}  // namespace

fs::path TPlaytestRun::Capture(int64_t frame) const {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(frame));
  return CaptureDir / name;
}

std::string TapScript(const std::string& presses) {
  std::istringstream lines(presses);
  std::string script;
  // The frame at which the last press was let go; -1 lets the first press start at frame 0.
  int64_t free = -1;
  for (std::string line; std::getline(lines, line);) {
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string when, keys;
    if (!(words >> when)) continue;
    for (std::string key; words >> key;) keys += " " + key;
    const size_t dash = when.find('-');
    int64_t from = 0, to = 0;
    try {
      from = std::stoll(when.substr(0, dash));
      // "180 decision" runs from 180 to 182, "240-244 up" from 240 to 244.
      to = dash == std::string::npos ? from + kTapFrames : std::stoll(when.substr(dash + 1));
    } catch (const std::exception&) {
      throw std::invalid_argument("tap script: \"" + line + "\" has no frame");
    }
    // A press must start after the last release, not on it, or the script would hold two lines for
    // one frame.
    if (keys.empty() || from <= free || to <= from)
      throw std::invalid_argument("tap script: \"" + line + "\" overlaps or is empty");
    // Each press becomes two lines, the keys at its first frame and a bare frame number that lets
    // them go: "180 decision", then "182".
    script += std::to_string(from) + keys + "\n" + std::to_string(to) + "\n";
    free = to;
  }
  return script;
}

TPlaytestRun RunPlaytest(const fs::path& game, const TPlaytestSetup& setup,
                         const TempFolder& scratch, const std::string& name) {
  const fs::path folder = scratch.Path() / name;
  // Clears what an earlier run of the same name left, so its hashes or captures cannot pass for
  // this run's.
  fs::remove_all(folder);
  fs::create_directories(folder);
  TPlaytestRun run;
  run.CaptureDir = folder / "capture";
  const fs::path hashes = folder / "hashes.txt";
  const fs::path err = folder / "stderr.txt";

  std::string command = TestEnvironment(scratch) + ShellQuote(TESSEL_PLAYTEST) + " " +
                        ShellQuote(game.string()) + " --frames " + std::to_string(setup.Frames) +
                        " --seed " + std::to_string(setup.Seed) + " --hashes " +
                        ShellQuote(hashes.string());
  if (!setup.Words.empty()) command += " --words " + ShellQuote(setup.Words);
  if (!setup.Keys.empty()) {
    const fs::path keys = folder / "keys.txt";
    WriteText(keys, setup.Keys);
    command += " --input " + ShellQuote(keys.string());
  }
  if (!setup.CaptureAt.empty()) {
    std::string frames;
    for (int64_t frame : setup.CaptureAt) {
      if (!frames.empty()) frames += ',';
      frames += std::to_string(frame);
    }
    command += " --capture " + ShellQuote(run.CaptureDir.string()) + " --capture-at " + frames;
  }
  // The call blocks until the child has ended, so the error and hash files are complete when they
  // are read below.
  run.Status =
      ExitStatus(std::system((command + " >/dev/null 2>" + ShellQuote(err.string())).c_str()));
  run.Err = ReadFileText(err);
  // A run that wrote no hash file reads as empty text and leaves Hashes empty.
  std::istringstream lines(ReadFileText(hashes));
  for (std::string line; std::getline(lines, line);) run.Hashes.push_back(line);
  return run;
}

std::string Kivdump(const fs::path& file, const TempFolder& scratch) {
  // Each call overwrites the same two files, which is why the text is returned and not a path.
  const fs::path out = scratch.Path() / "kivdump.json";
  const fs::path err = scratch.Path() / "kivdump.err";
  const std::string command = ShellQuote(TESSEL_KIVDUMP) + " " + ShellQuote(file.string()) + " >" +
                              ShellQuote(out.string()) + " 2>" + ShellQuote(err.string());
  const int status = ExitStatus(std::system(command.c_str()));
  if (status != 0)
    throw std::runtime_error("kivdump " + file.string() + " ended with status " +
                             std::to_string(status) + ": " + ReadFileText(err));
  return ReadFileText(out);
}

std::vector<std::string> DumpDifferences(const std::string& a, const std::string& b) {
  std::vector<std::string> out;
  // ordered_json keeps members in the order of the text, which gives the paths their document
  // order; the empty start path keeps a leading dot off the top names.
  Differences(nlohmann::ordered_json::parse(a), nlohmann::ordered_json::parse(b), "", out);
  return out;
}

TCapturedFrame ReadCapture(const fs::path& png) {
  TBitmap picture;
  LoadPngFile(picture, png.string());
  const TBitmap rgb = picture.ConvertedTo(TPixelFormat::Bits24);
  TCapturedFrame frame;
  frame.Width = rgb.Width();
  frame.Height = rgb.Height();
  frame.Pixels.reserve(static_cast<size_t>(frame.Width) * static_cast<size_t>(frame.Height));
  // The captures widen RGB565 by repeating the high bits, so the top bits give it back.
  for (int32_t y = 0; y < frame.Height; ++y) {
    // Three bytes a pixel, blue first, so p[2] supplies the top five bits: bytes 0, 0, 255 give 31
    // << 11 = 63488. The pointer is fetched anew for each row, so nothing relies on rows lying end
    // to end.
    const uint8_t* p = rgb.ScanLine(y);
    for (int32_t x = 0; x < frame.Width; ++x, p += 3)
      frame.Pixels.push_back(
          static_cast<uint16_t>((p[2] >> 3) << 11 | (p[1] >> 2) << 5 | p[0] >> 3));
  }
  return frame;
}

}  // namespace tessel::test
