// The keys of a package's Info.plist: the top dictionary's keys with their string, integer or
// boolean values (other values are kept as absent).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace mosa {

class VInfoPlist {
public:
  // False when the file is missing, too large or not a property list with a dictionary.
  bool Load(const std::string& path);
  // The same from the file's bytes.
  bool LoadFromText(const std::string& bytes);

  bool Has(const std::string& key) const { return fValues.count(key) != 0; }
  // The text of a string (or the digits of an integer); absent when the key is missing.
  std::optional<std::string> GetString(const std::string& key) const;
  // <true/>, <false/>, or a string "YES"/"NO"/"true"/"false"/"1"/"0"; absent otherwise.
  std::optional<bool> GetBool(const std::string& key) const;
  // An integer, or a string holding only a decimal integer; absent otherwise.
  std::optional<int32_t> GetInteger(const std::string& key) const;

private:
  struct Value {
    enum Kind { kString, kInteger, kBool } kind;
    std::string text;
    bool flag = false;
  };
  std::map<std::string, Value> fValues;
};

}  // namespace mosa
