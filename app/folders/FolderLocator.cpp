// Folder kinds mapped onto the application package and the user's folders.
#include "app/folders/FolderLocator.h"

#include <sys/stat.h>

#include <atomic>
#include <mutex>

#include "platform/mosa/app/VProcess.h"

const char* const kSettingsExtension = "ZkSettings";
const char* const kPreferencesExtension = "ZkPreferences";
const char* const kLogFolderName = "Logs";

namespace {

std::atomic<const IKnownFolderDatabase*> sCurrent{nullptr};

// A folder path ending in "/"; empty for none.
using Path = std::string;

Path Folder(const std::string& p) { return p.empty() || p.back() == '/' ? p : p + "/"; }

Path Parent(const Path& p) {
  if (p.size() <= 1) return {};
  const size_t slash = p.find_last_of('/', p.size() - 2);
  return slash == std::string::npos ? Path() : p.substr(0, slash + 1);
}

bool IsDirectory(const Path& p) {
  struct stat st {};
  return !p.empty() && stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A single name (no separator, not "." or ".."), added under the folder.
Path Sub(const Path& p, const std::string& name) {
  if (p.empty() || name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return {};
  return p + name + "/";
}

Path ProcessFolder(mosa::OsType code) {
  mosa::VProcess* process = mosa::VProcess::Get();
  if (process == nullptr) return {};
  mosa::VFolder* f = process->RetainFolder(code);
  if (f == nullptr) return {};
  Path p = Folder(f->GetPath().GetPosixPath());
  f->Release();
  return p;
}

Path ProductFolder(int32_t kind, bool create) {
  mosa::VProcess* process = mosa::VProcess::Get();
  if (process == nullptr) return {};
  mosa::VFolder* f = process->RetainProductSystemFolder(kind, create);
  if (f == nullptr) return {};
  Path p = Folder(f->GetPath().GetPosixPath());
  f->Release();
  return p;
}

Path FolderOfFile(const std::string& file) {
  if (file.empty()) return {};
  const size_t slash = file.find_last_of('/', file.back() == '/' ? file.size() - 2 : std::string::npos);
  return slash == std::string::npos ? Path() : file.substr(0, slash + 1);
}

Path StructureFolderOf(const IKnownFolderDatabase* db) {
  if (db != nullptr) {
    Path p = FolderOfFile(db->GetStructureFilePath());
    if (!p.empty()) return p;
  }
  const IKnownFolderDatabase* current = sCurrent.load();
  return current != nullptr ? FolderOfFile(current->GetStructureFilePath()) : Path();
}

Path Locate(uint32_t kind, bool create, const IKnownFolderDatabase* db);

Path Finish(const Path& p, bool create) {
  if (p.empty()) return {};
  if (IsDirectory(p)) return p;
  if (!create) return {};
  mosa::VFolder folder{mosa::VFilePath(p, true)};
  return folder.Create() == mosa::VE_OK && IsDirectory(p) ? p : Path();
}

Path Locate(uint32_t kind, bool create, const IKnownFolderDatabase* db) {
  auto in = [&](uint32_t base, const std::string& name) { return Sub(Locate(base, create, db), name); };
  const bool remote = db != nullptr && db->IsHostRemote();
  switch (kind) {
    case 0: return ProcessFolder(mosa::FourCC("EXEC"));
    case 1: return Parent(ProcessFolder(mosa::FourCC("BNDL")));  // the ".app" folder
    case 2: return db != nullptr ? FolderOfFile(db->GetDataFilePath()) : Path();
    case 3:
      if (db == nullptr) return ProcessFolder(mosa::FourCC("EXEC"));
      return StructureFolderOf(db);
    case 4: return ProductFolder(4, create);
    case 5: {
      if (db == nullptr || db->IsInternalDialogDatabase()) return {};
      Path p = Locate(4, create, db);
      if (const IKnownFolderDatabase* host = db->GetHostDatabase()) p = Sub(p, host->GetName().ToUTF8());
      return Sub(p, db->GetName().ToUTF8());
    }
    case 6: return ProductFolder(3, create);
    case 7: return ProcessFolder(mosa::FourCC("ZkEX"));
    case 8: return ProcessFolder(mosa::FourCC("NCMP"));
    case 9: return in(34, "Internal Components");
    case 10: return ProcessFolder(mosa::FourCC("DTDs"));
    case 11: return ProcessFolder(mosa::FourCC("XSDs"));
    case 12: return ProcessFolder(mosa::FourCC("XSLs"));
    case 13: return Sub(in(4, "Favorites"), "Remote");
    case 14: return Sub(in(4, "Favorites"), "Local");
    case 16: return Sub(Parent(Locate(0, create, db)), "UpgradeZkClient");
    case 17: return in(1, "$TempoZkClient");
    case 18: return in(3, "WinZkX");
    case 19: return in(3, "MacZkX");
    case 20: return in(3, "Plugins");
    case 21: return in(20, "Cache");
    case 22:
    case 30: {
      const char* leaf = kind == 22 ? "Plugins" : "Components";
      if (remote) {
        Path zk = Sub(Locate(3, create, db), "Zk");
        if (zk.empty() || (!IsDirectory(zk) && (!create || mkdir(zk.c_str(), 0700) != 0))) return {};
        return Sub(zk, leaf);
      }
      return Sub(Parent(Locate(0, create, db)), leaf);
    }
    case 23:
    case 31: {
      const char* leaf = kind == 23 ? "Plugins" : "Components";
      if (remote) return in(kind == 23 ? 22 : 30, "Cache");
      return Sub(Sub(in(5, "ZkServer"), leaf), "Cache");
    }
    case 24: return {};  // the localised name has no default
    case 25: return in(24, "Cache");
    case 32: return in(3, "Components");
    case 33: return in(32, "Cache");
    case 34:
    case 38: return ProcessFolder(mosa::FourCC("RSRC"));
    case 35: return Locate(34, false, db);
    case 36: return Locate(40, create, db);
    case 37: return ProcessFolder(mosa::FourCC("PLST"));
    case 39: return db != nullptr ? FolderOfFile(db->GetStructureFilePath()) : Path();
    case 40: return Sub(StructureFolderOf(db), "Resources");
    case 41: return in(40, "Cache");
    case 42: return in(39, "Preferences");
    case 43:
      if (db != nullptr && db->IsInternalDialogDatabase()) {
        const IKnownFolderDatabase* current = sCurrent.load();
        return current != nullptr ? Locate(3, create, current) : ProcessFolder(mosa::FourCC("EXEC"));
      }
      return Locate(3, create, db);
    case 44: return Sub(StructureFolderOf(db), kLogFolderName);
    case 45: return ProductFolder(8, create);
    case 46: return Sub(in(34, "php"), "Mac");
    case 47: return ProductFolder(6, create);
    default: return {};
  }
}

}  // namespace

void SetCurrentKnownFolderDatabase(const IKnownFolderDatabase* database) { sCurrent = database; }
const IKnownFolderDatabase* GetCurrentKnownFolderDatabase() { return sCurrent.load(); }

mosa::VFolder* RetainKnownFolder(uint32_t kind, bool create, const IKnownFolderDatabase* database) {
  const bool noCreate = kind == 35 || (kind == 3 && database == nullptr) ||
                        (kind == 43 && database != nullptr && database->IsInternalDialogDatabase() &&
                         sCurrent.load() == nullptr);
  Path p = Finish(Locate(kind, create && !noCreate, database), create && !noCreate);
  return p.empty() ? nullptr : new mosa::VFolder(mosa::VFilePath(p, true));
}

void GetKnownFolderName(uint32_t kind, mosa::VString& name) {
  const char* text = nullptr;
  switch (kind) {
    case 0: case 1: text = "Application"; break;
    case 2: text = "Data"; break;
    case 3: case 39: case 43: text = "Structure"; break;
    case 4: case 6: case 42: text = "Preferences"; break;
    case 7: text = "Zk Extensions"; break;
    case 8: case 9: case 30: case 31: case 32: case 33: text = "Components"; break;
    case 10: text = "DTD"; break;
    case 11: text = "XSD"; break;
    case 12: text = "XSL"; break;
    case 13: case 14: text = "Favorites"; break;
    case 16: text = "UpgradeZkClient"; break;
    case 17: text = "$TempoZkClient"; break;
    case 18: text = "WinZkX"; break;
    case 19: text = "MacZkX"; break;
    case 20: case 21: case 22: case 23: text = "Plugins"; break;
    case 34: case 35: case 36: case 37: case 38: case 40: case 41: text = "Resources"; break;
    case 44: text = "Logs"; break;
    case 45: text = "Cache"; break;
    case 46: text = "php executable"; break;
    default: break;
  }
  if (text != nullptr) name = mosa::VString(text);
}

void GetKnownFolderPath(const IKnownFolderDatabase* database, mosa::VString& path, uint32_t kind, bool create) {
  mosa::VFolder* f = RetainKnownFolder(kind, create, database);
  path = mosa::VString(f != nullptr ? f->GetPath().GetPosixPath().c_str() : "");
  if (f != nullptr) f->Release();
}

void GetFolderPathBySelector(const IKnownFolderDatabase* database, mosa::VString& path, int32_t selector, bool create) {
  switch (selector) {
    case -1: GetKnownFolderPath(database, path, 34, create); break;
    case 0: GetKnownFolderPath(database, path, 4, create); break;
    case 2: GetKnownFolderPath(database, path, 24, true); break;
    case 3: if (database != nullptr && database->IsHostRemote()) GetKnownFolderPath(database, path, 3, create); break;
    case 4: case 5: GetKnownFolderPath(database, path, 3, create); break;
    case 6: GetKnownFolderPath(database, path, 40, true); break;
    case 7: GetKnownFolderPath(database, path, 44, true); break;
    default: break;
  }
}

mosa::VFile* DefaultSettingsFile() {
  static std::mutex lock;
  static mosa::VFile* file = nullptr;
  std::lock_guard<std::mutex> guard(lock);
  if (file == nullptr) {
    mosa::VFolder* resources = RetainKnownFolder(34, true, nullptr);
    if (resources == nullptr) return nullptr;
    file = new mosa::VFile(*resources, mosa::VString((std::string("default.") + kSettingsExtension).c_str()));
    resources->Release();
  }
  file->Retain();
  return file;
}

mosa::VFolder* ClientLocalFolder(const mosa::VString& databaseName, const mosa::VString& serverAddress) {
  Path local = Sub(Locate(1, false, nullptr), "ClientLocal");
  if (IsDirectory(local)) return new mosa::VFolder(mosa::VFilePath(local, true));
  Path cache = Finish(Locate(45, true, nullptr), true);
  if (cache.empty()) return nullptr;
  // Only letters, digits, "_" and "-" are kept, so no name leaves the cache folder.
  std::string name = databaseName.ToUTF8() + "_" + serverAddress.ToUTF8().substr(0, 255);
  for (char& c : name) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!keep) c = '_';
  }
  return new mosa::VFolder(mosa::VFilePath(cache + name + "/", true));
}

namespace {

const char* LogSuffix(int32_t logKind) {
  switch (logKind) {
    case 1: return "_Verify_Log.xml";
    case 2: return "_Compact_Log.xml";
    case 3: return "_Repair_Log.xml";
    default: return "";
  }
}

}  // namespace

mosa::VFile* MaintenanceLogFile(int32_t logKind, const mosa::VFile& file) {
  Path logs = Finish(Sub(FolderOfFile(file.GetPath().GetPosixPath()), kLogFolderName), true);
  if (logs.empty()) return nullptr;
  const std::string name = file.GetPath().GetNameWithoutExtension().ToUTF8() + LogSuffix(logKind);
  return new mosa::VFile(mosa::VFilePath(logs + name));
}

mosa::VFile* DatabaseMaintenanceLogFile(int32_t logKind, const IKnownFolderDatabase* database) {
  if (database == nullptr) return nullptr;
  Path logs = Finish(Locate(44, true, database), true);
  if (logs.empty()) return nullptr;
  const std::string structure = database->GetStructureFilePath();
  std::string base = !structure.empty() ? mosa::VFilePath(structure).GetNameWithoutExtension().ToUTF8()
                                        : database->GetName().ToUTF8();
  if (structure.empty()) {
    const size_t dot = base.rfind('.');
    if (dot != std::string::npos && dot > 0) base.resize(dot);
  }
  return new mosa::VFile(mosa::VFilePath(logs + base + LogSuffix(logKind)));
}
