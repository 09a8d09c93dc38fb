// The demo database package, put together in a temporary folder and renamed into place.
#include "app/database/DemoDatabase.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>

#include <filesystem>
#include <initializer_list>

#include "app/database/DatabaseOpen.h"
#include "app/database/VZkDatabase_application.h"
#include "app/prefs/ZkSettings.h"
#include "app/utilities/StructureDefinition.h"
#include "core/base/strings/VSharedUniText.h"
#include "database/VMethodList.h"
#include "language/editor/CParser.h"
#include "language/editor/CodeTextLines.h"
#include "language/values/VZkTokens.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/mosa/core/VBlob.h"
#include "platform/mosa/core/VErrorBase.h"
#include "platform/mosa/core/VFile.h"
#include "resources/pseudo/CPseudoResContainer.h"
#include "resources/pseudo/CPseudoResManager.h"

namespace fs = std::filesystem;

namespace {

constexpr int64_t kMaxMethodTextBytes = 1024 * 1024;
constexpr int64_t kMaxPictureBytes = 16 * 1024 * 1024;
constexpr int32_t kDataFileMode = 2;  // as the open chain creates a new data file

// Removes the temporary folder unless kept.
class StTemporaryFolder {
 public:
  explicit StTemporaryFolder(const fs::path& parent) {
    std::string pattern = (parent / ".Demo.zkbase-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    fPath = pattern;
    std::error_code ec;
    fs::permissions(fPath, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec, ec);
  }
  ~StTemporaryFolder() {
    std::error_code ec;
    if (!fPath.empty()) fs::remove_all(fPath, ec);
  }
  const fs::path& Path() const { return fPath; }
  void Keep() { fPath.clear(); }

 private:
  fs::path fPath;
};

// The editor's check of each line of the text (a line ending with a backslash goes on in the
// next): false with the line's number and message for the first line that fails.
bool CheckLines(const std::string& text, std::string* error) {
  std::string logical;
  int32_t number = 0, first = 1;
  size_t begin = 0;
  while (begin <= text.size()) {
    size_t end = text.find('\r', begin);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(begin, end - begin);
    ++number;
    begin = end + 1;
    if (!line.empty() && line.back() == '\\' && begin <= text.size()) {
      line.pop_back();
      logical += line;
      continue;
    }
    logical += line;
    mosa::VString source;
    source.FromUTF8(logical);
    oldmosa::VSharedUniText shared;
    shared.FromUniChars(source.GetCPointer(), source.GetLength());
    CParser parser(true, nullptr, false);
    parser.Parse(nullptr, shared, true, nullptr, false);
    mosa::VString message;
    bool syntaxGiven = false;
    if (!parser.CheckLine(message, 0, syntaxGiven, false)) {
      *error = "line " + std::to_string(first) + ": " + message.ToUTF8();
      return false;
    }
    logical.clear();
    first = number + 1;
  }
  return true;
}

// The structure's tables against the definition's; the definition's elements were refused when
// they differ (the structure is made anyway).
bool HasDefinitionTables(dbmg::CDBZkBase* base, const mosa::VFile& definitionFile) {
  mosa::VValueBag* definition = ReadStructureDefinition(&definitionFile);
  if (definition == nullptr) return false;
  const int32_t wanted = definition->GetElementsCount("table");
  definition->Release();
  return wanted > 0 && base->CountTables() == wanted;
}

// The element of the settings' root at the path, made when missing.
mosa::VValueBag* SettingsElement(mosa::VValueBag* bag, std::initializer_list<const char*> path) {
  for (const char* name : path) {
    mosa::VValueBag* child = bag->GetUniqueElement(name);
    if (child == nullptr) {
      child = new mosa::VValueBag();
      bag->AddElement(name, child);
      child->Release();
    }
    bag = child;
  }
  return bag;
}

// The demo's servers: the web server published at start-up on the loopback address; the
// client-server on its port, encrypted, without answering discovery queries.
bool WriteServerSettings(CPseudoResContainer* store, const DemoDatabaseSources& sources) {
  const int32_t webPort = sources.webPort, serverPort = sources.serverPort;
  VDBSettingsDelegate delegate(store);
  mosa::VRefPtr<mosa::VValueBag> root(delegate.RetainBag());
  if (!root) root = mosa::VRefPtr<mosa::VValueBag>(new mosa::VValueBag());
  if (webPort > 0) {
    mosa::VValueBag* bag = SettingsElement(root.Get(), {"com.zk", "web", "standalone_server", "configuration"});
    bag->SetBool("publish_at_startup", true);
    bag->SetLong("ip_address", int32_t(0x7F000001));
    bag->SetLong("port_number", webPort);
    if (sources.httpsPort > 0) bag->SetLong("https_port_number", sources.httpsPort);
    bag->SetBool("allow_ssl", sources.allowSSL);
  }
  if (serverPort > 0) {
    mosa::VValueBag* bag = SettingsElement(root.Get(), {"com.zk", "server", "network", "options"});
    bag->SetBool("publish_at_startup", false);
    bag->SetLong("publication_port", serverPort);
    SettingsElement(root.Get(), {"com.zk", "server", "network", "client_server"})->SetBool("use_encryption", true);
  }
  return delegate.WriteBag(*root);
}

// The project-method table of the methods' records.
std::vector<uint8_t> ProjectMethodTable(const std::vector<MethodRecord>& records) {
  std::vector<uint8_t> table(oldmosa::kMethodListHeaderSize + sizeof(MethodRecord) * records.size(), 0);
  const int16_t format = -1;
  const int32_t count = int32_t(records.size());
  std::memcpy(table.data(), &format, 2);
  std::memcpy(table.data() + 4, &count, 4);
  if (!records.empty())
    std::memcpy(table.data() + oldmosa::kMethodListHeaderSize, records.data(),
                sizeof(MethodRecord) * records.size());
  return table;
}

// The project methods' code and their table into the container.
bool WriteProjectMethods(CPseudoResContainer* store, const std::vector<DemoProjectMethod>& methods,
                         std::string* error) {
  std::vector<MethodRecord> records;
  for (const DemoProjectMethod& method : methods) {
    if (method.name.empty() || method.name.size() > 31) {
      *error = "the project method name \"" + method.name + "\" is empty or too long";
      return false;
    }
    mosa::VRefPtr<VZkTokens> tokens(CompileMethodTextFile(method.textFile, error));
    if (!tokens) return false;
    MethodRecord record = {};
    record.name[0] = uint8_t(method.name.size());
    std::memcpy(record.name + 1, method.name.data(), method.name.size());
    record.id = StoreMethodCodeIn(store, tokens.Get());
    record.web = method.web ? 1 : 0;
    if (record.id == 0) {
      *error = "the project method " + method.name + " cannot be stored";
      return false;
    }
    records.push_back(record);
  }
  const std::vector<uint8_t> table = ProjectMethodTable(records);
  if (store->AddResourceData(table.data(), int32_t(table.size()), oldmosa::kMethodListType, 0, nullptr, nullptr, 0) !=
      0) {
    *error = "the project methods cannot be stored";
    return false;
  }
  return true;
}

// Database methods 1 (and 8 when given) into the structure's container: their code, then the
// list; the project methods; the server settings when asked.
bool WriteOnStartupMethod(dbmg::CDBZkBase* base, VZkTokens* tokens, const DemoDatabaseSources& sources,
                          std::string* error) {
  const int32_t webPort = sources.webPort, serverPort = sources.serverPort;
  CPseudoResManager* manager = GetPseudoResManager();
  if (manager == nullptr) {
    *error = "no pseudo-resource manager";
    return false;
  }
  CPseudoResContainer* store = manager->OpenDBZk(nullptr, base, false);
  if (store == nullptr) {
    *error = "the structure's resources cannot be opened";
    return false;
  }
  std::vector<int32_t> ids = {StoreMethodCodeIn(store, tokens)};
  bool ok = ids[0] != 0;
  // The web-authentication method is database method 8.
  if (ok && !sources.onWebAuthenticationMethod.empty()) {
    mosa::VRefPtr<VZkTokens> authentication(CompileMethodTextFile(sources.onWebAuthenticationMethod, error));
    ok = authentication && (ids.resize(8, 0), ids[7] = StoreMethodCodeIn(store, authentication.Get())) != 0;
    if (!ok && !authentication) {
      manager->UnlinkContainer(store);
      store->Close(true);
      return false;
    }
  }
  ok = ok && WriteDatabaseMethodIDs(store, ids);
  if (!ok) *error = "the database methods cannot be stored";
  if (ok && !sources.projectMethods.empty()) ok = WriteProjectMethods(store, sources.projectMethods, error);
  if (ok && (webPort > 0 || serverPort > 0) && !(ok = WriteServerSettings(store, sources)))
    *error = "the server settings cannot be stored";
  manager->UnlinkContainer(store);
  store->Close(true);
  return ok;
}

// The records with a picture, in the new data file of the open base.
bool WritePictureRecords(dbmg::CDBZkManager* engine, dbmg::CDBZkBase* base,
                         const std::vector<DemoPictureRecord>& records, std::string* error) {
  if (records.empty()) return true;
  mosa::VRefPtr<dbmg::CDBZkUser> user(engine->NewUser(nullptr));
  mosa::VRefPtr<dbmg::CDBZkBaseContext> context(user ? base->NewContext(user.Get()) : nullptr);
  if (!context) {
    *error = "cannot write records into the new data file";
    return false;
  }
  for (const DemoPictureRecord& record : records) {
    mosa::VFile file{mosa::VFilePath(record.file)};
    std::string bytes;
    if (!file.Exists() || file.GetContent(bytes, kMaxPictureBytes) != mosa::VE_OK || bytes.empty()) {
      *error = "cannot read the picture " + record.file;
      return false;
    }
    mosa::VString tableName, fieldName;
    tableName.FromUTF8(record.table);
    fieldName.FromUTF8(record.field);
    mosa::VRefPtr<dbmg::CDBZkTable> table(base->RetainTableByName(std::u16string(tableName.View())));
    mosa::VRefPtr<dbmg::CDBZkField> field(table ? table->RetainFieldByName(std::u16string(fieldName.View())) : nullptr);
    dbmg::VError err = mosa::VE_OK;
    mosa::VRefPtr<dbmg::CDBZkRecord> row(field ? table->NewRecord(context.Get(), &err) : nullptr);
    mosa::VString keyName;
    keyName.FromUTF8(record.keyField);
    mosa::VRefPtr<dbmg::CDBZkField> keyField(table ? table->RetainFieldByName(std::u16string(keyName.View())) : nullptr);
    auto* blob = row ? dynamic_cast<mosa::VBlob*>(row->GetFieldValue(field->GetFieldNumber(), true)) : nullptr;
    auto* key = row && keyField ? dynamic_cast<mosa::VValueSingle*>(row->GetFieldValue(keyField->GetFieldNumber(), true))
                                : nullptr;
    if (key != nullptr) key->FromLong(record.key);
    if (blob == nullptr || key == nullptr || blob->PutData(bytes.data(), int64_t(bytes.size())) != mosa::VE_OK ||
        !row->Save(&err)) {
      *error = "cannot store the picture of " + record.table + "." + record.field;
      return false;
    }
  }
  return true;
}

}  // namespace

VZkTokens* CompileMethodTextFile(const std::string& path, std::string* error) {
  mosa::VFile file{mosa::VFilePath(path)};
  std::string bytes;
  if (!file.Exists() || file.GetContent(bytes, kMaxMethodTextBytes) != mosa::VE_OK) {
    *error = "cannot read the method text " + path;
    return nullptr;
  }
  // Lines end at carriage returns in method text.
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text.push_back(bytes[i] == '\n' ? '\r' : bytes[i]);
  }
  while (!text.empty() && text.back() == '\r') text.pop_back();
  if (!CheckLines(text, error)) {
    *error = path + ", " + *error;
    return nullptr;
  }
  mosa::VString source;
  source.FromUTF8(text);
  VZkTokens* tokens = NewTokensFromText(nullptr, source);
  if (tokens == nullptr) *error = "the method text " + path + " cannot be made into code";
  return tokens;
}

bool MakeDemoDatabase(const std::string& folder, const DemoDatabaseSources& sources, std::string* packagePath,
                      bool* made, std::string* error) {
  std::string ignored;
  if (error == nullptr) error = &ignored;
  if (made != nullptr) *made = false;
  std::error_code ec;
  const fs::path parent = fs::absolute(folder, ec);
  const fs::path package = parent / kDemoPackageName;
  if (packagePath != nullptr) *packagePath = package.string();
  if (fs::exists(fs::symlink_status(package, ec))) {
    if (fs::is_directory(package, ec)) return true;
    *error = package.string() + " exists and is not a folder";
    return false;
  }
  if (!fs::is_directory(parent, ec) && !fs::create_directories(parent, ec)) {
    *error = "cannot make the folder " + parent.string();
    return false;
  }
  mosa::VFile definition{mosa::VFilePath(sources.definitionFile)};
  if (!definition.Exists()) {
    *error = "cannot read the structure definition " + sources.definitionFile;
    return false;
  }
  mosa::VRefPtr<VZkTokens> tokens(CompileMethodTextFile(sources.onStartupMethod, error));
  if (!tokens) return false;

  StTemporaryFolder work(parent);
  if (work.Path().empty()) {
    *error = "cannot make a temporary folder in " + parent.string();
    return false;
  }
  const fs::path structurePath = work.Path() / kDemoStructureName;
  const fs::path dataPath = work.Path() / kDemoDataName;
  mosa::VFile structure{mosa::VFilePath(structurePath.string())};
  InstallStructureElementsCreator();
  if (!CreateStructureFile(structure, &definition, nullptr, false)) {
    *error = "cannot make the structure file";
    return false;
  }
  dbmg::CDBZkManager* engine = dbmg::CDBZkManager::New();
  dbmg::VError err = mosa::VE_OK;
  dbmg::CDBZkBase* base = engine->OpenBase(structurePath.string(), 0, &err, true);
  bool ok = base != nullptr;
  if (!ok) *error = "cannot open the new structure file";
  if (ok && !(ok = HasDefinitionTables(base, definition)))
    *error = "the structure definition's tables could not be made";
  if (ok) ok = WriteOnStartupMethod(base, tokens.Get(), sources, error);
  if (ok && !(ok = GetDataFileEngine().CreateData(base, dataPath.string(), kDataFileMode, std::string()) == mosa::VE_OK))
    *error = "cannot make the data file";
  if (ok) ok = WritePictureRecords(engine, base, sources.pictureRecords, error);
  if (base != nullptr) {
    base->CloseBase(true);
    base->Release();
  }
  engine->FlushCache(true);
  engine->Release();
  if (ok && !sources.webFolder.empty()) {
    fs::copy(sources.webFolder, work.Path() / "WebFolder", fs::copy_options::recursive, ec);
    if (ec) {
      ok = false;
      *error = "cannot copy the web folder " + sources.webFolder;
    }
  }
  if (!ok) return false;
  // Never over a package made meanwhile: that one is left as it is.
  if (renameat2(AT_FDCWD, work.Path().c_str(), AT_FDCWD, package.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno == EEXIST || errno == ENOTEMPTY) return true;
    *error = "cannot move the package into place: " + std::string(strerror(errno));
    return false;
  }
  work.Keep();
  if (made != nullptr) *made = true;
  return true;
}
