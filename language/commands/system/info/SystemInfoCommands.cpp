// The machine, the application and the database parameters, as methods ask for them.
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "language/commands/data/conversions/DataCommands.h"
#include "language/commands/system/SystemCommands.h"
#include "language/commands/system/files/DocumentCommands.h"
#include "language/commands/system/files/FileHelpers.h"
#include "language/runtime/DocumentParameters.h"
#include "platform/mac/files/ColonPath.h"

namespace {

ISystemCommandServices gDefaultSystemServices;
ISystemCommandServices* gSystemServices = &gDefaultSystemServices;

constexpr int32_t kGestaltUndefSelector = -5551;

mosa::VString TextOf(const std::string& utf8) {
  mosa::VString text;
  text.FromUTF8(utf8);
  return text;
}

std::string Hex(uint32_t value, int digits) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*X", digits, value);
  return buffer;
}

void HostName(CommandCallBlock& call, int32_t) {
  char buffer[256] = {};
  if (::gethostname(buffer, sizeof buffer - 1) != 0) buffer[0] = 0;
  call.SetTextResult(TextOf(buffer));
}

void CurrentSystemUser(CommandCallBlock& call, int32_t) {
  std::string name;
  if (const passwd* entry = ::getpwuid(::geteuid())) name = entry->pw_name;
  call.SetTextResult(TextOf(name));
}

void TemporaryFolder(CommandCallBlock& call, int32_t) {
  const char* tmp = std::getenv("TMPDIR");
  std::string posix = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp", colon;
  if (MacPOSIXToColonPath(posix, true, &colon) != noErr) colon.clear();
  call.SetTextResult(TextOf(colon));
}

// The selectors this system answers; the rest are unknown.
bool GestaltAnswer(uint32_t selector, int32_t& response) {
  switch (selector) {
    case 0x73797376:  // 'sysv'
      response = 0x1049;
      return true;
    case 0x73797331:  // 'sys1'
      response = 10;
      return true;
    case 0x73797332:  // 'sys2'
      response = 4;
      return true;
    case 0x73797333:  // 'sys3'
      response = 9;
      return true;
    case 0x73797361:  // 'sysa': x86
      response = 10;
      return true;
    case 0x72616d20:  // 'ram ': physical memory in bytes, cut to 31 bits
    case 0x6c72616d: {  // 'lram'
      const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
      const double bytes = double(pages) * double(pageSize);
      response = bytes > 2147483647.0 ? 2147483647 : int32_t(bytes);
      return true;
    }
    default:
      return false;
  }
}

void SystemAttribute(CommandCallBlock& call, int32_t) {
  mosa::VString selector;
  call.GetTextParameter(1, selector);
  if (selector.GetLength() < 4) {
    call.SetLongResult(-1);
    return;
  }
  const uint32_t code = FourCharCodeOf(selector);
  // 'sync' first updates the resources folder from the server: client folders are not built yet.
  int32_t response = 0;
  const bool known = GestaltAnswer(code, response);
  if (known) call.SetLongParameter(2, response);
  call.SetLongResult(known ? 0 : kGestaltUndefSelector);
}

void ApplicationVersion(CommandCallBlock& call, int32_t) {
  const uint32_t version = gSystemServices->GetVersion();
  bool longForm = false;
  if (call.count == 1 && IsStarParameter(call, 1)) {
    longForm = true;
  } else if (call.count == 1) {
    call.SetLongParameter(1, gSystemServices->GetBuildNumber());
  } else if (call.count == 2) {
    call.SetLongParameter(1, gSystemServices->GetBuildNumber());
    longForm = true;
  }
  call.SetTextResult(TextOf(longForm ? Hex(version, 8) : Hex(version & 0xFFFF, 4)));
}

void ApplicationType(CommandCallBlock& call, int32_t) { call.SetLongResult(GetApplicationType()); }

bool IsTextSelector(int32_t selector) {
  return selector == 36 || selector == 55 || selector == 64 || selector == 80 || selector == 666;
}

void DatabaseParameterCommand(CommandCallBlock& call, int32_t) {
  const bool set = call.number == 642;
  // The table is given only as a table reference; numbers start at the selector.
  int32_t n = 1;
  int16_t table = 1;
  if (call.count >= 1 && !call.IsNumericParameter(1) && call.count >= (set ? 3 : 2)) ++n;
  const int32_t selector = call.GetLongParameter(n);
  int32_t value = 0;
  mosa::VString text;
  if (set) {
    if (IsTextSelector(selector)) call.GetTextParameter(n + 1, text);
    else value = call.GetLongParameter(n + 1);
  }
  bool invalid = false;
  double answer = gSystemServices->DatabaseParameter(table, selector, set, value, &invalid, text,
                                                     call.block != nullptr ? call.block->GetDatabase() : nullptr);
  if (invalid) call.RaiseError(48);
  if (set) return;
  if (selector == 9 && answer < 0) answer = -answer * 1048576;
  call.SetRealResult(answer);
  const bool textSelector = selector == 17 || selector == 36 || selector == 55 || selector == 64 || selector == 80;
  if (textSelector && call.count > n && call.IsTextParameter(n + 1)) call.SetTextParameter(n + 1, text);
}

void DatabaseFolder(CommandCallBlock& call, int32_t) {
  int32_t kind = 0, star = 1;
  if (call.count >= 1 && call.IsNumericParameter(1)) {
    kind = call.GetLongParameter(1);
    star = 2;
  }
  const bool host = call.count >= star && IsStarParameter(call, star);
  // The services answer POSIX paths; the language's are colon paths except for kind 5.
  std::string posix = gSystemServices->DatabaseFolder(kind == 5 ? 4 : kind, host).ToUTF8(), out;
  if (!posix.empty() && posix.back() != '/') posix += '/';
  if (kind == 5) out = posix;
  else if (!posix.empty() && MacPOSIXToColonPath(posix, true, &out) != noErr) out.clear();
  const mosa::VString path = TextOf(out);
  call.SetTextResult(path);
  call.SetOKVariable(!path.IsEmpty());
}

void ThirdParameter(CommandCallBlock& call, int32_t) { call.SetLongResult(call.GetLongParameter(3)); }

}  // namespace

void SetSystemCommandServices(ISystemCommandServices* services) {
  gSystemServices = services != nullptr ? services : &gDefaultSystemServices;
}
ISystemCommandServices& GetSystemCommandServices() { return *gSystemServices; }

int32_t GetApplicationType() { return gSystemServices->IsRemoteCurrentDatabase() ? 4 : 1; }

const DocumentCommandEntry* SystemInfoCommandTable() {
  static const DocumentCommandEntry table[] = {
      {483, &HostName},           {485, &DatabaseFolder},           {484, &CurrentSystemUser},        {486, &TemporaryFolder},
      {488, &SystemAttribute},    {493, &ApplicationVersion},       {494, &ApplicationType},
      {642, &DatabaseParameterCommand}, {643, &DatabaseParameterCommand}, {699, &ThirdParameter},
      {0, nullptr},
  };
  return table;
}
