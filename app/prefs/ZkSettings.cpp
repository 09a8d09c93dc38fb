// Settings stores and setting conversions.
#include "app/prefs/ZkSettings.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "app/folders/FolderLocator.h"
#include "app/prefs/ZkPreferenceKeys.h"
#include "app/utilities/AppUtilities.h"
#include "core/base/memory/PseudoResourceBlocks.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/resources/ResourceManager.h"
#include "platform/mosa/core/VConstPtrStream.h"
#include "platform/mosa/core/VPtrStream.h"
#include "platform/mosa/xml/VBagXML.h"
#include "resources/files/RemoteFolderFiles.h"

namespace {

constexpr ResType kSettingsResType = mosa::FourCC("DBSt");
constexpr int32_t kUserSettingsFolderKind = 42;
constexpr int32_t kKindBoolean = 6;
constexpr int32_t kKindLong = 9;

}  // namespace

// ---------------------------------------------------------------------------------------------

bool VDBSettingsDelegate::WriteBag(const mosa::VValueBag& bag) {
  if (fContainer == nullptr) return false;
  mosa::VPtrStream stream;
  if (stream.OpenWriting() != mosa::VE_OK) return false;
  const mosa::VError err = bag.WriteToStream(&stream);
  stream.CloseWriting();
  if (err != mosa::VE_OK || stream.GetDataSize() > INT32_MAX) return false;
  return oldmosa::SetContainerResourceData(fContainer, kSettingsResType, 0, stream.GetDataPtr(),
                                           int32_t(stream.GetDataSize())) == 0;
}

mosa::VValueBag* VDBSettingsDelegate::RetainBag() {
  if (fContainer == nullptr) return nullptr;
  Handle copy = nullptr;
  oldmosa::GetContainerResourceCopy(fContainer, kSettingsResType, 0, &copy);
  auto* bag = new mosa::VValueBag;
  if (copy == nullptr) return bag;
  const Size size = GetHandleSize(copy);
  if (size > 0) {
    mosa::VConstPtrStream stream(*copy, size);
    mosa::VError err = stream.OpenReading();
    if (err == mosa::VE_OK) err = bag->ReadFromStream(&stream);
    stream.CloseReading();
    if (err != mosa::VE_OK) {
      bag->Release();
      bag = nullptr;
    }
  }
  DisposeHandle(copy);
  return bag;
}

// ---------------------------------------------------------------------------------------------

mosa::VString UserSettingsFileName() { return mosa::VString((std::string("settings.") + kSettingsExtension).c_str()); }

std::string RemoteSettingsBytes(const mosa::VValueBag& bag) {
  mosa::VString xml;
  bag.DumpXML(xml, mosa::VString("preferences"), true);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + xml.ToUTF8();
}

mosa::VValueBag* ReadRemoteSettingsBytes(const std::string& bytes) {
  return bytes.empty() ? nullptr : mosa::ReadBagFromXML(bytes, "preferences");
}

bool VDBRemoteSettingsDelegate::WriteBag(const mosa::VValueBag& bag) {
  if (fDatabase == nullptr) return false;
  const std::string bytes = RemoteSettingsBytes(bag);
  if (bytes.size() > size_t(INT32_MAX)) return false;
  return PutRemoteDocument(fDatabase, kUserSettingsFolderKind, fFileName, bytes.data(), int32_t(bytes.size())) == 0;
}

mosa::VValueBag* VDBRemoteSettingsDelegate::RetainBag() {
  if (fDatabase == nullptr) return nullptr;
  mosa::VMemoryBuffer buffer;
  if (GetRemoteDocument(fDatabase, kUserSettingsFolderKind, fFileName, buffer) != 0) return nullptr;
  return ReadRemoteSettingsBytes(
      std::string(static_cast<const char*>(buffer.GetDataPtr()), buffer.GetDataSize()));
}

// ---------------------------------------------------------------------------------------------

int32_t ParseFlushBufferDelay(const std::string& text) {
  if (text.empty()) return 0;
  const long long n = std::strtoll(text.c_str(), nullptr, 10);
  return ScaleSettingNumber(n, text.back() == 's' ? 1000 : 60000);
}

int32_t ScaleSettingNumber(long long value, int32_t unit) {
  long long scaled = 0;
  if (__builtin_mul_overflow(value, (long long)unit, &scaled)) return (value < 0) != (unit < 0) ? INT32_MIN : INT32_MAX;
  return scaled > INT32_MAX ? INT32_MAX : scaled < INT32_MIN ? INT32_MIN : int32_t(scaled);
}

std::string FormatFlushBufferDelay(int32_t milliseconds) {
  if (milliseconds % 60000 == 0) return std::to_string(milliseconds / 60000);
  return std::to_string(milliseconds / 1000) + "s";
}

int32_t GetFlushBufferDelay(const mosa::VPreferences& settings) {
  return ParseFlushBufferDelay(settings.GetValue(zkprefs::zk::database::cache::flush_buffer_delay).ToUTF8());
}

void SetFlushBufferDelay(mosa::VPreferences& settings, int32_t milliseconds) {
  settings.SetValue(zkprefs::zk::database::cache::flush_buffer_delay,
                    mosa::VString(FormatFlushBufferDelay(milliseconds).c_str()), true);
}

// ---------------------------------------------------------------------------------------------

namespace {

struct CompatibilityKey {
  const mosa::VPreferenceKey* key;
  int32_t kind;
  bool differs;
};

template <class K>
CompatibilityKey Compat(const mosa::VPreferences& settings, const K& key, int32_t kind) {
  return {&key, kind, settings.GetValue(key) != key.GetDefault()};
}

void AddKeys(const std::vector<CompatibilityKey>& keys, int32_t version, int32_t threshold,
             std::vector<std::string>& paths, std::vector<std::string>& names, std::vector<int32_t>& kinds) {
  for (const CompatibilityKey& k : keys) {
    if (version > threshold && !k.differs) continue;
    std::string path = "/preferences";
    for (const std::string& part : k.key->GetPath()) path += "/" + part;
    paths.push_back(path);
    names.emplace_back(k.key->GetName().View());
    kinds.push_back(k.kind);
  }
}

}  // namespace

void GetSettingsCompatibilityKeys(int32_t compatibilityVersion, const mosa::VPreferences* settings, bool asClient,
                                  std::vector<std::string>& paths, std::vector<std::string>& names,
                                  std::vector<int32_t>& kinds) {
  paths.clear();
  names.clear();
  kinds.clear();
  if (compatibilityVersion == 0 || settings == nullptr) return;
  const mosa::VPreferences& s = *settings;
  namespace misc = zkprefs::zk::interface::misc;
  namespace dbmisc = zkprefs::zk::database::misc;
  namespace server = zkprefs::zk::server::misc;
  namespace web = zkprefs::zk::web::standalone_server::misc;
  namespace remote = zkprefs::zk::web::remote::misc;
  const std::vector<CompatibilityKey> groupA = {
      Compat(s, misc::fields_enterable_in_dialogs, kKindBoolean),
      Compat(s, misc::radio_buttons_grouped_by_name, kKindBoolean),
      Compat(s, misc::platform, kKindLong),
      Compat(s, misc::mac_auto_platform, kKindLong),
      Compat(s, misc::win_auto_platform, kKindLong),
      Compat(s, dbmisc::reload_form_during_print_selection, kKindBoolean),
      Compat(s, dbmisc::automatic_transactions, kKindBoolean),
  };
  const std::vector<CompatibilityKey> groupB = {
      Compat(s, asClient ? remote::use_zkvar_comments : web::use_zkvar_comments, kKindBoolean),
      Compat(s, asClient ? remote::use_new_context_ref_mode : web::use_new_context_ref_mode, kKindBoolean),
      Compat(s, asClient ? remote::remove_slash : web::remove_slash, kKindBoolean),
      Compat(s, misc::prevent_drop_not_coming_from_zk, kKindBoolean),
      Compat(s, server::query_by_formula_on_server, kKindBoolean),
      Compat(s, server::order_by_formula_on_server, kKindBoolean),
      Compat(s, server::query_by_formula_uses_joins, kKindBoolean),
      Compat(s, dbmisc::allow_nested_transactions, kKindBoolean),
      Compat(s, dbmisc::unicode_mode, kKindBoolean),
      Compat(s, dbmisc::period_and_commas_in_numerics, kKindBoolean),
  };
  const std::vector<CompatibilityKey> groupC = {
      Compat(s, asClient ? remote::automatic_variables_management : web::automatic_variables_management, kKindBoolean),
  };
  AddKeys(groupA, compatibilityVersion, 14, paths, names, kinds);
  AddKeys(groupB, compatibilityVersion, 16, paths, names, kinds);
  AddKeys(groupC, compatibilityVersion, 19, paths, names, kinds);
}

// ---------------------------------------------------------------------------------------------

void ReadInputFormShortcuts(const mosa::VPreferences& settings, uint16_t* record, uint8_t* legacyRecord) {
  namespace sc = zkprefs::zk::interface::shortcuts;
  struct Section {
    const zkprefs::LongKey& code;
    const zkprefs::BoolKey& command;
    const zkprefs::BoolKey& alt;
    const zkprefs::BoolKey& shift;
    const zkprefs::BoolKey& ctrl;
  };
  const Section sections[] = {
      {sc::add_subform::key_code, sc::add_subform::command, sc::add_subform::alt, sc::add_subform::shift,
       sc::add_subform::ctrl},
      {sc::accept_input_form::key_code, sc::accept_input_form::command, sc::accept_input_form::alt,
       sc::accept_input_form::shift, sc::accept_input_form::ctrl},
      {sc::cancel_input_form::key_code, sc::cancel_input_form::command, sc::cancel_input_form::alt,
       sc::cancel_input_form::shift, sc::cancel_input_form::ctrl},
  };
  uint16_t words[6];
  for (int i = 0; i < 3; ++i) {
    const Section& s = sections[i];
    words[2 * i] = uint16_t(settings.GetValue(s.code));
    words[2 * i + 1] = uint16_t((settings.GetValue(s.command) ? 0x100 : 0) | (settings.GetValue(s.alt) ? 0x800 : 0) |
                                (settings.GetValue(s.shift) ? 0x200 : 0) | (settings.GetValue(s.ctrl) ? 0x1000 : 0));
  }
  if (record != nullptr) std::memcpy(record, words, sizeof(words));
  if (legacyRecord != nullptr) std::memcpy(legacyRecord + 6, words, sizeof(words));
}

// ---------------------------------------------------------------------------------------------

std::string NormalizeSettingsPath(const std::string& path) {
  const char* blanks = " \t\r\n";
  const size_t first = path.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  std::string p = path.substr(first, path.find_last_not_of(blanks) - first + 1);
  if (p.front() != '/') p.insert(p.begin(), '/');
  if (p != "/" && p.back() == '/') {
    while (!p.empty() && p.back() == '/') p.pop_back();
  }
  return p;
}

void ResolveSettingsPathWithFile(const mosa::VString& path, const std::string& pagesFile, int32_t& kind,
                                 int32_t& page) {
  page = 1;
  std::string p = NormalizeSettingsPath(path.ToUTF8());
  if (p.empty() || p == "/") return;
  std::string bytes;
  if (pagesFile.empty() || mosa::VFile(mosa::VFilePath(pagesFile)).GetContent(bytes, mosa::kMaxBagXMLBytes) != mosa::VE_OK)
    return;
  mosa::VValueBag* table = mosa::ReadBagFromXML(bytes, "prefs_pages");
  if (table == nullptr) return;
  auto same = [](const mosa::VString& a, const std::string& b) { return a.EqualToString(mosa::VString(b.c_str()), false); };
  if (const mosa::VBagArray* legacy = table->GetElements("item_legacy")) {
    for (int32_t i = 1; i <= legacy->GetCount(); ++i) {
      mosa::VString oldPath, newPath;
      if (legacy->GetNth(i)->GetString("old_path", oldPath) && same(oldPath, p)) {
        legacy->GetNth(i)->GetString("new_path", newPath);
        p = newPath.ToUTF8();
        break;
      }
    }
  }
  if (const mosa::VBagArray* items = table->GetElements("item")) {
    for (int32_t i = 1; i <= items->GetCount(); ++i) {
      const mosa::VValueBag* item = items->GetNth(i);
      mosa::VString itemPath;
      if (!item->GetString("path", itemPath) || !same(itemPath, p)) continue;
      int32_t itemPage = 1, itemKind = 0;
      if (item->GetLong("page", itemPage)) page = itemPage;
      if (item->GetLong("kind", itemKind) && (itemKind == 1 || itemKind == 2)) kind = itemKind;
      break;
    }
  }
  table->Release();
}

void ResolveSettingsPath(const mosa::VString& path, int32_t& kind, int32_t& page) {
  mosa::VFolder* resources = RetainKnownFolder(34, false, nullptr);
  std::string file;
  if (resources != nullptr) {
    file = resources->GetPath().GetPosixPath() + "PreferencesPages.xml";
    resources->Release();
  }
  ResolveSettingsPathWithFile(path, file, kind, page);
}

// ---------------------------------------------------------------------------------------------

void ReadAsciiZeroSettings(const mosa::VPreferences* userPreferences, int16_t& zero, int16_t& next,
                           int16_t& noLongDate) {
  StApplicationResFile appFile;
  auto words = [](ResType type, int16_t* out, int count) {
    Handle h = Get1Resource(type, 1);
    if (h == nullptr || *h == nullptr) return;
    const Size size = GetHandleSize(h);
    for (int i = 0; i < count && Size((i + 1) * 2) <= size; ++i) {
      // Loaded through the resource flippers: native order.
      std::memcpy(&out[i], reinterpret_cast<const uint8_t*>(*h) + 2 * i, 2);
    }
  };
  int16_t zr[2] = {48, 0};
  int16_t sh[1] = {0};
  words(mosa::FourCC("ZRNT"), zr, 2);
  words(mosa::FourCC("SHDT"), sh, 1);
  zero = zr[0];
  next = zr[1];
  noLongDate = sh[0];
  if (userPreferences == nullptr) return;
  namespace az = zkprefs::internal::AsciiZeroSuivant;
  if (userPreferences->HasAttribute(az::zero, true)) zero = userPreferences->GetValue(az::zero);
  if (userPreferences->HasAttribute(az::suivant, true)) next = userPreferences->GetValue(az::suivant);
  if (userPreferences->HasAttribute(az::not_use_long_date, true)) noLongDate = userPreferences->GetValue(az::not_use_long_date);
}
