/*
 * Works out which ini file holds the user's settings, then reads or writes one value in it through
 * a TIniFile made for that call. The mutex guards just the path override, not the file itself.
 */
#include "platform/user_store.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "platform/exception.h"
#include "platform/ini_file.h"
#include "platform/paths.h"

namespace tessel {

namespace {

std::mutex gStoreMutex;
std::string gStoreFile;

}  // namespace

std::string UserStoreFile() {
  {
    std::lock_guard lock(gStoreMutex);
    if (!gStoreFile.empty()) return gStoreFile;
  }
  // A variable that is set but empty counts as unset.
  if (const char* named = std::getenv(UserStoreVariable); named && *named) return named;
  const std::string config = ConfigFolder();
  // No separator is added, so this relies on ConfigFolder ending with one.
  return config.empty() ? std::string() : config + "tessel/registry.ini";
}

void SetUserStoreFile(const std::string& fileName) {
  std::lock_guard lock(gStoreMutex);
  gStoreFile = fileName;
}

std::string TUserStore::ReadString(const std::string& name, const std::string& defaultValue) const {
  const std::string file = UserStoreFile();
  if (file.empty()) return defaultValue;
  return TIniFile(file).ReadString(key_, name, defaultValue);
}

void TUserStore::WriteString(const std::string& name, const std::string& value) const {
  const std::string file = UserStoreFile();
  // Reading falls back to the default without a file, but a write must not be lost silently.
  if (file.empty()) throw EFOpenError("No folder for the user settings");
  const std::filesystem::path folder = std::filesystem::path(file).parent_path();
  std::error_code ec;
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  // The error code is tested because create_directories also returns false when the folder already
  // exists.
  if (ec) throw EFOpenError("Cannot create " + folder.string() + ": " + ec.message());
  TIniFile ini(file);
  ini.WriteString(key_, name, value);
  ini.UpdateFile();
}

}  // namespace tessel
