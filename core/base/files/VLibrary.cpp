// Code libraries over the dynamic loader: a plain file is a shared object (dlopen), a folder a
// bundle whose executable is Contents/MacOS/<folder name without extension>. The real path of
// what is loaded (links resolved) must lie in one of the allowed folders.
#include "core/base/files/VLibrary.h"

#include <dlfcn.h>
#include <link.h>
#include <limits.h>
#include <sys/stat.h>
#include <unicode/ucnv.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>

#include "core/base/files/VFile.h"
#include "core/base/files/VPath.h"
#include "core/base/strings/VUniString.h"

namespace oldmosa {

namespace {

constexpr size_t kMaxNameLength = 255;

std::optional<std::vector<std::string>> gAllowedFolders;

std::string RealPath(const std::string& path) {
  char buffer[PATH_MAX];
  if (path.empty() || ::realpath(path.c_str(), buffer) == nullptr) return {};
  return buffer;
}

// The application package's Contents folder, else the folder of the program file.
std::vector<std::string> DefaultFolders() {
  std::string exe = RealPath("/proc/self/exe");
  const size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return {};
  std::string folder = exe.substr(0, slash);
  constexpr std::string_view kMacOS = "/Contents/MacOS";
  if (folder.size() > kMacOS.size() && folder.compare(folder.size() - kMacOS.size(), kMacOS.size(), kMacOS) == 0)
    folder.resize(folder.size() - std::string_view("/MacOS").size());
  return {folder.empty() ? std::string("/") : folder};
}

// Text through the Mac Roman converter: UTF-16 to at most 255 bytes, or bytes to UTF-8.
std::string MacRomanToUtf8(const char* bytes, size_t length) {
  UErrorCode err = U_ZERO_ERROR;
  std::string out(length * 3 + 1, '\0');
  const int32_t n = ucnv_convert("UTF-8", "macintosh", out.data(), int32_t(out.size()), bytes, int32_t(length), &err);
  if (U_FAILURE(err) || n < 0) return {};
  out.resize(size_t(n));
  return out;
}

std::string Utf16ToMacRoman(const std::u16string& units) {
  UErrorCode err = U_ZERO_ERROR;
  UConverter* mac = ucnv_open("macintosh", &err);
  if (U_FAILURE(err)) return {};
  std::string out(units.size() + 1, '\0');
  const int32_t n = ucnv_fromUChars(mac, out.data(), int32_t(out.size()), reinterpret_cast<const UChar*>(units.data()),
                                    int32_t(units.size()), &err);
  ucnv_close(mac);
  if (U_FAILURE(err) || n < 0) return {};
  out.resize(std::min(size_t(n), kMaxNameLength));
  return out;
}

bool IsDataSymbol(const ElfW(Sym) * symbol) {
  if (symbol == nullptr) return false;
  const int type = ELF64_ST_TYPE(symbol->st_info);
  return type == STT_OBJECT || type == STT_TLS || type == STT_COMMON;
}

}  // namespace

void VLibrary::SetAllowedFolders(std::vector<std::string> folders) {
  if (folders.empty())
    gAllowedFolders.reset();
  else
    gAllowedFolders = std::move(folders);
}

std::vector<std::string> VLibrary::GetAllowedFolders() {
  return gAllowedFolders.has_value() ? *gAllowedFolders : DefaultFolders();
}

std::string VLibrary::ResolveAllowedPath(const std::string& path) {
  const std::string real = RealPath(path);
  if (real.empty()) return {};
  for (const std::string& folder : GetAllowedFolders()) {
    std::string root = RealPath(folder);
    if (root.empty()) continue;
    if (root.back() != '/') root += '/';
    if (real.compare(0, root.size(), root) == 0 || real + '/' == root) return real;
  }
  return {};
}

VLibrary::VLibrary(VPath* file) { Load(file); }

VLibrary::~VLibrary() { Unload(); }

void VLibrary::Load(VPath* file) {
  Unload();
  if (file == nullptr) return;
  VText posix;
  if (!file->GetPOSIXPath(posix)) return;
  std::string path = PathUnitsToUTF8(PathUnits(posix));
  while (path.size() > 1 && path.back() == '/') path.pop_back();

  struct stat st;
  if (!path.empty() && ::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      // A bundle: its executable carries the (resolved) folder's name without the extension.
      const std::string folder = ResolveAllowedPath(path);
      std::string name = folder.substr(folder.rfind('/') + 1);
      const size_t dot = name.rfind('.');
      if (dot != std::string::npos && dot > 0) name.resize(dot);
      const std::string executable =
          folder.empty() ? std::string() : ResolveAllowedPath(folder + "/Contents/MacOS/" + name);
      if (!executable.empty()) {
        fBundle = ::dlopen(executable.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (fBundle != nullptr) fState = kLoadedAsBundle;
      }
    } else if (S_ISREG(st.st_mode)) {
      const std::string real = ResolveAllowedPath(path);
      if (!real.empty()) {
        fConnection = ::dlopen(real.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (fConnection != nullptr) fState = kLoadedAsFragment;
      }
    }
  }
  ::dlerror();  // the loader's message is not kept

  VText name;
  file->GetName(name);
  if (name.GetLength() > 0) {
    VText colon;
    file->GetPath(colon);
    fFile = new VFile(colon, 0, 0);
  }
}

bool VLibrary::IsLoaded() const {
  if (fState == kLoadedAsBundle) return fBundle != nullptr;
  if (fState == kLoadedAsFragment) return fConnection != nullptr;
  return false;
}

void* VLibrary::GetSymbol(const char* name) {
  if (name == nullptr || !IsLoaded()) return nullptr;
  return FindSymbol(MacRomanToUtf8(name, strnlen(name, kMaxNameLength)));
}

void* VLibrary::GetSymbol(const VString& name) {
  if (!IsLoaded()) return nullptr;
  const std::string mac = Utf16ToMacRoman(PathUnits(name));
  return FindSymbol(MacRomanToUtf8(mac.data(), mac.size()));
}

void* VLibrary::FindSymbol(const std::string& utf8Name) {
  void* handle = fState == kLoadedAsBundle ? fBundle : fConnection;
  if (handle == nullptr || utf8Name.empty()) return nullptr;
  ::dlerror();
  void* address = ::dlsym(handle, utf8Name.c_str());
  ::dlerror();
  if (address == nullptr) return nullptr;
  // The loader also searches the libraries this one uses; answer only this library's own.
  Dl_info info{};
  void* symbolEntry = nullptr;
  link_map* map = nullptr;
  if (::dladdr1(address, &info, &symbolEntry, RTLD_DL_SYMENT) == 0 ||
      ::dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || info.dli_fname == nullptr ||
      map->l_name == nullptr || std::strcmp(info.dli_fname, map->l_name) != 0)
    return nullptr;
  if (fState == kLoadedAsFragment && IsDataSymbol(static_cast<const ElfW(Sym)*>(symbolEntry))) return nullptr;
  return address;
}

void VLibrary::Unload() {
  fLastError = 0;
  if (fState == kLoadedAsBundle) {
    if (fBundle != nullptr) ::dlclose(fBundle);
  } else if (fState == kLoadedAsFragment) {
    if (fConnection != nullptr && ::dlclose(fConnection) != 0) fLastError = kUnloadFailed;
  }
  ::dlerror();
  fBundle = nullptr;
  fConnection = nullptr;
  fState = kNotLoaded;
  delete fFile;
  fFile = nullptr;
}

}  // namespace oldmosa
