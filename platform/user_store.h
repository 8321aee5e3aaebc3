#pragma once

#include <string>

namespace tessel {

// Settings kept for the current user under a key name such as
// "Software\Quillworks\Vantor3": one small ini file for all keys, one section per key, one
// "Name=Value" line per value. The file is read afresh on every read and replaced
// atomically on every write, so several programs may share it.
class TUserStore {
 public:
  explicit TUserStore(std::string key) : key_(std::move(key)) {}

  const std::string& Key() const { return key_; }

  // The value `name` of the key, or `defaultValue` when the file, the key or the value is
  // missing.
  std::string ReadString(const std::string& name, const std::string& defaultValue) const;
  // Stores `value` as `name`, creating the file, its folder and the key when missing.
  // Raises Exception (EFOpenError, EWriteError) when it cannot be written.
  void WriteString(const std::string& name, const std::string& value) const;

 private:
  std::string key_;
};

// Environment variable naming the store's file in place of the default.
constexpr const char* UserStoreVariable = "TESSEL_USER_STORE";

// The store's file: the one set by SetUserStoreFile, else $TESSEL_USER_STORE, else
// "tessel/registry.ini" in the user's configuration folder; "" when none can be named.
std::string UserStoreFile();
// Points the store at `fileName` (tests use a temporary file); "" restores the default.
void SetUserStoreFile(const std::string& fileName);

}  // namespace tessel
