#include "language/runtime/DocumentParameters.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/base/files/VFile.h"
#include "core/base/files/VFileDialogFilter.h"
#include "core/base/files/VNavDialogs.h"
#include "core/base/strings/VUniString.h"
#include "language/values/LanguageErrors.h"
#include "platform/mac/files/ColonPath.h"

namespace {

IDocumentServices gDefaultDocumentServices;
IDocumentServices* gDocumentServices = &gDefaultDocumentServices;

// Retained folder released at the end of a scope.
struct HeldFolder {
  mosa::VFolder* folder;
  explicit HeldFolder(mosa::VFolder* f) : folder(f) {}
  ~HeldFolder() {
    if (folder != nullptr) folder->Release();
  }
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;
};

oldmosa::VZkDatabase* DatabaseOf(const CommandCallBlock& call) {
  return call.block != nullptr ? call.block->GetDatabase() : nullptr;
}

bool EndsWithColon(const std::string& s) { return !s.empty() && s.back() == ':'; }

// The real path of the deepest existing folder of a path, followed by the part that does not
// exist yet; links are resolved so that the result shows where the path really leads.
std::string RealLocation(const std::string& posix) {
  std::string head = posix, tail;
  while (!head.empty()) {
    char buffer[PATH_MAX];
    if (::realpath(head.c_str(), buffer) != nullptr) {
      std::string real(buffer);
      if (!tail.empty() && real.back() != '/') real += '/';
      return real + tail;
    }
    const size_t slash = head.find_last_of('/', head.size() > 1 ? head.size() - 2 : 0);
    if (slash == std::string::npos) return {};
    tail = head.substr(slash + 1) + tail;
    head.resize(slash + 1);
    if (head == "/") {
      return "/" + tail;
    }
  }
  return {};
}

// The path stays inside the database's base folder (links included).
bool IsInsideBaseFolder(oldmosa::VZkDatabase* database, const mosa::VFilePath& path) {
  HeldFolder base(gDocumentServices->RetainBaseFolder(database));
  if (base.folder == nullptr || path.IsEmpty()) return false;
  std::string root = RealLocation(base.folder->GetPath().GetPosixPath());
  std::string target = RealLocation(path.GetPosixPath());
  if (root.empty() || target.empty()) return false;
  if (root.back() != '/') root += '/';
  if (target.back() != '/') target += '/';
  return target.compare(0, root.size(), root) == 0;
}

// False, with the error raised, when a confined process reaches outside its folders.
bool CheckConfinement(const CommandCallBlock& call, const mosa::VFilePath& path) {
  if (!gDocumentServices->IsConfinedProcess(call.block) || path.IsEmpty()) return true;
  if (IsInsideBaseFolder(DatabaseOf(call), path)) return true;
  ThrowErrorWithFile(call.block, kErrMissingDocumentItem, kErrDocumentOutsideFolders, LanguagePathOf(path));
  return false;
}

void SetDocument(const CommandCallBlock& call, const mosa::VFile* file) {
  call.SetDocumentVariable(file != nullptr ? LanguagePathOf(file->GetPath()) : mosa::VString());
}

void ReleaseFile(mosa::VFile*& file) {
  if (file != nullptr) file->Release();
  file = nullptr;
}

// The path a dialog chose; empty when cancelled.
mosa::VFilePath RunDocumentDialog(const CommandCallBlock& call, bool forSave) {
  oldmosa::VFileDialogFilter filter;
  filter.fParentWindow = gDocumentServices->GetParentWindow(call.block);
  std::unique_ptr<oldmosa::VFile> chosen(forSave ? oldmosa::VNavDialogs::PutFile(oldmosa::VText(), &filter)
                                                 : oldmosa::VNavDialogs::GetFile(&filter, nullptr));
  if (chosen == nullptr) return {};
  oldmosa::VText posix;
  if (!chosen->GetPOSIXPath(posix)) return {};
  std::unique_ptr<mosa::VString> units(posix.CreateCFString());
  return units != nullptr ? mosa::VFilePath(units->ToUTF8()) : mosa::VFilePath();
}

// Percent escapes of a URL decoded; false for a damaged escape.
bool DecodeFileURL(const std::string& in, std::string& out) {
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      out += in[i];
      continue;
    }
    if (i + 2 >= in.size()) return false;
    const std::string hex = in.substr(i + 1, 2);
    if (hex.size() != 2 || !std::isxdigit(uint8_t(hex[0])) || !std::isxdigit(uint8_t(hex[1]))) return false;
    out += char(std::strtol(hex.c_str(), nullptr, 16));
    i += 2;
  }
  return true;
}

}  // namespace

void SetDocumentServices(IDocumentServices* services) {
  gDocumentServices = services != nullptr ? services : &gDefaultDocumentServices;
}
IDocumentServices& GetDocumentServices() { return *gDocumentServices; }

bool CheckDocumentConfinement(const CommandCallBlock& call, const mosa::VFilePath& path) {
  return CheckConfinement(call, path);
}

bool IsRelativeLanguagePath(const mosa::VString& text) {
  if (text.IsEmpty()) return false;
  return text[0] == u':' || text.FindUniChar(u':') == 0;
}

void ResolveDocumentPath(oldmosa::VZkDatabase* database, const mosa::VString& text, mosa::VFilePath& path,
                         bool asFolder) {
  path = mosa::VFilePath();
  if (text.IsEmpty()) return;
  std::string colon = text.ToUTF8();
  if (asFolder && !EndsWithColon(colon)) colon += ':';
  std::string posix;
  if (IsRelativeLanguagePath(text)) {
    HeldFolder base(gDocumentServices->RetainBaseFolder(database));
    if (base.folder == nullptr) return;
    // Mapped as a relative colon path: it cannot climb above the base folder.
    if (colon[0] != ':') colon.insert(0, 1, ':');
    std::string relative;
    if (MacColonToPOSIXPath(colon, &relative) != noErr) return;
    posix = base.folder->GetPath().GetPosixPath();
    if (posix.empty() || posix.back() != '/') posix += '/';
    if (relative != ".") posix += relative;
  } else if (MacColonToPOSIXPath(colon, &posix) != noErr) {
    return;
  }
  path = mosa::VFilePath(posix, asFolder);
}

mosa::VFile* GetDocumentFile(oldmosa::VZkDatabase* database, const mosa::VString& text) {
  mosa::VFilePath path;
  ResolveDocumentPath(database, text, path, false);
  return path.IsFile() ? new mosa::VFile(path) : nullptr;
}

mosa::VString LanguagePathOf(const mosa::VFilePath& path) {
  std::string colon;
  if (path.IsEmpty() || MacPOSIXToColonPath(path.GetPosixPath(), path.IsFolder(), &colon) != noErr) return {};
  mosa::VString out;
  out.FromUTF8(colon);
  return out;
}

bool SelectDocumentFile(const CommandCallBlock& call, const mosa::VString& text, const mosa::VString& kind,
                        bool mustExist, mosa::VFile*& file, bool returnPath) {
  (void)returnPath;  // the dialog answers a path either way
  file = nullptr;
  bool answer = false;
  if (text.IsEmpty()) {
    mosa::VFilePath chosen = RunDocumentDialog(call, false);
    if (chosen.IsFile()) file = new mosa::VFile(chosen);
    answer = file != nullptr;
  } else {
    file = GetDocumentFile(DatabaseOf(call), text);
    if (file != nullptr && !file->Exists() && file->GetPath().GetExtension().IsEmpty()) {
      mosa::VString extension = gDocumentServices->GetPreferredExtension(kind);
      if (!extension.IsEmpty()) {
        mosa::VString withExtension(text);
        withExtension.AppendUniChar(u'.').AppendString(extension);
        ReleaseFile(file);
        file = GetDocumentFile(DatabaseOf(call), withExtension);
      }
    }
    if (file != nullptr && !CheckConfinement(call, file->GetPath())) {
      ReleaseFile(file);
      SetDocument(call, nullptr);
      return false;
    }
    if (mustExist && (file == nullptr || !file->Exists())) {
      ThrowErrorWithFile(call.block, kErrMissingDocumentItem, kErrMissingDocumentCode,
                         file != nullptr ? LanguagePathOf(file->GetPath()) : text);
      answer = false;
    } else {
      answer = file != nullptr;
    }
  }
  SetDocument(call, file);
  return answer;
}

bool GetDocumentParameter(const CommandCallBlock& call, int32_t n, const mosa::VString& kind, bool mustExist,
                          mosa::VFile*& file, bool optional, bool returnPath) {
  file = nullptr;
  mosa::VString text;
  if (optional) {
    call.GetOptionalTextParameter(n, text);
  } else if (!call.GetTextParameter(n, text)) {
    call.SetDocumentVariable(mosa::VString());
    return false;
  }
  return SelectDocumentFile(call, text, kind, mustExist, file, returnPath);
}

bool GetNewDocumentParameter(const CommandCallBlock& call, int32_t n, const mosa::VString& kind, bool addExtension,
                             mosa::VFile*& file) {
  file = nullptr;
  mosa::VString text;
  if (!call.GetTextParameter(n, text)) return false;
  if (text.IsEmpty()) {
    mosa::VFilePath chosen = RunDocumentDialog(call, true);
    if (!chosen.IsFile()) {
      SetDocument(call, nullptr);
      return false;
    }
    text = LanguagePathOf(chosen);
  }
  if (addExtension) {
    mosa::VFilePath probe;
    ResolveDocumentPath(DatabaseOf(call), text, probe, false);
    mosa::VString extension = gDocumentServices->GetPreferredExtension(kind);
    if (probe.IsFile() && probe.GetExtension().IsEmpty() && !extension.IsEmpty()) {
      text.AppendUniChar(u'.').AppendString(extension);
    }
  }
  file = GetDocumentFile(DatabaseOf(call), text);
  if (file != nullptr && !CheckConfinement(call, file->GetPath())) ReleaseFile(file);
  SetDocument(call, file);
  return file != nullptr;
}

bool GetFileParameter(const CommandCallBlock& call, int32_t n, bool mustExist, mosa::VFile*& file) {
  file = nullptr;
  mosa::VString text;
  if (!call.GetTextParameter(n, text)) return false;
  file = GetDocumentFile(DatabaseOf(call), text);
  if ((file == nullptr || !file->Exists()) && !text.IsEmpty() && text[text.GetLength() - 1] == u'.') {
    text.Truncate(text.GetLength() - 1);
    ReleaseFile(file);
    file = GetDocumentFile(DatabaseOf(call), text);
  }
  if (file != nullptr && !CheckConfinement(call, file->GetPath())) {
    ReleaseFile(file);
    return false;
  }
  if (mustExist && (file == nullptr || !file->Exists())) {
    ThrowErrorWithText(call.block, kErrMissingDocumentItem, kErrMissingDocumentCode, text);
    return false;
  }
  return file != nullptr;
}

bool GetFolderParameter(const CommandCallBlock& call, int32_t n, bool volumesAllowed, bool mustExist,
                        mosa::VFolder*& folder) {
  folder = nullptr;
  mosa::VString text;
  if (!call.GetTextParameter(n, text)) return false;
  // The root volume is the only mounted volume.
  bool volume = false;
  if (volumesAllowed && IsRelativeLanguagePath(text)) {
    std::string name = text.ToUTF8();
    if (!name.empty() && name.back() == ':') name.pop_back();
    volume = !name.empty() && name == MacRootVolumeName();
  }
  mosa::VFilePath path;
  if (text.IsEmpty()) {
    // no folder
  } else if (volume) {
    path = mosa::VFilePath("/", true);
  } else {
    ResolveDocumentPath(DatabaseOf(call), text, path, true);
  }
  if (path.IsFolder()) {
    if (!CheckConfinement(call, path)) return false;
    folder = new mosa::VFolder(path);
  }
  if (mustExist && (folder == nullptr || !folder->Exists())) {
    ThrowErrorWithFolder(call.block, kErrMissingDocumentItem, kErrMissingDocumentCode,
                         folder != nullptr ? LanguagePathOf(folder->GetPath()) : text);
    return false;
  }
  return folder != nullptr;
}

void GetFileOrTextParameter(const CommandCallBlock& call, int32_t n, mosa::VString& text, mosa::VFile*& file) {
  file = nullptr;
  mosa::VString given;
  call.GetTextParameter(n, given);
  std::string colon = given.ToUTF8();
  bool usable = true;
  if (colon.rfind("file://", 0) == 0) {
    std::string decoded;
    usable = DecodeFileURL(colon.substr(7), decoded);
    colon = decoded;
  }
  std::string posix;
  if (usable && !colon.empty() && !IsRelativeLanguagePath(mosa::VString(colon.c_str())) &&
      MacColonToPOSIXPath(colon, &posix) == noErr) {
    mosa::VFilePath path(posix);
    if (path.IsFile() && gDocumentServices->IsConfinedProcess(call.block) &&
        !IsInsideBaseFolder(DatabaseOf(call), path)) {
      usable = false;
    }
    if (usable && path.IsFile()) {
      auto* candidate = new mosa::VFile(path);
      if (candidate->Exists()) {
        text = mosa::VString();
        file = candidate;
        return;
      }
      candidate->Release();
    }
  }
  text = given;
}

bool FindFileOrFolder(oldmosa::VZkDatabase* database, mosa::VString& text, mosa::VFile*& file,
                      mosa::VFolder*& folder) {
  file = nullptr;
  folder = nullptr;
  // Each round drops one final period; a text ending in two periods stops.
  for (int32_t round = 0; round < 2 && !text.IsEmpty(); ++round) {
    mosa::VFilePath folderPath;
    ResolveDocumentPath(database, text, folderPath, true);
    if (folderPath.IsFolder()) {
      auto* candidate = new mosa::VFolder(folderPath);
      if (candidate->Exists()) {
        folder = candidate;
        return true;
      }
      candidate->Release();
    }
    if (text[text.GetLength() - 1] != u':') {
      mosa::VFile* candidate = GetDocumentFile(database, text);
      if (candidate != nullptr && candidate->Exists()) {
        file = candidate;
        return true;
      }
      if (candidate != nullptr) candidate->Release();
    }
    if (text[text.GetLength() - 1] != u'.') return false;
    text.Truncate(text.GetLength() - 1);
    if (text.IsEmpty() || text[text.GetLength() - 1] == u'.') return false;
  }
  return false;
}
