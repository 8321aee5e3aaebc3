// The two programs as a user starts them: Tessel on the real backend (under a virtual X
// display) and playtest headless, each as a child process on a copy of the demo game.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/support.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPackageMessage =
    "The Vantor Forge 3 Runtime Package is not present or not registered.";
// The hash of a black 320 x 240 board: 153600 zero bytes through FNV-1a.
constexpr const char* kBlackBoardHash = "1100fdb97cd50325";

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct TResult {
  int Status = -1;
  std::string Err;
};

class Programs : public ::testing::Test {
 protected:
  Programs() {
    fs::copy(TESSEL_DEMO_FOLDER, demo_.Path(), fs::copy_options::recursive);
    // No registry of the user's: the demo carries every resource itself.
    env_ = "TESSEL_USER_STORE=" + Quote((temp_.Path() / "registry.ini").string()) +
           " SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 ";
  }

  // Runs a shell command line with the test's environment (after `envOptions` of env);
  // its standard error is kept.
  TResult Shell(const std::string& line, const std::string& envOptions = "") {
    const fs::path err = temp_.Path() / "stderr.txt";
    const std::string command = "env " + envOptions + " " + env_ + line;
    const int raw = std::system((command + " 2>" + Quote(err.string())).c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadText(err)};
  }

  TResult Playtest(const std::string& arguments) {
    return Shell(Quote(TESSEL_PLAYTEST) + " " + arguments + " >/dev/null");
  }

  std::string Write(const std::string& name, const std::string& text) {
    return temp_.Write(name, text).string();
  }

  test::TempFolder temp_;
  test::TempFolder demo_;
  std::string env_;
};

TEST_F(Programs, TesselUnderAVirtualDisplayEndsWithStatus0OnSigtermAndSigint) {
  const std::string xvfb = TESSEL_XVFB_RUN;
  if (xvfb.empty() || xvfb.ends_with("NOTFOUND")) GTEST_SKIP() << "no xvfb-run";
  for (const std::string signal : {"TERM", "INT"}) {
    SCOPED_TRACE(signal);
    const fs::path status = temp_.Path() / "status.txt";
    const fs::path err = temp_.Path() / "tessel-stderr.txt";
    // The program runs for a while in its window, then is asked to end by the signal. Job
    // control keeps SIGINT as it is for the background job (a plain shell would ignore it
    // there, as for any program started with "&").
    const std::string script = "set -m; TESSEL_GAME_FOLDER=" + Quote(demo_.Path().string()) + " " +
                               Quote(TESSEL_PROGRAM) + " Play Title Window 2>" +
                               Quote(err.string()) + " & pid=$!; sleep 3; kill -" + signal +
                               " $pid; wait $pid; echo $? >" + Quote(status.string());
    const TResult run =
        Shell(Quote(xvfb) + " -a -s '-screen 0 1024x768x24' bash -c " + Quote(script));
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(ReadText(status), "0\n");
    EXPECT_EQ(ReadText(err), "");
  }
}

TEST_F(Programs, TesselWithoutDisplayOrPackagePrintsThePackageMessageAndEndsWithStatus1) {
  test::TempFolder empty;
  // A desktop session's own runtime folder, where no display server listens.
  const fs::path runtime = temp_.Path() / "runtime";
  fs::create_directory(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  const TResult run = Shell("XDG_RUNTIME_DIR=" + Quote(runtime.string()) + " TESSEL_GAME_FOLDER=" +
                                Quote(empty.Path().string()) + " " + Quote(TESSEL_PROGRAM),
                            "-u DISPLAY -u WAYLAND_DISPLAY");
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, std::string("Vantor Forge 3: ") + kPackageMessage + "\n");
}

TEST_F(Programs, PlaytestRunsTheDemoFrameForFrameTheSameTwice) {
  const std::string a = (temp_.Path() / "a.txt").string(), b = (temp_.Path() / "b.txt").string();
  const fs::path capture = temp_.Path() / "capture";
  const std::string game = Quote(demo_.Path().string());
  const TResult first = Playtest(game + " --frames 600 --hashes " + Quote(a) + " --capture " +
                                 Quote(capture.string()) + " --capture-at 0,599");
  const TResult second = Playtest(game + " --frames 600 --seed 0 --hashes " + Quote(b));
  EXPECT_EQ(first.Status, 0) << first.Err;
  EXPECT_EQ(second.Status, 0) << second.Err;
  EXPECT_EQ(first.Err, "");
  const std::string hashes = ReadText(a);
  EXPECT_EQ(hashes, ReadText(b));
  EXPECT_EQ(std::count(hashes.begin(), hashes.end(), '\n'), 600);
  // The first board of all is the black screen of start-up.
  EXPECT_EQ(hashes.substr(0, hashes.find('\n')), std::string("0 ") + kBlackBoardHash);
  EXPECT_TRUE(fs::exists(capture / "frame-000000.png"));
  EXPECT_TRUE(fs::exists(capture / "frame-000599.png"));
}

TEST_F(Programs, PlaytestUsageAndKeyScriptErrorsEndWithStatus2) {
  const std::string game = Quote(demo_.Path().string());
  struct TCase {
    std::string Arguments;
    std::string Says;
  };
  const std::vector<TCase> cases = {
      {"", "no game folder"},
      {game + " --frames many", "--frames: \"many\" is not a number"},
      {game + " --speed 2", "unknown option --speed"},
      {game + " --capture-at 3", "--capture-at needs --capture"},
      {game + " --input " + Quote(Write("keys1.txt", "# walk\n0 down\n\n12 decision jump\n")),
       "input line 4: unknown key \"jump\""},
      {game + " --input " + Quote(Write("keys2.txt", "5 up\n5\n")),
       "input line 2: frame 5 is out of order"},
      {game + " --input " + Quote(Write("keys3.txt", "x left\n")),
       "input line 1: \"x\" is not a frame number"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Says);
    const TResult run = Playtest(c.Arguments);
    EXPECT_EQ(run.Status, 2);
    EXPECT_NE(run.Err.find("playtest: " + c.Says + "\n"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("usage: playtest GAME_FOLDER"), std::string::npos);
  }
}

TEST_F(Programs, PlaytestEndsWithStatus1OnAnError) {
  const std::string game = Quote(demo_.Path().string());
  const TResult keys = Playtest(game + " --frames 90 --input " +
                                Quote(Write("keys.txt", "0 down shift 7 point\n30 f12\n31\n")));
  EXPECT_EQ(keys.Status, 0) << keys.Err;

  const TResult battle = Playtest(game + " --words 'BattleTest HideTitle Window x 0 0 0'");
  EXPECT_EQ(battle.Status, 1);
  EXPECT_NE(battle.Err.find("playtest: message: Event script referenced a monster group that "
                            "does not exist.\n"),
            std::string::npos)
      << battle.Err;
  EXPECT_NE(battle.Err.find("playtest: error at frame 2: Event script referenced a monster group "
                            "that does not exist.\n"),
            std::string::npos)
      << battle.Err;

  test::TempFolder empty;
  const TResult package = Playtest(Quote(empty.Path().string()));
  EXPECT_EQ(package.Status, 1);
  EXPECT_EQ(package.Err, std::string("playtest: message: ") + kPackageMessage +
                             "\nplaytest: error at frame 0: " + kPackageMessage + "\n");
}

TEST_F(Programs, PlaytestEndsWithStatus1WhenTheGameStopsPresenting) {
  // F12 held from start-up keeps the game in its reset: it waits and never presents.
  const TResult run =
      Playtest(Quote(demo_.Path().string()) + " --input " + Quote(Write("held.txt", "0 f12\n")));
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.find("no frame presented in 36000 waits\n"), std::string::npos) << run.Err;
  EXPECT_EQ(run.Err.rfind("playtest: error at frame ", 0), 0u) << run.Err;
}

}  // namespace
}  // namespace tessel
