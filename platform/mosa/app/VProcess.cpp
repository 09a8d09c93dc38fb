// The framework's process and application objects.
#include "platform/mosa/app/VProcess.h"

#include <pwd.h>
#include <unistd.h>

#include <mutex>

#include "platform/mac/files/FileManager.h"
#include "platform/mac/resources/ResourceManager.h"

namespace mosa {

namespace {

VProcess* gProcess = nullptr;

struct Paths {
  std::mutex mutex;
  std::string executable;
  std::map<int32_t, std::string> products;
};

Paths& GetPaths() {
  static Paths paths;
  return paths;
}

}  // namespace

VProcess::VProcess() {
  if (gProcess == nullptr) gProcess = this;
}

VProcess::~VProcess() {
  if (fAppResFile != -1) {
    if (LMGetCurApRefNum() == fAppResFile) LMSetCurApRefNum(fSavedApplicationFile);
    CloseResFile(fAppResFile);
    if (CurResFile() == fAppResFile || CurResFile() == -1) UseResFile(fSavedCurrentFile);
  }
  if (gProcess == this) gProcess = nullptr;
}

VProcess* VProcess::Get() { return gProcess; }

bool VProcess::Init(uint32_t) {
  OpenApplicationResFile();
  return true;
}

void VProcess::OpenApplicationResFile() {
  if (fAppResFile != -1) return;
  VFolder* resources = RetainFolder(kFolderResources);
  if (resources == nullptr) return;
  const std::string path = resources->GetPath().GetPosixPath() + "zkapp.rsrc";
  resources->Release();
  FSRef ref{};
  if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) != noErr) return;
  fSavedCurrentFile = CurResFile();
  fSavedApplicationFile = LMGetCurApRefNum();
  ResFileRefNum refNum = -1;
  if (FSOpenResourceFile(&ref, 0, nullptr, fsRdPerm, &refNum) != noErr) return;
  fAppResFile = refNum;
  LMSetCurApRefNum(refNum);
  UseResFile(refNum);
}

void VProcess::Run() {
  DoRun();
  DoQuit();
}

VFolder* VProcess::RetainFolder(OsType kind) const {
  const std::string executable = GetExecutablePath();
  if (executable.empty()) return nullptr;
  VFilePath path(executable);
  path.ToParent();  // Contents/MacOS/
  if (kind == kFolderExecutable) return new VFolder(path);
  path.ToParent();  // Contents/
  if (kind == kFolderResources) return new VFolder(path.ToSubFolder("Resources"));
  if (kind == kFolderComponents) return new VFolder(path.ToSubFolder("Components"));
  if (kind == FourCC("PLST")) return new VFolder(path);
  if (kind == FourCC("ZkEX")) return new VFolder(path.ToSubFolder("Zk Extensions"));
  if (kind == FourCC("DTDs")) return new VFolder(path.ToSubFolder("Resources").ToSubFolder("DTD"));
  if (kind == FourCC("XSDs")) return new VFolder(path.ToSubFolder("Resources").ToSubFolder("XSD"));
  if (kind == FourCC("XSLs")) return new VFolder(path.ToSubFolder("Resources").ToSubFolder("XSL"));
  if (kind == FourCC("BNDL")) return new VFolder(path);
  return nullptr;
}

VFile* VProcess::RetainFile(const VString& name, OsType firstKind, OsType secondKind) const {
  for (OsType kind : {firstKind, secondKind}) {
    VFolder* folder = RetainFolder(kind);
    if (folder == nullptr) continue;
    VFilePath path = folder->GetPath();
    folder->Release();
    path.ToSubFile(name);
    if (path.IsEmpty()) continue;
    auto* file = new VFile(path);
    if (file->Exists()) return file;
    file->Release();
  }
  return nullptr;
}

VFolder* VProcess::RetainProductSystemFolder(int32_t kind, bool create) const {
  std::string path;
  {
    Paths& paths = GetPaths();
    std::lock_guard<std::mutex> lock(paths.mutex);
    auto it = paths.products.find(kind);
    if (it != paths.products.end()) path = it->second;
  }
  if (path.empty()) {
    const char* below = kind == kProductFolderPreferences ? "/.config/zk/"
                        : kind == kProductFolderUserData  ? "/.local/share/zk/"
                        : kind == kProductFolderCache     ? "/.cache/zk/"
                                                          : nullptr;
    if (below == nullptr) return nullptr;
    const std::string home = MacHomeFolder();
    if (home.empty()) return nullptr;
    path = home + below;
  }
  auto* folder = new VFolder(VFilePath(path, true));
  if (!folder->Exists() && (!create || folder->Create() != VE_OK)) {
    folder->Release();
    return nullptr;
  }
  return folder;
}

void VProcess::SetExecutablePath(const std::string& path) {
  Paths& paths = GetPaths();
  std::lock_guard<std::mutex> lock(paths.mutex);
  paths.executable = path;
}

std::string VProcess::GetExecutablePath() {
  {
    Paths& paths = GetPaths();
    std::lock_guard<std::mutex> lock(paths.mutex);
    if (!paths.executable.empty()) return paths.executable;
  }
  char buffer[4096];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  return std::string(buffer, size_t(n));
}

void VProcess::SetProductSystemFolderPath(int32_t kind, const std::string& path) {
  Paths& paths = GetPaths();
  std::lock_guard<std::mutex> lock(paths.mutex);
  if (path.empty())
    paths.products.erase(kind);
  else
    paths.products[kind] = path;
}

}  // namespace mosa
