// Where the international layer finds its shipped data: the application file and the tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace oldmosa {

// A four-character resource type as a 32-bit value ('XDLC').
constexpr uint32_t IntlResType(const char* s) {
  return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
         uint32_t(uint8_t(s[3]));
}

// Source of the language, case and character-set tables ('XDLC', 'XDLN', 'uprn', 'uset', ...).
class IntlResourceSource {
public:
  virtual ~IntlResourceSource() = default;
  // Copies the whole resource into out; false when there is none.
  virtual bool GetResource(uint32_t type, int16_t id, std::vector<uint8_t>& out) = 0;
};

// Tables of a classic resource file (the class library's "ClassLibrary.rsrc"), read through the
// Resource Manager. The file is opened read-only, or shared when it is open already; the
// current resource file is restored after every call.
class IntlResourceFile : public IntlResourceSource {
public:
  explicit IntlResourceFile(const std::string& path);
  ~IntlResourceFile() override;
  IntlResourceFile(const IntlResourceFile&) = delete;
  IntlResourceFile& operator=(const IntlResourceFile&) = delete;
  bool IsOpen() const { return fRefNum != -1; }
  bool GetResource(uint32_t type, int16_t id, std::vector<uint8_t>& out) override;

private:
  int16_t fRefNum = -1;
  bool fOwned = false;  // opened here, closed by the destructor
};

// Process-wide settings of the layer, set by the start-up code (or tests) before IntlInit.
struct IntlEnvironment {
  // POSIX path of the application's executable (".../zkapp.app/Contents/MacOS/zkapp");
  // converter files are searched in the folders beside its parent folder.
  std::string applicationFile;
  // The table source; not owned. Null: no tables.
  IntlResourceSource* resources = nullptr;
  // The user's language preference list ("AppleLanguages"), first element first.
  std::vector<std::string> appleLanguages;
  // The Dock's locale preference ("loc"), empty when absent.
  std::string dockLocale;
};

IntlEnvironment& GetIntlEnvironment();

// Reads a resource through the environment's source; false when none.
bool GetIntlResource(uint32_t type, int16_t id, std::vector<uint8_t>& out);

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out);

}  // namespace oldmosa
