// Loading the SSL library "ZkSLI.bundle" and binding its seventeen entries by name.
#include <sys/stat.h>

#include <mutex>
#include <optional>

#include "core/base/files/VFolder.h"
#include "core/base/files/VLibrary.h"
#include "platform/mac/files/ColonPath.h"
#include "platform/mosa/app/VProcess.h"
#include "server/web/Security.h"

namespace {

constexpr const char* kSLBundleName = "ZkSLI.bundle";

struct SLBundleState {
  std::mutex lock;
  bool loaded = false;
  oldmosa::VLibrary* library = nullptr;
  zksli::Entries entries{};
  std::optional<std::vector<std::string>> folders;
};

SLBundleState& SLState() {
  static SLBundleState state;
  return state;
}

std::string SLProcessFolderPath(mosa::OsType kind) {
  mosa::VProcess* process = mosa::VProcess::Get();
  mosa::VFolder* folder = process != nullptr ? process->RetainFolder(kind) : nullptr;
  if (folder == nullptr) return {};
  std::string path = folder->GetPath().GetPosixPath();
  folder->Release();
  return path;
}

// The first folder holding the bundle: the native components folder, else the extensions folder.
std::string SLFindBundle(const std::vector<std::string>& folders) {
  for (std::string folder : folders) {
    if (folder.empty()) continue;
    if (folder.back() != '/') folder += '/';
    struct stat st;
    if (::stat((folder + kSLBundleName).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return folder + kSLBundleName;
  }
  return {};
}

}  // namespace

void SetSecurityBundleFolders(std::vector<std::string> folders) {
  SLBundleState& s = SLState();
  std::lock_guard<std::mutex> lock(s.lock);
  if (folders.empty())
    s.folders.reset();
  else
    s.folders = std::move(folders);
}

bool LoadSecurityBundle() {
  SLBundleState& s = SLState();
  std::lock_guard<std::mutex> lock(s.lock);
  if (s.loaded) return false;
  const std::vector<std::string> folders =
      s.folders.has_value() ? *s.folders
                            : std::vector<std::string>{SLProcessFolderPath(mosa::kFolderComponents),
                                                       SLProcessFolderPath(mosa::FourCC("ZkEX"))};
  const std::string bundle = SLFindBundle(folders);
  std::string colon;
  if (bundle.empty() || MacPOSIXToColonPath(bundle, true, &colon) != noErr) return false;
  oldmosa::VText text;
  oldmosa::SetPathUnits(text, oldmosa::PathUTF8ToUnits(colon));
  oldmosa::VFolder folder(text);
  auto* library = new oldmosa::VLibrary(&folder);
  if (!library->IsLoaded()) {
    delete library;
    return false;
  }
  // Every entry or none.
  void** slots = reinterpret_cast<void**>(&s.entries);
  for (size_t i = 0; i < zksli::kEntryCount; ++i) {
    slots[i] = library->GetSymbol(zksli::kEntryNames[i]);
    if (slots[i] == nullptr) {
      s.entries = {};
      delete library;
      return false;
    }
  }
  s.library = library;
  s.entries.SLInitialize();
  s.loaded = true;
  return true;
}

void UnloadSecurityBundle() {
  SLBundleState& s = SLState();
  std::lock_guard<std::mutex> lock(s.lock);
  if (!s.loaded) return;
  s.entries.SLRelease();
  s.entries = {};
  delete s.library;
  s.library = nullptr;
  s.loaded = false;
}

bool IsSecurityLoaded() {
  SLBundleState& s = SLState();
  std::lock_guard<std::mutex> lock(s.lock);
  return s.loaded;
}

const zksli::Entries* GetSecurityEntries() {
  SLBundleState& s = SLState();
  std::lock_guard<std::mutex> lock(s.lock);
  return s.loaded ? &s.entries : nullptr;
}
