// The open chain of the application database object: the structure, its description, settings,
// login, lists and methods, the data file with its journal, then the language runtime and the
// services of the open database. Each step answers a boolean; the first false ends the chain.
#include <cstring>

#include "app/database/VZkDatabase_application.h"
#include "app/database/LoginDialog.h"
#include "design/toolbox/security/PasswordThrottle.h"
#include "language/runtime/ModeContexts.h"
#include "design/toolbox/security/VSecurityManager.h"
#include "app/prefs/ZkPreferenceKeys.h"
#include "app/prefs/ZkSettings.h"
#include "app/database/ServerCredentials.h"
#include "app/database/DatabaseLog.h"
#include "app/folders/FolderLocator.h"
#include "platform/mosa/app/VProcess.h"
#include "app/startup/VZkCoreApplication.h"
#include "app/services/PluginHostWiring.h"
#include "plugins/host/PluginHostServices.h"
#include "language/runtime/InterpretedContext.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/mac/memory/MacMemory.h"
#include "resources/pseudo/CPseudoResManager.h"
#include "server/xml/XMLMgr.h"

namespace {

dbmg::CDBZkManager* Engine() {
  if (VZkCoreApplication* app = VZkCoreApplication::Get()) {
    if (dbmg::CDBZkManager* engine = app->GetEngine()) return engine;
  }
  static dbmg::CDBZkManager* own = dbmg::CDBZkManager::New();
  return own;
}

int32_t ErrorNumber(dbmg::VError err) { return mosa::NumberFromVError(err); }
bool IsEngineError(dbmg::VError err, int32_t n) {
  return mosa::ComponentFromVError(err) == dbmg::kCOMPONENT_DBMG && ErrorNumber(err) == n;
}

bool HasExtension(const mosa::VFilePath& path, const char* ext) { return path.GetExtension().ToUTF8() == ext; }

constexpr int32_t kStructureOpenFlags = 0x02;
constexpr int32_t kStructureOpenFlagsKind2 = 0x22;
constexpr int32_t kCatalogOpenFlags = 0x180;
constexpr uint32_t kCompiledCodeType = 0x49583836;  // 'IX86'

// Step results: the open-failed flag keeps the negation of each.
bool Step(bool ok) {
  SetOpenFailed(!ok);
  return ok;
}

}  // namespace

// ---- The structure

bool VZkDatabase_application_impl::OpenLocalStructure(IDatabaseDataTools* tools) {
  mosa::VFile* structure = fStartup != nullptr ? fStartup->GetStructureFile() : nullptr;
  if (structure == nullptr) return false;
  int32_t flags = kStructureOpenFlags;
  if (tools == nullptr && fStartup->GetStructureOpeningMode() == 2) flags = kStructureOpenFlagsKind2;
  if (HasExtension(structure->GetPath(), "ZkCatalog")) flags |= kCatalogOpenFlags;
  fStructureOpenFlags = flags;
  const std::string path = structure->GetPath().GetPosixPath();
  dbmg::VError err = mosa::VE_OK;
  if (!(IsDataToolsMode() && tools != nullptr && !tools->AllowsWriting())) {
    mosa::StErrorContextInstaller quiet(false);  // 1024, 1014, 1011 and framework 5 stay silent
    fEngineBase = Engine()->OpenBase(path, flags, &err, true);
  }
  fStructureWritable = fEngineBase != nullptr ? 1 : 0;
  if (fEngineBase == nullptr) fEngineBase = Engine()->OpenBase(path, flags, &err, false);
  if (fEngineBase == nullptr) {
    const std::string kind = DescribeUnopenableFile(path);
    NoteOpenFailure("the structure file " + path + " " + (kind.empty() ? std::string("does not open") : kind) + " (" +
                    DescribeEngineError(err) + ")");
    return false;
  }
  if (::GetPseudoResManager() == nullptr) CreatePseudoResManager();
  CPseudoResManager* manager = ::GetPseudoResManager();
  if (manager == nullptr) return false;
  fOwnContainer = manager->OpenDBZk(structure, fEngineBase, fStructureWritable == 0);
  if (fOwnContainer == nullptr) return false;
  manager->SetBaseContainer(fOwnContainer);
  if (fStructureWritable == 0 && !IsDataToolsMode()) {
    // The settings are not made yet at this step: read them through a short-lived object.
    VDBSettingsDelegate delegate(fOwnContainer);
    mosa::VPreferences* settings = mosa::VPreferences::Create(&delegate, static_cast<mosa::VFile*>(nullptr));
    bool allowed = settings == nullptr ||
                   settings->GetValue(zkprefs::zk::interface::developper::allow_read_only_structure);
    if (settings != nullptr) settings->Release();
    if (!allowed && !GetDatabaseOpenUI().AskOkCancelLocalized(1017, 39)) return false;
  }
  structure->Retain();
  fStructureFile = structure;
  fReloadAllowed = 1;
  return true;
}

bool VZkDatabase_application_impl::OpenRemoteStructure() {
  IServerConnector* connector = GetServerConnector();
  if (connector == nullptr || fStartup == nullptr) return false;
  ServerConnection c;
  dbmg::VError err = connector->ConnectToServer(fStartup, c);
  bool ok = err == mosa::VE_OK && c.info != nullptr;
  if (ok) {
    mosa::VValueBag& info = *c.info;
    bool small = true, structureWritable = false, dataWritable = false;
    int32_t mode = 0;
    info.GetBool("small_endian", small);
    fServerSmallEndian = small ? 1 : 0;
    info.GetString("structure_file_name", fRemoteStructureFileName);
    info.GetString("data_file_name", fRemoteDataFileName);
    info.GetString("database_name", fDatabaseName);
    info.GetUUID("dbzk_context_uuid", fContextUUID);
    info.GetUUID("server_user_uuid", fServerUserUUID);
    info.GetBool("is_structure_writable", structureWritable);
    info.GetBool("is_data_writable", dataWritable);
    fStructureWritable = structureWritable ? 1 : 0;
    fDataWritable = dataWritable ? 1 : 0;
    if (info.GetLong("opening_mode", mode) && mode == 1) SetCompiledMode(1);
    mosa::VUUID uuid;
    // The remote engine base comes with the client/server layer: without the structure's
    // identity there is nothing to open, and with it the remote base is not built yet.
    ok = info.GetUUID("database_uuid", uuid) && false;
  }
  if (c.connection != 0) connector->CloseConnection(c.connection);
  if (c.info != nullptr) c.info->Release();
  return ok;
}

bool VZkDatabase_application_impl::InitParam() {
  fReloadAllowed = 1;
  if (!LoadCheckedDescription()) return false;
  int16_t signature = 0;
  std::memcpy(&signature, *fStructureDescription, 2);
  return signature == oldmosa::kStructureSignature;
}

bool VZkDatabase_application_impl::InitLegacyPreferences() {
  fLegacyPreferences.assign(92, 0);
  return true;
}

bool VZkDatabase_application_impl::LogIn() {
  // The structure's users and groups, created when it has none.
  if (fOwnContainer != nullptr) {
    auto security = std::make_unique<VSecurityManager>(&fSecurityDatabase, fOwnContainer);
    if (security->Load()) {
      fSecurity = std::move(security);
      fSecurity->UpgradeToVersion2();
    }
  }
  if (fSecurity == nullptr) {
    SetCurrentUserNumber(1);
    return true;
  }
  VSecurityToken_Zk* token = nullptr;
  if (fSecurity->IsPasswordSystemOff()) {
    token = fSecurity->RetainToken(kDesignerID, mosa::VString(), false);
  } else {
    // The start-up's user and password (a digest is never taken), the default user, the
    // remembered login, else the login dialog's.
    LoginDialogSettings settings;
    if (mosa::VPreferences* p = GetEffectivePreferences()) {
      namespace user = zkprefs::zk::interface::user;
      settings.displayList = p->GetValue(user::display_list);
      settings.sortList = p->GetValue(user::sort_list);
      settings.canChangePassword = p->GetValue(user::can_change_password);
      settings.defaultUser = p->GetValue(user::default_user);
    }
    int16_t loginResult = 0;
    token = LoginDialog(fSecurity.get(), settings, fStartup, false, &loginResult);
    if (token == nullptr) GetPasswordThrottle().NoteFailure(std::string());
  }
  if (token == nullptr || !fSecurity->LoginToken(token, 1, false)) {
    if (token != nullptr) token->Release();
    SetCurrentUserNumber(0);
    NoteOpenFailure("the login was refused");
    return false;
  }
  SetCurrentUserNumber(token->GetUserID());
  token->Release();
  return true;
}

bool VZkDatabase_application_impl::ConfigureCache() {
  if (!IsRemoteDatabase()) {
    SetCompiledMode(0);
    int16_t pending = GetLastOpenError();
    if (pending != 0) return false;
    int32_t state = 0;
    if (GetPseudoResManager() != nullptr && GetCompiledCodeState(&state) != 0) SetCompiledMode(1);
  }
  if (IsOpenFailed()) return true;
  if (GetLastOpenError() == 0 && GetCurrentUserNumber() == 0) SetLastOpenError(3);
  // The engine sizes its cache itself; the cache settings are read by ApplyPreferences.
  return true;
}

// ---- The chain

void VZkDatabase_application_impl::ReportOpenError() {
  if (GetLastOpenError() == kDataFileCancelled || GetDatabaseToOpenNext() != nullptr) return;
  mosa::VErrorContext* context = mosa::VErrorTaskContext::GetCurrent()->GetLastContext();
  if (context != nullptr && context->GetLastError() != mosa::VE_OK) return;
  mosa::VString name;
  GetDatabaseName(name, false);
  GetDatabaseOpenUI().RaiseOpenError(kDatabaseDoesNotOpenError, name);
}

bool VZkDatabase_application_impl::Open() {
  SetOpenFailed(false);
  SetLastOpenError(0);
  ClearOpenFailure();
  // Every open document, SAX writer and reader of the previous database goes.
  XMLMgr::DeleteInstance();
  XMLMgr::CreateInstance();
  bool ok = Step(IsRemoteDatabase() ? OpenRemoteStructure() : OpenLocalStructure(nullptr));
  if (ok) OpenLog();
  ok = ok && Step(InitParam());
  ok = ok && Step(InitPreferences() && InitLocalPreferences());
  ok = ok && Step(InitLegacyPreferences());
  ok = ok && Step(LogIn());
  ok = ok && Step(InitTableProxies());
  ok = ok && Step(InitMethodList());
  ok = ok && Step(InitFormLists());
  ok = ok && Step(LoadDatabaseMethods());
  if (ok && !IsRemoteDatabase()) CheckPackageName();
  ok = ok && Step(ConfigureCache());
  if (ok && !IsRemoteDatabase()) {
    int16_t result = OpenDataFile(fStartup);
    SetLastOpenError(result);
    ok = Step(result == 0);
  }
  ok = ok && Step(FinishOpen());
  if (!ok || !IsDatabaseOpenFlag()) {
    SetDatabaseOpenFlag(false);
    ReportOpenError();
    return false;
  }
  LoadRecentTables();
  fOpenTime = mosa::VTime::Now();
  return true;
}

bool VZkDatabase_application_impl::OpenForDataTools(IDatabaseDataTools* tools) {
  // A stale failure of an earlier open must not skip the structure.
  SetOpenFailed(false);
  struct Labelled {
    const char* label;
    std::function<bool()> step;
  } steps[] = {
      {"OpenDBZk", [&] { return OpenLocalStructure(tools); }},
      {"Init_Param", [&] { return InitParam(); }},
      {"Init_LegacyPref", [&] { return InitLegacyPreferences(); }},
      {"Init_CritHandles", [&] { return InitTableProxies(); }},
      {"Init_MethodList", [&] { return InitMethodList(); }},
      {"Init_FormLists", [&] { return InitFormLists(); }},
      {"Init_DatabaseMethods", [&] { return LoadDatabaseMethods(); }},
      {"Init_LanguageRuntime", [&] { return InitLanguageRuntime(false); }},
      {"Init_Menus", [&] { return InitMenus(); }},
  };
  for (const Labelled& s : steps) {
    if (!Step(s.step())) {
      if (tools != nullptr) {
        mosa::VValueBag message;
        message.SetLong("code", 8011);
        message.SetLong("kind", 11);
        message.SetString("text", mosa::VString(s.label));
        tools->ReportMessage(message);
      }
      return false;
    }
  }
  return true;
}

void VZkDatabase_application_impl::OpenLog() {
  if (fLog != nullptr) return;
  mosa::VFolder* folder = RetainKnownFolder(44, true, &fFolders);
  if (folder == nullptr) return;
  mosa::VString name;
  GetDatabaseName(name, true);
  fLog = new VDatabaseLog(folder->GetPath().GetPosixPath(), name.ToUTF8());
  folder->Release();
  if (VDatabaseLog::GetProcessLog() == nullptr) VDatabaseLog::SetProcessLog(fLog);
}

// ---- Language runtime and services

bool VZkDatabase_application_impl::InitLanguageRuntime(bool compiledWanted) {
  if (fLanguageRoot != nullptr) return true;
  if (compiledWanted) {
    int32_t state = GetCompiledCodeState(nullptr);
    bool hasCode = false;
    if (CPseudoResManager* manager = GetPseudoResManager()) {
      int16_t error = 0;
      Handle h = manager->GetResource(kCompiledCodeType, 0, &error);
      hasCode = h != nullptr;
      if (h != nullptr) manager->ReleaseResource(h);  // the manager's handle, not a copy
    }
    if ((state == 1 || state == 2) && !hasCode) {
      GetDatabaseOpenUI().AlertLocalized(164, 7);
      SetLastOpenError(kDataFileCancelled);
      return false;
    }
    // The compiled-mode root when the code loads and links. Machine code is never run: the
    // database still runs interpreted (compiled mode off).
    if (hasCode) {
      VDBLanguageRoot* root = CreateCompiledModeRoot(this, nullptr);
      if (root != nullptr && root->LinkToDatabase(this)) fLanguageRoot = root;
      else if (root != nullptr) root->Release();
    }
  }
  SetCompiledMode(0);
  return MakeLanguageRoot();
}

bool VZkDatabase_application_impl::FinishOpen() {
  SetLastOpenError(0);
  SetOpenFailed(false);
  SetDatabaseOpenFlag(true);
  bool ok = Step(InitLanguageRuntime(GetCompiledMode() != 0 && !IsJustConverted()));
  ok = ok && Step(InitMenus());
  // A failed plug-in load (a duplicate, a refused request) leaves the database usable with the
  // plug-ins listed so far.
  if (ok && !LoadDatabasePlugins()) PluginHostLog("plug-ins not all loaded");
  if (ok) StartServices(fStartup != nullptr && fStartup->fCreateStructureFile);
  if (ok) InitDatabasePlugins();
  if (ok) {
    mosa::VPreferences* preferences = GetEffectivePreferences();
    if (preferences != nullptr) preferences->Retain();
    ApplyPreferences();
    if (preferences != nullptr) preferences->Release();
  }
  return ok;
}

void VZkDatabase_application_impl::StartServices(bool) {
  using namespace zkprefs::zk;
  mosa::VPreferences* p = GetEffectivePreferences();
  ApplyAllowDenyTable(p);
  // No built-in key: the servers' default credentials are made on their first start, in the
  // user's product preferences folder.
  if (mosa::VProcess* process = mosa::VProcess::Get()) {
    if (mosa::VFolder* folder = process->RetainProductSystemFolder(mosa::kProductFolderPreferences, false)) {
      SetServerCredentialsFolder(folder->GetPath().GetPosixPath());
      folder->Release();
    }
  }
  fAutoRegisterClients = p != nullptr && p->GetValue(server::network::client_server::auto_register_clients) ? 1 : 0;
}
