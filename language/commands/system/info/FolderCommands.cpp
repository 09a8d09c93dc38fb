// Folders of the system by kind and the application package's path.
#include <unistd.h>

#include <climits>
#include <string>

#include "language/commands/system/files/DocumentCommands.h"
#include "platform/mac/files/ColonPath.h"
#include "platform/mac/files/FileManager.h"

namespace {

struct SystemFolderKind {
  OSType type;
  SInt16 domain;
  bool create;
};

constexpr OSType Code4(const char (&s)[5]) {
  return (OSType(uint8_t(s[0])) << 24) | (OSType(uint8_t(s[1])) << 16) | (OSType(uint8_t(s[2])) << 8) | uint8_t(s[3]);
}

// Kinds 0 to 17; a zero type has no folder.
const SystemFolderKind kSystemFolderKinds[18] = {
    {Code4("macs"), kLocalDomain, false},       {Code4("font"), kLocalDomain, false},
    {Code4("asup"), kLocalDomain, true},        {Code4("asup"), kUserDomain, true},
    {Code4("strt"), kLocalDomain, true},        {Code4("strt"), kUserDomain, true},
    {Code4("shdf"), kLocalDomain, true},        {Code4("shdf"), kUserDomain, true},
    {Code4("amnu"), kLocalDomain, false},       {Code4("amnu"), kLocalDomain, false},
    {Code4("extn"), kLocalDomain, false},       {Code4("ctrl"), kLocalDomain, false},
    {0, 0, false},                              {0, 0, false},
    {0, 0, false},                              {Code4("desk"), kOnAppropriateDisk, false},
    {Code4("apps"), kOnAppropriateDisk, false}, {Code4("docs"), kOnAppropriateDisk, false},
};

mosa::VString TextOfUTF8(const std::string& utf8) {
  mosa::VString text;
  text.FromUTF8(utf8);
  return text;
}

void SystemFolder(CommandCallBlock& call, int32_t) {
  int32_t kind = 0;
  if (call.count >= 1) kind = call.GetLongParameter(1);
  std::string colon;
  if (kind >= 0 && kind < 18 && kSystemFolderKinds[kind].type != 0) {
    const SystemFolderKind& k = kSystemFolderKinds[kind];
    FSRef ref;
    if (FSFindFolder(k.domain, k.type, k.create, &ref) != noErr || MacRefToColonPath(&ref, &colon) != noErr)
      colon.clear();
    if (!colon.empty() && colon.back() != ':') colon += ':';
  }
  call.SetTextResult(TextOfUTF8(colon));
}

void ApplicationPath(CommandCallBlock& call, int32_t) {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  std::string colon;
  if (n > 0) {
    std::string path(buffer, size_t(n));
    // The executable's folder, then two levels above it.
    for (int i = 0; i < 3; ++i) {
      const size_t slash = path.rfind('/');
      path.resize(slash == std::string::npos ? 0 : slash);
    }
    if (path.empty() || MacPOSIXToColonPath(path, false, &colon) != noErr) colon.clear();
  }
  call.SetTextResult(TextOfUTF8(colon));
}

}  // namespace

const DocumentCommandEntry* FolderCommandTable() {
  static const DocumentCommandEntry table[] = {{487, &SystemFolder}, {491, &ApplicationPath}, {0, nullptr}};
  return table;
}
