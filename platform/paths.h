#pragma once

#include <string>

namespace tessel {

// Folders are kept as strings that end in the platform separator.
constexpr char PathDelimiter = '/';

// Shell folder numbers the engine asks for.
constexpr int CSIDL_DESKTOP = 0;
constexpr int CSIDL_PERSONAL = 5;  // the user's documents

// `path` with PathDelimiter added when it does not already end in one ("" stays "").
std::string IncludeTrailingDelimiter(const std::string& path);

// Remembers how the program was started (argv[0]). When that names a symbolic link, the
// link is the program file: a game folder may carry a link to a shared build, and the
// game folder is where the link lies. Otherwise the program file is the running binary.
void SetProgramPath(const std::string& argv0);
// Absolute path of the program file.
std::string ProgramFile();
// Folder of the program file, with a trailing delimiter.
std::string ProgramFolder();

// Environment variable naming the game folder in place of the program's folder.
constexpr const char* GameFolderVariable = "TESSEL_GAME_FOLDER";
// The game folder as start-up finds it: $TESSEL_GAME_FOLDER when set and not empty (made
// absolute), else ProgramFolder(); with a trailing delimiter.
std::string DefaultGameFolder();

// $TMPDIR when set and not empty, else "/tmp"; with a trailing delimiter.
std::string TempFolder();

// The user's home folder ($HOME, else the password database), with a trailing delimiter;
// "" when unknown.
std::string HomeFolder();
// The per-user configuration folder ($XDG_CONFIG_HOME when absolute, else ~/.config), with
// a trailing delimiter; "" when the home folder is unknown.
std::string ConfigFolder();

// The folder of shell folder number `csidl`, with a trailing delimiter, from the user's
// XDG folder settings (user-dirs.dirs in ConfigFolder(), then the environment): documents
// is XDG_DOCUMENTS_DIR, the desktop XDG_DESKTOP_DIR with ~/Desktop by default. Raises
// Exception for another number, a folder that is not set up or one that does not exist.
std::string SpecialFolder(int csidl);

}  // namespace tessel
