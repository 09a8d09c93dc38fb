// Start-up parameters, their "database_shortcut" bag, link files and remembered logins.
#include "app/startup/VDatabaseStartupParameters.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "app/folders/FolderLocator.h"
#include "platform/mosa/xml/VBagXML.h"

namespace {

class NoAddressService : public IServerAddressService {
 public:
  intptr_t Duplicate(intptr_t address) override { return address; }
  void Delete(intptr_t) override {}
};

NoAddressService gNoAddresses;
IServerAddressService* gAddresses = &gNoAddresses;

void PutBool(mosa::VValueBag& bag, const char* key, bool value) {
  if (value) bag.SetBool(key, true);
}

void PutFile(mosa::VValueBag& bag, const char* key, const mosa::VFile* file) {
  if (file != nullptr) bag.SetString(key, FileToURLText(*file));
}

bool GetBool(const mosa::VValueBag& bag, const char* key) {
  bool v = false;
  return bag.GetBool(key, v) && v;
}

mosa::VFile* GetFile(const mosa::VValueBag& bag, const char* key) {
  mosa::VString text;
  if (!bag.GetString(key, text) || text.IsEmpty()) return nullptr;
  return FileFromURLText(text);
}

// Text of a file of at most limit bytes.
bool ReadWhole(const std::string& path, std::string& out, int64_t limit) {
  mosa::VFile file{mosa::VFilePath(path)};
  return file.Exists() && file.GetContent(out, limit) == mosa::VE_OK;
}

// Writes text as the whole file with the mode, through a temporary file renamed over it.
bool WriteWhole(const std::string& path, const std::string& text, mode_t mode) {
  const std::string temp = path + ".tmp";
  ::unlink(temp.c_str());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, mode) == 0;
  size_t done = 0;
  while (ok && done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) ok = false;
    else done += size_t(n);
  }
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

std::string BagToXML(const mosa::VValueBag& bag, const char* root) {
  mosa::VString xml;
  bag.DumpXML(xml, mosa::VString(root), true);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + xml.ToUTF8();
}

}  // namespace

void SetServerAddressService(IServerAddressService* service) {
  gAddresses = service != nullptr ? service : &gNoAddresses;
}

// ---- Life cycle

VDatabaseStartupParameters::VDatabaseStartupParameters() = default;

VDatabaseStartupParameters::VDatabaseStartupParameters(const VDatabaseStartupParameters& other)
    : mosa::VObject(),
      mosa::IRefCountable(),
      fOpenLoginDialog(other.fOpenLoginDialog),
      fClearCacheFolder(other.fClearCacheFolder),
      fCreateStructureFile(other.fCreateStructureFile),
      fCreateDataFile(other.fCreateDataFile),
      fSkipOnStartupMethod(other.fSkipOnStartupMethod),
      fOpenTools(other.fOpenTools),
      fOpenInCustomMode(other.fOpenInCustomMode),
      fAllowedToOpenOneVersionMoreRecentData(other.fAllowedToOpenOneVersionMoreRecentData),
      fUserName(other.fUserName),
      fPassword(other.fPassword),
      fMD5Password(other.fMD5Password),
      fStructureOpeningMode(other.fStructureOpeningMode),
      fServerDatabaseName(other.fServerDatabaseName),
      fServerPath(other.fServerPath),
      fStructureConversionMode(other.fStructureConversionMode),
      fDataConversionMode(other.fDataConversionMode),
      fOlderFormatMarker(other.fOlderFormatMarker),
      fDataOpeningMode(other.fDataOpeningMode) {
  if (other.fServerAddress != 0) fServerAddress = gAddresses->Duplicate(other.fServerAddress);
  if (other.fOperationBag != nullptr) fOperationBag = other.fOperationBag->Clone();
  mosa::CopyRefCountable(&fStructureFile, other.fStructureFile);
  mosa::CopyRefCountable(&fDataFile, other.fDataFile);
  mosa::CopyRefCountable(&fDefinitionImportFile, other.fDefinitionImportFile);
  mosa::CopyRefCountable(&fResourcesImportFile, other.fResourcesImportFile);
  SetLegacyDataFiles(other.fLegacyDataFiles);
}

VDatabaseStartupParameters::~VDatabaseStartupParameters() {
  if (fServerAddress != 0) gAddresses->Delete(fServerAddress);
  if (fOperationBag != nullptr) fOperationBag->Release();
  mosa::CopyRefCountable(&fStructureFile, static_cast<mosa::VFile*>(nullptr));
  mosa::CopyRefCountable(&fDataFile, static_cast<mosa::VFile*>(nullptr));
  mosa::CopyRefCountable(&fDefinitionImportFile, static_cast<mosa::VFile*>(nullptr));
  mosa::CopyRefCountable(&fResourcesImportFile, static_cast<mosa::VFile*>(nullptr));
  SetLegacyDataFiles({});
}

// ---- Login

void VDatabaseStartupParameters::GetCredentials(mosa::VString& user, mosa::VString& password,
                                                mosa::VString& md5) const {
  user = fUserName;
  password = fPassword;
  md5 = fMD5Password;
}

void VDatabaseStartupParameters::SetCredentials(const mosa::VString& user, const mosa::VString& password,
                                                const mosa::VString& md5) {
  fUserName = user;
  fPassword = password;
  fMD5Password = md5;
}

bool VDatabaseStartupParameters::LoadCredentialsFromBag(const mosa::VValueBag* bag) {
  if (bag == nullptr) return false;
  mosa::VString user, password;
  bag->GetString("user_name", user);
  bag->GetString("password", password);
  if (user.IsEmpty() && password.IsEmpty()) return false;
  SetCredentials(user, password, mosa::VString());
  return true;
}

std::string VDatabaseStartupParameters::GetLoginKey() const {
  if (IsRemote()) return "server:" + fServerPath.ToUTF8() + "/" + fServerDatabaseName.ToUTF8();
  if (fStructureFile != nullptr) return "local:" + fStructureFile->GetPath().GetPosixPath();
  return {};
}

bool VDatabaseStartupParameters::LoadRememberedLogin() {
  const std::string key = GetLoginKey();
  mosa::VString user, password;
  if (key.empty() || !VRememberedLogins::Find(key, user, password)) return false;
  SetCredentials(user, password, mosa::VString());
  return true;
}

bool VDatabaseStartupParameters::RememberLogin() const {
  const std::string key = GetLoginKey();
  return !key.empty() && VRememberedLogins::Store(key, fUserName, fPassword);
}

// ---- Server and files

void VDatabaseStartupParameters::SetServerAddress(const mosa::VString& name, const mosa::VString& path,
                                                  intptr_t address) {
  if (fServerAddress != 0 && fServerAddress != address) gAddresses->Delete(fServerAddress);
  fServerAddress = address;
  fServerDatabaseName = name;
  fServerPath = path;
}

void VDatabaseStartupParameters::SetStructureFile(mosa::VFile* file) { mosa::CopyRefCountable(&fStructureFile, file); }
void VDatabaseStartupParameters::SetDataFile(mosa::VFile* file) { mosa::CopyRefCountable(&fDataFile, file); }
void VDatabaseStartupParameters::SetDefinitionImportFile(mosa::VFile* file) { mosa::CopyRefCountable(&fDefinitionImportFile, file); }
void VDatabaseStartupParameters::SetResourcesImportFile(mosa::VFile* file) { mosa::CopyRefCountable(&fResourcesImportFile, file); }

void VDatabaseStartupParameters::GetLegacyDataFiles(std::vector<mosa::VFile*>& out) const {
  for (mosa::VFile* f : out) f->Release();
  out = fLegacyDataFiles;
  for (mosa::VFile* f : out) f->Retain();
}

void VDatabaseStartupParameters::SetLegacyDataFiles(const std::vector<mosa::VFile*>& files) {
  std::vector<mosa::VFile*> previous;
  previous.swap(fLegacyDataFiles);
  for (mosa::VFile* f : files) {
    if (f == nullptr) continue;
    f->Retain();
    fLegacyDataFiles.push_back(f);
  }
  for (mosa::VFile* f : previous) f->Release();
}

mosa::VValueBag* VDatabaseStartupParameters::GetOperationBag() {
  if (fOperationBag == nullptr) fOperationBag = new mosa::VValueBag();
  return fOperationBag;
}

VDatabaseStartupParameters* VDatabaseStartupParameters::CloneForReopen() const {
  if (!IsRemote() && fStructureFile == nullptr) return nullptr;
  auto* copy = new VDatabaseStartupParameters();
  if (IsRemote()) {
    copy->fServerDatabaseName = fServerDatabaseName;
    copy->fServerPath = fServerPath;
    copy->fServerAddress = fServerAddress != 0 ? gAddresses->Duplicate(fServerAddress) : 0;
  } else {
    copy->SetStructureFile(fStructureFile);
    copy->SetDataFile(fDataFile);
    copy->fStructureOpeningMode = fStructureOpeningMode;
  }
  copy->SetCredentials(fUserName, fPassword, fMD5Password);
  return copy;
}

// ---- Bag form

void VDatabaseStartupParameters::SaveToBag(mosa::VValueBag& bag) const {
  const bool remote = IsRemote();
  PutBool(bag, "is_remote", remote);
  // The login: the user name only; neither the password nor a digest goes into a bag.
  if (!fUserName.IsEmpty()) bag.SetString("user_name", fUserName);
  if (fStructureOpeningMode != 0) bag.SetLong("structure_opening_mode", fStructureOpeningMode);
  if (remote) {
    bag.SetString("server_database_name", fServerDatabaseName);
    if (!fServerPath.IsEmpty()) bag.SetString("server_path", fServerPath);
    PutBool(bag, "open_login_dialog", fOpenLoginDialog);
    PutBool(bag, "clear_cache_folder", fClearCacheFolder);
  }
  if (fStructureFile == nullptr) return;
  PutBool(bag, "open_in_custom_mode", fOpenInCustomMode);
  if (fDataOpeningMode != kDataOpeningOrdinary) bag.SetLong("data_opening_mode", fDataOpeningMode);
  PutBool(bag, "create_structure_file", fCreateStructureFile);
  PutBool(bag, "open_tools", fOpenTools);
  PutFile(bag, "structure_file", fStructureFile);
  PutBool(bag, "create_data_file", fCreateDataFile);
  PutFile(bag, "data_file", fDataFile);
  PutBool(bag, "skip_onstartup_method", fSkipOnStartupMethod);
  bag.SetLong("structure_conversion_mode", fStructureConversionMode);
  bag.SetLong("data_conversion_mode", fDataConversionMode);
  PutFile(bag, "definition_import_file", fDefinitionImportFile);
  PutFile(bag, "resources_import_file", fResourcesImportFile);
  PutBool(bag, "allowed_to_open_one_version_more_recent_data", fAllowedToOpenOneVersionMoreRecentData);
}

void VDatabaseStartupParameters::Reset() {
  fUserName.Clear();
  fPassword.Clear();
  fMD5Password.Clear();
  fServerDatabaseName.Clear();
  fServerPath.Clear();
  if (fServerAddress != 0) gAddresses->Delete(fServerAddress);
  fServerAddress = 0;
  if (fOperationBag != nullptr) fOperationBag->Release();
  fOperationBag = nullptr;
  SetStructureFile(nullptr);
  SetDataFile(nullptr);
  SetDefinitionImportFile(nullptr);
  SetResourcesImportFile(nullptr);
  fOpenLoginDialog = fClearCacheFolder = fCreateStructureFile = fCreateDataFile = false;
  fSkipOnStartupMethod = fOpenTools = fOpenInCustomMode = fAllowedToOpenOneVersionMoreRecentData = false;
  fStructureOpeningMode = kOpeningModeNotSpecified;
  fStructureConversionMode = fDataConversionMode = kConversionNotDecided;
  fDataOpeningMode = kDataOpeningOrdinary;
  fOlderFormatMarker = 0;
}

void VDatabaseStartupParameters::LoadFromBag(const mosa::VValueBag& bag) {
  Reset();
  const bool remote = GetBool(bag, "is_remote");
  bag.GetString("user_name", fUserName);
  // An older link's clear password still logs in; a digest from a bag is never taken.
  bag.GetString("password", fPassword);
  int32_t mode = 0;
  if (bag.GetLong("structure_opening_mode", mode)) fStructureOpeningMode = ECompilerOpeningMode(mode);
  if (remote) {
    bag.GetString("server_database_name", fServerDatabaseName);
    bag.GetString("server_path", fServerPath);
    fOpenLoginDialog = GetBool(bag, "open_login_dialog");
    fClearCacheFolder = GetBool(bag, "clear_cache_folder");
    return;
  }
  fOpenInCustomMode = GetBool(bag, "open_in_custom_mode");
  if (bag.GetLong("data_opening_mode", mode)) fDataOpeningMode = EDataFileOpeningOptions(mode);
  fCreateStructureFile = GetBool(bag, "create_structure_file");
  fOpenTools = GetBool(bag, "open_tools");
  fStructureFile = GetFile(bag, "structure_file");
  fCreateDataFile = GetBool(bag, "create_data_file");
  fDataFile = GetFile(bag, "data_file");
  fSkipOnStartupMethod = GetBool(bag, "skip_onstartup_method");
  if (bag.GetLong("structure_conversion_mode", mode)) fStructureConversionMode = EConversionMode(mode);
  if (bag.GetLong("data_conversion_mode", mode)) fDataConversionMode = EConversionMode(mode);
  fDefinitionImportFile = GetFile(bag, "definition_import_file");
  fResourcesImportFile = GetFile(bag, "resources_import_file");
  fAllowedToOpenOneVersionMoreRecentData = GetBool(bag, "allowed_to_open_one_version_more_recent_data");
}

// ---- URLs

mosa::VString FileToURLText(const mosa::VFile& file) {
  mosa::VString text;
  text.FromUTF8("file://" + file.GetPath().GetPosixPath());
  return text;
}

mosa::VFile* FileFromURLText(const mosa::VString& text) {
  std::string s = text.ToUTF8();
  static const std::string kScheme = "file://";
  if (s.compare(0, kScheme.size(), kScheme) == 0) s.erase(0, kScheme.size());
  if (s.compare(0, 9, "localhost") == 0) s.erase(0, 9);
  if (s.empty() || s[0] != '/' || s.back() == '/') return nullptr;
  mosa::VFilePath path(s);
  return path.IsFile() ? new mosa::VFile(path) : nullptr;
}

// ---- Link files

namespace {

// A link never keeps a password nor a digest, not even one an older link held.
bool WriteLinkBag(mosa::VValueBag& bag, mosa::VFile* file) {
  bag.RemoveAttribute("password");
  bag.RemoveAttribute("md5_password");
  return WriteWhole(file->GetPath().GetPosixPath(), BagToXML(bag, kDatabaseShortcutElement), 0644);
}

}  // namespace

bool WriteDatabaseLinkFile(const VDatabaseStartupParameters& parameters, mosa::VFile* file, bool remember) {
  if (file == nullptr) return false;
  if (remember && !parameters.RememberLogin()) return false;
  mosa::VValueBag bag;
  parameters.SaveToBag(bag);
  return WriteLinkBag(bag, file);
}

bool UpdateDatabaseLinkFile(const VDatabaseStartupParameters& parameters, mosa::VFile* file) {
  if (file == nullptr) return false;
  mosa::VRefPtr<mosa::VValueBag> bag(ReadDatabaseLinkBag(file));
  parameters.SaveToBag(*bag);
  return WriteLinkBag(*bag, file);
}

mosa::VValueBag* ReadDatabaseLinkBag(mosa::VFile* file) {
  std::string bytes;
  if (file != nullptr && ReadWhole(file->GetPath().GetPosixPath(), bytes, mosa::kMaxBagXMLBytes)) {
    if (mosa::VValueBag* bag = mosa::ReadBagFromXML(bytes, kDatabaseShortcutElement)) return bag;
  }
  return new mosa::VValueBag();
}

bool ReadDatabaseLinkFile(mosa::VFile* file, VDatabaseStartupParameters& parameters) {
  std::string bytes;
  if (file == nullptr || !ReadWhole(file->GetPath().GetPosixPath(), bytes, mosa::kMaxBagXMLBytes)) return false;
  mosa::VRefPtr<mosa::VValueBag> bag(mosa::ReadBagFromXML(bytes, kDatabaseShortcutElement));
  if (!bag) return false;
  parameters.LoadFromBag(*bag);
  return true;
}

// ---- Remembered logins

namespace {

std::string gLoginFolder;

constexpr const char* kLoginsRoot = "remembered_logins";
constexpr const char* kLoginElement = "login";

mosa::VValueBag* ReadLogins() {
  std::string bytes;
  mosa::VValueBag* bag = nullptr;
  if (ReadWhole(VRememberedLogins::GetFilePath(), bytes, mosa::kMaxBagXMLBytes))
    bag = mosa::ReadBagFromXML(bytes, kLoginsRoot);
  return bag != nullptr ? bag : new mosa::VValueBag();
}

}  // namespace

void VRememberedLogins::SetFolder(const std::string& posixFolder) { gLoginFolder = posixFolder; }

std::string VRememberedLogins::GetFilePath() {
  std::string folder = gLoginFolder;
  if (folder.empty()) {
    mosa::VFolder* preferences = RetainKnownFolder(4, true, nullptr);
    if (preferences == nullptr) return {};
    folder = preferences->GetPath().GetPosixPath();
    preferences->Release();
  }
  if (folder.empty()) return {};
  if (folder.back() != '/') folder += '/';
  return folder + kFileName;
}

bool VRememberedLogins::Find(const std::string& key, mosa::VString& user, mosa::VString& password) {
  user.Clear();
  password.Clear();
  mosa::VRefPtr<mosa::VValueBag> all(ReadLogins());
  const mosa::VBagArray* logins = all->GetElements(kLoginElement);
  for (int32_t i = 1; logins != nullptr && i <= logins->GetCount(); ++i) {
    mosa::VValueBag* login = logins->GetNth(i);
    mosa::VString k;
    if (login == nullptr || !login->GetString("database", k) || k.ToUTF8() != key) continue;
    login->GetString("user_name", user);
    login->GetString("password", password);
    return !user.IsEmpty();
  }
  return false;
}

bool VRememberedLogins::Store(const std::string& key, const mosa::VString& user, const mosa::VString& password) {
  const std::string path = GetFilePath();
  if (path.empty() || key.empty()) return false;
  mosa::VRefPtr<mosa::VValueBag> all(ReadLogins());
  mosa::VRefPtr<mosa::VBagArray> kept(new mosa::VBagArray());
  const mosa::VBagArray* logins = all->GetElements(kLoginElement);
  for (int32_t i = 1; logins != nullptr && i <= logins->GetCount(); ++i) {
    mosa::VValueBag* login = logins->GetNth(i);
    mosa::VString k;
    if (login != nullptr && login->GetString("database", k) && k.ToUTF8() != key) kept->AddTail(login);
  }
  if (!user.IsEmpty()) {
    mosa::VRefPtr<mosa::VValueBag> login(new mosa::VValueBag());
    mosa::VString k;
    k.FromUTF8(key);
    login->SetString("database", k);
    login->SetString("user_name", user);
    if (!password.IsEmpty()) login->SetString("password", password);
    kept->AddTail(login.Get());
  }
  mosa::VValueBag out;
  out.SetElements(kLoginElement, kept.Get());
  return WriteWhole(path, BagToXML(out, kLoginsRoot), 0600);
}
