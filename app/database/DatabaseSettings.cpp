// Settings and preferences of the open database: the database settings in the structure, the
// optional user settings chained on them, the local preferences, and their application.
#include "app/database/VZkDatabase_application.h"
#include "app/folders/FolderLocator.h"
#include "app/prefs/ZkPreferenceKeys.h"
#include "app/prefs/ZkSettings.h"
#include "resources/pseudo/CPseudoResManager.h"

namespace {

IAddressFilter* gAddressFilter = nullptr;
constexpr uint32_t kDatabaseSettingsType = 0x44425374;  // 'DBSt'

}  // namespace

void SetAddressFilter(IAddressFilter* filter) { gAddressFilter = filter; }

bool VZkDatabase_application_impl::InitPreferences() {
  using namespace zkprefs::zk;
  if (fDatabaseSettings == nullptr && fOwnContainer != nullptr) {
    fSettingsDelegate = new VDBSettingsDelegate(fOwnContainer);
    fDatabaseSettings = mosa::VPreferences::Create(fSettingsDelegate, DefaultSettingsFile());
  }
  if (fDatabaseSettings != nullptr && fUserSettings == nullptr &&
      fDatabaseSettings->GetValue(general::allow_user_settings) && !IsRemoteDatabase()) {
    // The user settings live in the database's user-settings folder (kind 42), when it exists.
    if (mosa::VFolder* folder = RetainKnownFolder(42, false, &fFolders)) {
      mosa::VFilePath path = folder->GetPath();
      folder->Release();
      path.ToSubFile(UserSettingsFileName());
      auto* file = new mosa::VFile(path);
      fUserSettingsDelegate = new mosa::VFilePreferencesDelegate(file, "preferences");
      file->Release();
      fUserSettings = mosa::VPreferences::Create(fUserSettingsDelegate, fDatabaseSettings);
    }
  }
  if (fDatabaseSettings != nullptr) fUnicodeMode = fDatabaseSettings->GetValue(database::misc::unicode_mode) ? 1 : 0;
  return GetEffectivePreferences() != nullptr;
}

bool VZkDatabase_application_impl::InitLocalPreferences() {
  if (fLocalPreferences != nullptr) return true;
  if (mosa::VFolder* folder = RetainKnownFolder(5, true, &fFolders)) {
    mosa::VFilePath path = folder->GetPath();
    folder->Release();
    {
      path.ToSubFile(mosa::VString("preferences.ZkPreferences"));
      auto* file = new mosa::VFile(path);
      fLocalPreferences = mosa::VPreferences::Create(file, static_cast<mosa::VFile*>(nullptr));
      file->Release();
    }
  }
  if (fLocalPreferences == nullptr) fLocalPreferences = mosa::VPreferences::Create();
  return fLocalPreferences != nullptr;
}

void VZkDatabase_application_impl::ApplyPreferences() {
  using namespace zkprefs::zk;
  mosa::VPreferences* p = GetEffectivePreferences();
  if (p == nullptr) return;
  {
    std::lock_guard<std::recursive_mutex> lock(p->GetLock());
    SetRequestTimeOut(ScaleSettingNumber(p->GetValue(server::network::client_server::connections_timeout), 60));
    fAutoRegisterClients = p->GetValue(server::network::client_server::auto_register_clients) ? 1 : 0;
    fPreventForeignDrop = p->GetValue(interface::misc::prevent_drop_not_coming_from_zk) ? 1 : 0;
    fPeriodAndCommas = p->GetValue(database::misc::period_and_commas_in_numerics) ? 1 : 0;
    fFieldsEnterableInDialogs = p->GetValue(interface::misc::fields_enterable_in_dialogs) ? 1 : 0;
    fRadioButtonsIndependent = p->GetValue(interface::misc::radio_buttons_grouped_by_name) ? 0 : 1;
    // A change of the Unicode mode takes effect at the next open; the stamp tells the editors.
    bool unicode = p->GetValue(database::misc::unicode_mode);
    if ((unicode ? 1 : 0) != fUnicodeMode && GetPseudoResManager() != nullptr) IncrementStructureStamp();
  }
  ++fPreferencesApplied;
}

std::vector<std::string> VZkDatabase_application_impl::MakeAllowDenyTable(mosa::VPreferences* preferences,
                                                                          bool* hasEntries) {
  std::vector<std::string> entries;
  if (hasEntries != nullptr) *hasEntries = false;
  if (preferences == nullptr) return entries;
  std::lock_guard<std::recursive_mutex> lock(preferences->GetLock());
  const mosa::VPreferenceKey& key = zkprefs::zk::server::ip_config::allow_deny_table::allow_deny;
  mosa::VValueBag* table = preferences->RetainBag(key.GetPath(), false);
  if (table == nullptr) return entries;
  const mosa::VBagArray* elements = table->GetElements(key.GetName());
  int32_t count = elements != nullptr ? elements->GetCount() : 0;
  bool made = false;
  for (int32_t i = 0; i < count; ++i) {
    const mosa::VValueBag* e = elements->GetNth(i + 1);  // 1-based
    mosa::VString address;
    bool allow = false;
    if (e == nullptr || !e->GetString("address", address) || !e->GetBool("allow", allow) || address.IsEmpty()) {
      entries.emplace_back();  // a null slot in its place
      continue;
    }
    if (count == 1 && allow && address.ToUTF8() == "*") {
      entries.clear();  // allowing everyone is no table
      break;
    }
    // The whole address: cutting it could turn a narrow rule into a wider one.
    entries.push_back((allow ? "+" : "-") + address.ToUTF8());
    made = true;
  }
  table->Release();
  if (!made) entries.clear();
  if (hasEntries != nullptr) *hasEntries = made;
  return entries;
}

void VZkDatabase_application_impl::ApplyAllowDenyTable(mosa::VPreferences* preferences) {
  if (preferences == nullptr) return;
  bool has = false;
  std::vector<std::string> entries = MakeAllowDenyTable(preferences, &has);
  if (gAddressFilter != nullptr) gAddressFilter->SetAllowDenyTable(entries, has);
}

bool VZkDatabase_application_impl::GetPublicationName(mosa::VString& name) {
  name.Clear();
  if (mosa::VPreferences* p = GetEffectivePreferences()) {
    name = p->GetValue(zkprefs::zk::server::network::options::publication_name);
  }
  if (!name.IsEmpty()) return true;
  GetDatabaseName(name, true);
  return false;
}

void VZkDatabase_application_impl::OnDatabaseSettingsChanged(uint32_t type, int32_t id, int32_t kind) {
  if (type != kDatabaseSettingsType || id != 0 || (kind != 1 && kind != 3)) return;
  VZkDatabase_application* current = GetCurrentApplicationDatabase();
  auto* database = current != nullptr ? static_cast<VZkDatabase_application_impl*>(current) : nullptr;
  if (database == nullptr) return;
  if (mosa::VPreferences* p = database->GetEffectivePreferences()) {
    p->Update();
    database->ApplyPreferences();
  }
}
