// Files and folders as wholes (test, copy, move, create, delete), their classic type and
// creator, and the listings of folders and volumes. A file's "._name" sidecar goes along with
// it and is never listed.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "language/commands/data/conversions/DataCommands.h"
#include "language/commands/system/files/DocumentCommands.h"
#include "language/commands/system/files/FileHelpers.h"
#include "language/runtime/DocumentParameters.h"
#include "language/values/LanguageErrors.h"
#include "platform/mac/files/AppleDouble.h"
#include "platform/mac/files/ColonPath.h"

namespace {

namespace fs = std::filesystem;

constexpr int16_t kErrBadNameCode = -37;
constexpr int16_t kErrExistsCode = -48;
constexpr int16_t kErrNoVolumeCode = -35;

oldmosa::VZkDatabase* CallDatabase(const CommandCallBlock& call) {
  return call.block != nullptr ? call.block->GetDatabase() : nullptr;
}

bool EndsWithColonText(const mosa::VString& text) { return !text.IsEmpty() && text[text.GetLength() - 1] == u':'; }

// The path of a text (a folder path when it ends with ":"); empty when it does not resolve.
// False, with the error raised, when a confined process would leave its folders.
bool ResolveCallPath(const CommandCallBlock& call, const mosa::VString& text, mosa::VFilePath& path) {
  ResolveDocumentPath(CallDatabase(call), text, path, EndsWithColonText(text));
  return CheckDocumentConfinement(call, path);
}

// The path without its final "/" (std::filesystem and the system calls want none).
std::string Plain(const mosa::VFilePath& path) {
  std::string p = path.GetPosixPath();
  if (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

OSErr CodeOf(const std::error_code& ec) { return ec ? MacErrnoToOSErr(ec.value()) : noErr; }

bool IsFolderOnDisk(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
bool IsFileOnDisk(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
bool ExistsOnDisk(const std::string& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

// Copies a file and its sidecar; replace allows an existing target.
OSErr CopyFileWithSidecar(const std::string& from, const std::string& to, bool replace) {
  if (ExistsOnDisk(to) && !replace) return dupFNErr;
  std::error_code ec;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec) return CodeOf(ec);
  const std::string fromSidecar = MacSidecarPath(from), toSidecar = MacSidecarPath(to);
  if (ExistsOnDisk(fromSidecar)) fs::copy_file(fromSidecar, toSidecar, fs::copy_options::overwrite_existing, ec);
  else fs::remove(toSidecar, ec);
  return noErr;
}

// ---- 476

void TestPathName(CommandCallBlock& call, int32_t) {
  mosa::VString text;
  int32_t answer = fnfErr;
  if (call.GetTextParameter(1, text) && !text.IsEmpty()) {
    HeldItem<mosa::VFile> file;
    HeldItem<mosa::VFolder> folder;
    if (FindFileOrFolder(CallDatabase(call), text, file.item, folder.item)) {
      const mosa::VFilePath& path = folder.item != nullptr ? folder.item->GetPath() : file.item->GetPath();
      if (CheckDocumentConfinement(call, path)) answer = folder.item != nullptr ? 0 : 1;
    }
  }
  call.SetLongResult(answer);
}

// ---- 540

void MoveDocument(CommandCallBlock& call, int32_t) {
  HeldItem<mosa::VFile> source;
  mosa::VString destinationText;
  mosa::VFilePath destination;
  if (!GetFileParameter(call, 1, true, source.item) || !call.GetTextParameter(2, destinationText) ||
      !ResolveCallPath(call, destinationText, destination)) {
    call.SetOKVariable(false);
    return;
  }
  const std::string from = source.item->GetPath().GetPosixPath();
  std::string to = Plain(destination);
  if (destination.IsFolder()) to += "/" + source.item->GetName().ToUTF8();
  OSErr code = noErr;
  if (destination.IsEmpty()) code = bdNamErr;
  else if (to != from && ExistsOnDisk(to)) code = dupFNErr;
  else if (::rename(from.c_str(), to.c_str()) != 0) {
    if (errno == EXDEV) {
      code = CopyFileWithSidecar(from, to, false);
      if (code == noErr) ::unlink(from.c_str());
    } else {
      code = MacErrnoToOSErr(errno);
    }
  }
  if (code == noErr && to != from) {
    const std::string fromSidecar = MacSidecarPath(from);
    if (ExistsOnDisk(fromSidecar)) ::rename(fromSidecar.c_str(), MacSidecarPath(to).c_str());
  }
  if (code != noErr) ThrowErrorWithFile(call.block, 110, code, LanguagePathOf(source.item->GetPath()));
  call.SetOKVariable(code == noErr);
}

// ---- 541

void CopyDocumentOrFolder(CommandCallBlock& call, int32_t) {
  const bool replace = call.count >= 3 && IsStarParameter(call, 3);
  mosa::VString sourceText, destinationText;
  mosa::VFilePath source, destination;
  bool ok = false;
  if (!call.GetTextParameter(1, sourceText) || !call.GetTextParameter(2, destinationText) ||
      !ResolveCallPath(call, sourceText, source) || !ResolveCallPath(call, destinationText, destination)) {
    call.SetOKVariable(false);
    return;
  }
  if (source.IsFile()) {
    if (!IsFileOnDisk(source.GetPosixPath())) {
      ThrowErrorWithFile(call.block, 104, fnfErr, LanguagePathOf(source));
    } else if (destination.IsFile()) {
      const OSErr code = CopyFileWithSidecar(source.GetPosixPath(), destination.GetPosixPath(), replace);
      if (code != noErr) ThrowErrorWithFile(call.block, 110, code, LanguagePathOf(source));
      ok = code == noErr;
    } else if (destination.IsFolder()) {
      const OSErr code =
          IsFolderOnDisk(Plain(destination))
              ? CopyFileWithSidecar(source.GetPosixPath(), Plain(destination) + "/" + source.GetName().ToUTF8(), replace)
              : OSErr(dirNFErr);
      if (code != noErr) ThrowErrorWithFolder(call.block, 110, code, LanguagePathOf(destination));
      ok = code == noErr;
    } else {
      ThrowErrorWithText(call.block, 104, fnfErr, destinationText);
    }
  } else if (source.IsFolder()) {
    if (!IsFolderOnDisk(Plain(source))) {
      ThrowErrorWithFolder(call.block, 104, fnfErr, LanguagePathOf(source));
    } else if (destination.IsFile()) {
      ThrowErrorWithText(call.block, 104, kErrBadNameCode, destinationText);
    } else if (destination.IsFolder()) {
      const std::string target = Plain(destination) + "/" + mosa::VFilePath(Plain(source)).GetName().ToUTF8();
      OSErr code = noErr;
      std::error_code ec;
      if (!IsFolderOnDisk(Plain(destination))) code = dirNFErr;
      else if (ExistsOnDisk(target) && !replace) code = dupFNErr;
      else {
        fs::copy(Plain(source), target,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing | fs::copy_options::copy_symlinks,
                 ec);
        code = CodeOf(ec);
      }
      if (code != noErr) ThrowErrorWithFolder(call.block, 110, code, LanguagePathOf(destination));
      ok = code == noErr;
    } else {
      ThrowErrorWithText(call.block, 104, fnfErr, destinationText);
    }
  } else {
    ThrowErrorWithText(call.block, 104, fnfErr, sourceText);
  }
  call.SetOKVariable(ok);
}

// ---- 475

void CreateFolder(CommandCallBlock& call, int32_t) {
  const bool recursive = call.count >= 2 && IsStarParameter(call, call.count);
  mosa::VString text;
  mosa::VFilePath path;
  if (!call.GetTextParameter(1, text)) {
    call.SetOKVariable(false);
    return;
  }
  ResolveDocumentPath(CallDatabase(call), text, path, true);
  if (!path.IsFolder()) {
    ThrowErrorWithText(call.block, 103, kErrBadNameCode, text);
    call.SetOKVariable(false);
    return;
  }
  if (!CheckDocumentConfinement(call, path)) {
    call.SetOKVariable(false);
    return;
  }
  const std::string target = Plain(path);
  OSErr code = noErr;
  if (recursive) {
    std::error_code ec;
    fs::create_directories(target, ec);
    code = IsFolderOnDisk(target) ? noErr : (ec ? CodeOf(ec) : dupFNErr);
  } else if (ExistsOnDisk(target)) {
    ThrowErrorWithFolder(call.block, 104, kErrExistsCode, LanguagePathOf(path));
    call.SetOKVariable(false);
    return;
  } else if (::mkdir(target.c_str(), 0755) != 0) {
    code = MacErrnoToOSErr(errno);
  }
  if (code != noErr) ThrowErrorWithFolder(call.block, 103, code, LanguagePathOf(path));
  call.SetOKVariable(code == noErr);
}

// ---- 693

void DeleteFolder(CommandCallBlock& call, int32_t) {
  HeldItem<mosa::VFolder> folder;
  if (!GetFolderParameter(call, 1, false, true, folder.item) || !CheckDocumentConfinement(call, folder.item->GetPath())) {
    call.SetOKVariable(false);
    return;
  }
  const std::string target = Plain(folder.item->GetPath());
  for (const char* name : {"/.DS_Store", "/._.DS_Store"}) ::unlink((target + name).c_str());
  OSErr code = noErr;
  if (::rmdir(target.c_str()) != 0) code = MacErrnoToOSErr(errno);
  else ::unlink(MacSidecarPath(target).c_str());
  if (code != noErr) ThrowErrorWithFolder(call.block, 110, code, LanguagePathOf(folder.item->GetPath()));
  call.SetOKVariable(code == noErr);
}

// ---- 528 to 531

void DocumentTypeOrCreator(CommandCallBlock& call, int32_t) {
  const bool set = call.number == 530 || call.number == 531;
  const bool creator = call.number == 529 || call.number == 531;
  HeldItem<mosa::VFile> file;
  if (!GetFileParameter(call, 1, true, file.item)) {
    if (!set) call.SetTextResult(mosa::VString());
    call.SetOKVariable(false);
    return;
  }
  const std::string posix = file.item->GetPath().GetPosixPath();
  OSErr code = noErr;
  if (set) {
    mosa::VString text;
    call.GetTextParameter(2, text);
    const uint32_t code4 = FourCharCodeOf(text);
    code = WriteFileTypeAndCreator(posix, creator ? nullptr : &code4, creator ? &code4 : nullptr);
  } else {
    uint32_t type = 0, creatorCode = 0;
    if (!ReadFileTypeAndCreator(posix, type, creatorCode)) code = ioErr;
    const uint32_t value = creator ? creatorCode : type;
    call.SetTextResult(code != noErr || (creator && value == 0) ? mosa::VString() : TextOfFourCharCode(value));
  }
  if (code != noErr) ThrowErrorWithFile(call.block, 75, creator ? OSErr(-47) : code, LanguagePathOf(file.item->GetPath()));
  call.SetOKVariable(code == noErr);
}

// ---- Listings

bool IsInvisibleName(const std::string& name) { return !name.empty() && name[0] == '.'; }

}  // namespace

// The entries of a folder in the order the system gives them, sidecars left out.
void ReadFolderEntries(const std::string& folder, bool withInvisible, std::vector<std::string>& files,
                       std::vector<std::string>& folders) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == ".." || MacIsSidecarName(name)) continue;
    if (!withInvisible && IsInvisibleName(name)) continue;
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN) {
      struct stat st;
      if (::lstat((folder + "/" + name).c_str(), &st) != 0) continue;
      type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
    }
    if (type == DT_DIR) folders.push_back(name);
    else if (type == DT_REG) files.push_back(name);
  }
  ::closedir(dir);
}

namespace {

}  // namespace

void ListDocuments(const std::string& start, const std::string& relative, const ListingOptions& options,
                   std::vector<mosa::VString>& out, int depth) {
  std::vector<std::string> files, folders;
  const std::string here = relative.empty() ? start : start + "/" + relative;
  ReadFolderEntries(here, options.withInvisible, files, folders);
  for (const std::string& name : files) {
    std::string item;
    const std::string relativePath = relative.empty() ? name : relative + "/" + name;
    if (options.absolute) {
      if (options.posix) item = here + "/" + name;
      else if (MacPOSIXToColonPath(here + "/" + name, false, &item) != noErr) continue;
    } else if (relative.empty()) {
      item = name;
    } else if (options.posix) {
      item = relativePath;
    } else if (MacPOSIXToColonPath(relativePath, false, &item) != noErr) {
      continue;
    } else if (item.empty() || item[0] != ':') {
      item.insert(0, 1, ':');
    }
    mosa::VString text;
    text.FromUTF8(item);
    out.push_back(text);
  }
  // Links to folders are not followed, so a walk cannot loop; the depth bounds the rest.
  if (options.recursive && depth < 256)
    for (const std::string& name : folders)
      ListDocuments(start, relative.empty() ? name : relative + "/" + name, options, out, depth + 1);
}

namespace {

void DocumentList(CommandCallBlock& call, int32_t) {
  HeldItem<mosa::VFolder> folder;
  if (!GetFolderParameter(call, 1, true, true, folder.item) || !CheckDocumentConfinement(call, folder.item->GetPath())) {
    call.SetOKVariable(false);
    return;
  }
  int32_t options = 0;
  if (call.count >= 3) options = call.GetLongParameter(3);
  const ListingOptions listing{(options & 1) != 0, (options & 2) != 0, (options & 4) != 0, (options & 8) == 0};
  std::vector<mosa::VString> names;
  ListDocuments(Plain(folder.item->GetPath()), std::string(), listing, names, 0);
  call.SetOKVariable(call.SetTextArrayParameter(2, names));
}

void FolderList(CommandCallBlock& call, int32_t) {
  HeldItem<mosa::VFolder> folder;
  if (!GetFolderParameter(call, 1, true, true, folder.item) || !CheckDocumentConfinement(call, folder.item->GetPath())) {
    call.SetOKVariable(false);
    return;
  }
  std::vector<std::string> files, folders;
  ReadFolderEntries(Plain(folder.item->GetPath()), true, files, folders);
  std::vector<mosa::VString> names;
  for (const std::string& name : folders) {
    mosa::VString text;
    text.FromUTF8(name);
    names.push_back(text);
  }
  call.SetOKVariable(call.SetTextArrayParameter(2, names));
}

void VolumeList(CommandCallBlock& call, int32_t) {
  mosa::VString name;
  name.FromUTF8(MacRootVolumeName());
  call.SetTextArrayParameter(1, {name});
}

void VolumeInformation(CommandCallBlock& call, int32_t) {
  mosa::VString name;
  call.GetTextParameter(1, name);
  std::string colon = name.ToUTF8(), posix;
  if (colon.empty() || colon.back() != ':') colon += ':';
  OSErr code = noErr;
  double size = 0, free = 0;
  // Only a volume name (no folder below it) names a volume.
  if (colon.find(':') != colon.size() - 1 || colon[0] == ':') code = kErrNoVolumeCode;
  else code = MacColonToPOSIXPath(colon, &posix);
  if (code == nsvErr || code == fnfErr) code = kErrNoVolumeCode;
  struct statvfs st;
  if (code == noErr) {
    if (::statvfs(posix.c_str(), &st) != 0) code = MacErrnoToOSErr(errno);
    else {
      size = double(st.f_blocks) * double(st.f_frsize);
      free = double(st.f_bavail) * double(st.f_frsize);
    }
  }
  if (code != noErr) {
    ThrowErrorWithText(call.block, 104, code, name);
    size = free = 0;
  }
  call.SetRealParameter(2, size);
  call.SetRealParameter(3, size - free);
  call.SetRealParameter(4, free);
  call.SetOKVariable(code == noErr);
}

}  // namespace

const DocumentCommandEntry* FileCommandTable() {
  static const DocumentCommandEntry table[] = {
      {476, &TestPathName},          {540, &MoveDocument},          {541, &CopyDocumentOrFolder},
      {475, &CreateFolder},          {693, &DeleteFolder},          {528, &DocumentTypeOrCreator},
      {529, &DocumentTypeOrCreator}, {530, &DocumentTypeOrCreator}, {531, &DocumentTypeOrCreator},
      {474, &DocumentList},          {473, &FolderList},            {471, &VolumeList},
      {472, &VolumeInformation},     {0, nullptr},
  };
  return table;
}
