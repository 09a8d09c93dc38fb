// Keyboard manager: settings, keyboard selection per language, key translation with dead keys.
#include "core/text/keyboard/VKeyboardManager.h"

#include <dlfcn.h>
#include <strings.h>

#include <cstring>

#include "core/text/intl/VIntlMgr.h"
#include "core/text/keyboard/KeyboardDefaults.h"
#include "platform/mac/script/ScriptManager.h"

namespace oldmosa {

namespace {

IKeyboardSettingsStore* gStore = nullptr;

// A zero-ended UTF-16 string in a field of the record (host byte order), cut at the field's end.
std::u16string ReadField(const uint8_t* p, size_t size) {
  std::u16string s;
  for (size_t i = 0; i + 1 < size; i += 2) {
    char16_t u;
    std::memcpy(&u, p + i, 2);
    if (u == 0) break;
    s.push_back(u);
  }
  return s;
}

void WriteField(uint8_t* p, size_t size, const std::u16string& s) {
  size_t n = std::min(s.size(), size / 2 - 1);
  std::memcpy(p, s.data(), n * 2);
  std::memset(p + n * 2, 0, size - n * 2);
}

std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t u : s) out.push_back(u < 0x80 ? char(u) : '?');
  return out;
}

template <class F>
void Bind(F& f, const char* name) {
  f = reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

std::string BindConstant(const char* name) {
  auto* p = static_cast<const char* const*>(dlsym(RTLD_DEFAULT, name));
  return p && *p ? std::string(*p) : std::string();
}

int32_t DefaultLcid() {
  VIntlManagerRoot* root = GetIntlManagerRoot();
  return root && root->GetDefaultMgr() ? root->GetDefaultMgr()->GetLcid() : 1033;
}

bool IsInputMethodScript(int16_t script) { return script == 1 || script == 2 || script == 25; }

}  // namespace

void SetKeyboardSettingsStore(IKeyboardSettingsStore* store) { gStore = store; }

KeyboardSettingsRecord MakeKeyboardSettingsRecord(const VKeyboardSettingsV2& settings) {
  KeyboardSettingsRecord r;
  r.version = settings.fVersion;
  r.enabled = settings.fEnabled;
  r.defaultEntry = settings.fDefaultEntry;
  r.entryCount = int32_t(settings.fEntries.size());
  r.entrySize = 1030 + 256;
  r.entries.assign(size_t(r.entryCount) * size_t(r.entrySize), 0);
  uint8_t* p = r.entries.data();
  for (const auto& e : settings.fEntries) {
    WriteField(p, 510, e->fLayoutName);
    std::memcpy(p + 510, &e->fLayoutIdentifier, 4);
    std::memcpy(p + 514, &e->fLcid, 4);
    WriteField(p + 518, 510, e->fLanguageConstant);
    std::memcpy(p + 1028, &e->fKind, 2);
    WriteField(p + 1030, size_t(r.entrySize) - 1030, e->fInputSourceId);
    p += r.entrySize;
  }
  return r;
}

void BuildOldKeyboardSettings(const KeyboardSettingsRecord& record,
                              std::vector<std::unique_ptr<VKeyboardInfo_old>>& out) {
  VKeyboardSettingsV2 settings;
  VKeyboardManager::ReadKeyboardSettings(settings, record);
  for (const auto& e : settings.fEntries) {
    auto old = std::make_unique<VKeyboardInfo_old>();
    old->fLayoutName = e->fLayoutName;
    old->fLayoutIdentifier = e->fLayoutIdentifier;
    old->fLcid = e->fLcid;
    old->fLanguageConstant = e->fLanguageConstant;
    old->fKind = e->fKind;
    out.push_back(std::move(old));
  }
}

// ---- input sources ----

xTISManager::xTISManager() {
  Bind(fCreateInputSourceList, "TISCreateInputSourceList");
  Bind(fGetInputSourceProperty, "TISGetInputSourceProperty");
  Bind(fCopyCurrentKeyboardInputSource, "TISCopyCurrentKeyboardInputSource");
  Bind(fCopyCurrentKeyboardLayoutInputSource, "TISCopyCurrentKeyboardLayoutInputSource");
  Bind(fSelectInputSource, "TISSelectInputSource");
  Bind(fDeselectInputSource, "TISDeselectInputSource");
  Bind(fEnableInputSource, "TISEnableInputSource");
  Bind(fDisableInputSource, "TISDisableInputSource");
  Bind(fListGetCount, "TISInputSourceListGetCount");
  Bind(fListGetAt, "TISInputSourceListGetAt");
  Bind(fListRelease, "TISInputSourceListRelease");
  Bind(fRetain, "TISRetainInputSource");
  Bind(fRelease, "TISReleaseInputSource");
  for (int i = 0; i < kConstantCount; ++i) fConstants[i] = BindConstant(kConstantNames[i]);
}

const char* const xTISManager::kConstantNames[kConstantCount] = {
    "kTISPropertyInputSourceCategory", "kTISPropertyInputSourceType", "kTISPropertyInputSourceIsASCIICapable",
    "kTISPropertyInputSourceIsEnableCapable", "kTISPropertyInputSourceIsSelectCapable",
    "kTISPropertyInputSourceIsEnabled", "kTISPropertyInputSourceIsSelected", "kTISPropertyInputSourceID",
    "kTISPropertyBundleID", "kTISPropertyInputModeID", "kTISPropertyLocalizedName",
    "kTISPropertyInputSourceLanguages", "kTISPropertyUnicodeKeyLayoutData", "kTISPropertyIconRef",
    "kTISPropertyIconImageURL", "kTISCategoryKeyboardInputSource", "kTISCategoryPaletteInputSource",
    "kTISCategoryInkInputSource", "kTISTypeKeyboardLayout", "kTISTypeKeyboardInputMethodWithoutModes",
    "kTISTypeKeyboardInputMethodModeEnabled", "kTISTypeKeyboardInputMode", "kTISTypeCharacterPalette",
    "kTISTypeKeyboardViewer", "kTISTypeInk"};

TISInputSourceRef xTISManager::FindInputSourceById(const std::string& id) const {
  if (!fCreateInputSourceList || !fGetInputSourceProperty || !fListGetCount || !fListGetAt || !fListRelease ||
      fConstants[kInputSourceIsSelectCapable].empty())
    return nullptr;
  TISPropertyFilter filter{fConstants[kInputSourceIsSelectCapable].c_str(), true};
  TISInputSourceList* list = fCreateInputSourceList(&filter, false);
  TISInputSourceRef found = nullptr;
  long n = fListGetCount(list);
  for (long i = 0; i < n && !found; ++i) {
    TISInputSourceRef s = fListGetAt(list, i);
    auto* sid = static_cast<const char*>(fGetInputSourceProperty(s, fConstants[kInputSourceID].c_str()));
    if (sid && strcasecmp(sid, id.c_str()) == 0) found = s;
  }
  if (found && fRetain) fRetain(found);
  fListRelease(list);
  return found;
}

// ---- keyboard manager ----

VKeyboardManager::VKeyboardManager() : fInputSources(std::make_unique<xTISManager>()) {
  GetTextServiceLanguage(&fTextServiceScript, nullptr);
  fLayoutIdentifier = int16_t(GetScriptVariable(fTextServiceScript, smScriptKeys));
  KeyboardLayoutRef layout = nullptr;
  const void* data = nullptr;
  if (KLGetKeyboardLayoutWithIdentifier(fLayoutIdentifier, &layout) == 0 &&
      KLGetKeyboardLayoutProperty(layout, kKLuchrData, &data) == 0)
    fLayoutData = static_cast<const UCKeyboardLayout*>(data);
}

VKeyboardManager::~VKeyboardManager() {
  if (fSettings && fInputSources && fInputSources->fRelease)
    for (auto& e : fSettings->fEntries)
      if (e->fInputSource) fInputSources->fRelease(e->fInputSource);
}

void VKeyboardManager::LoadKeyboardSettings() {
  fSettings = std::make_unique<VKeyboardSettingsV2>();
  KeyboardSettingsRecord record;
  if (!gStore || !gStore->GetKeyboardSettings(record)) return;
  ReadKeyboardSettings(*fSettings, record);
  if (fSettings->fEntries.empty() || record.version == -1) BuildDefaultKeyboardSettings(true);
  fDefaultEntry = fSettings->fDefaultEntry;
}

void VKeyboardManager::ReadKeyboardSettings(VKeyboardSettingsV2& settings, const KeyboardSettingsRecord& record) {
  if (record.version <= 0) return;
  settings.fVersion = record.version;
  settings.fEnabled = record.enabled;
  settings.fDefaultEntry = record.defaultEntry;
  // Entries that do not fit in the handed-over data, or are too small to hold their fields, are not read.
  if (record.entryCount <= 0 || record.entrySize < kKeyboardEntryMinSize) return;
  size_t size = size_t(record.entrySize);
  size_t count = std::min(size_t(record.entryCount), record.entries.size() / size);
  const uint8_t* p = record.entries.data();
  for (size_t i = 0; i < count; ++i, p += size) {
    auto info = std::make_unique<VKeyboardInfo>();
    info->fLayoutName = ReadField(p, 510);
    std::memcpy(&info->fLayoutIdentifier, p + 510, 4);
    std::memcpy(&info->fLcid, p + 514, 4);
    info->fLanguageConstant = ReadField(p + 518, 510);
    std::memcpy(&info->fKind, p + 1028, 2);
    info->fInputSourceId = ReadField(p + 1030, size - 1030);
    settings.fEntries.push_back(std::move(info));
  }
}

void VKeyboardManager::BuildDefaultKeyboardSettings(bool save) {
  if (!fSettings) fSettings = std::make_unique<VKeyboardSettingsV2>();
  AppendDefaultKeyboardEntries(*fSettings);
  if (save && gStore) gStore->SaveKeyboardSettings(*fSettings);
}

void VKeyboardManager::KeepKeyScriptInStep(int32_t lcid) {
  int16_t script = int16_t(GetScriptManagerVariable(smKeyScript));
  int16_t keyboard = int16_t(GetScriptVariable(script, smScriptKeys));
  LcidToKeyboard(lcid, keyboard);
  LcidToScript(lcid, script);
  SetScriptVariable(script, smScriptKeys, keyboard);
  SetScriptVariable(smSystemScript, smScriptKeys, keyboard);
  KeyScript(script);
}

bool VKeyboardManager::SelectKeyboardForLanguage(int32_t lcid, bool force) {
  if (!fSettings || fSettings->fEnabled == 0) return false;
  if (lcid == -2) lcid = DefaultLcid();
  if (lcid != fCurrentLanguage || force) {
    int32_t target = lcid == 0 ? DefaultLcid() : lcid;
    for (auto& entry : fSettings->fEntries) {
      if (entry->fLcid != target) continue;
      xTISManager* tis = fInputSources.get();
      if (entry->fInputSource && tis->fSelectInputSource) {
        tis->fSelectInputSource(entry->fInputSource);
        fCurrentLanguage = lcid;
        return true;
      }
      if (entry->fKind == 1 && tis->fSelectInputSource) {
        TISInputSourceRef s = tis->FindInputSourceById(Narrow(entry->fInputSourceId));
        if (s) {
          entry->fInputSource = s;
          tis->fSelectInputSource(s);
          fCurrentLanguage = lcid;
          return true;
        }
      }
      fCurrentLanguage = lcid;
      return false;
    }
  }
  if (lcid == fCurrentLanguage) return false;
  KeepKeyScriptInStep(lcid);
  fCurrentLanguage = lcid;
  return false;
}

int32_t VKeyboardManager::GetKeyboardLayoutId() const {
  if (fTextServiceScript == 1) return 0x4000;
  KeyboardLayoutRef layout = nullptr;
  const void* id = nullptr;
  if (KLGetCurrentKeyboardLayout(&layout) != 0 || KLGetKeyboardLayoutProperty(layout, kKLIdentifier, &id) != 0)
    return 0;
  return int32_t(reinterpret_cast<intptr_t>(id));
}

void VKeyboardManager::RefreshKeyboardLayout() {
  GetTextServiceLanguage(&fTextServiceScript, nullptr);
  int32_t id = GetKeyboardLayoutId();
  if (id == fLayoutIdentifier) return;
  KeyboardLayoutRef layout = nullptr;
  const void* data = nullptr;
  fLayoutData = nullptr;
  if (KLGetKeyboardLayoutWithIdentifier(id, &layout) == 0 && KLGetKeyboardLayoutProperty(layout, kKLuchrData, &data) == 0)
    fLayoutData = static_cast<const UCKeyboardLayout*>(data);
  fLayoutIdentifier = int16_t(id);
  fDeadKeyState = 0;
}

bool VKeyboardManager::Translate(const IntlEventRecord& event, char16_t& out) {
  if (!fLayoutData) return false;
  uint32_t state = fDeadKeyState;
  size_t length = 0;
  uint16_t keyCode = uint16_t((event.message >> 8) & 0xFF);
  uint16_t action = uint16_t(event.what - 3);
  int32_t err = UCKeyTranslate(fLayoutData, keyCode, action, uint32_t(event.modifiers >> 8) & 0xFF, LMGetKbdType(),
                               0, &state, 16, &length, fOutput);
  if (err != 0) return false;
  if (length > 0) {
    bool completedDeadKey = state == 0 && fDeadKeyState != 0;
    bool secondUnit = completedDeadKey && length > 1 && (event.message & 0xFF) != (fLastKeyEvent.message & 0xFF);
    out = secondUnit ? fOutput[1] : fOutput[0];
  }
  fDeadKeyState = state;
  return true;
}

bool VKeyboardManager::TranslateKeyEvent(const IntlEventRecord& event, char16_t& out) {
  uint32_t m = event.message & 0x7FFFFFFF;
  if ((m == 0x5C || m == 0xB4) && event.modifiers == 0) return false;
  RefreshKeyboardLayout();
  if (IsInputMethodScript(fTextServiceScript)) return false;
  return Translate(event, out);
}

bool VKeyboardManager::TrackDeadKey(const IntlEventRecord& event) {
  if (event.what != kKeyUpEvent) return false;
  if (event.when == fLastKeyEvent.when || event.message == fLastKeyEvent.message) return false;
  RefreshKeyboardLayout();
  bool changed = false;
  if (fLayoutData) {
    uint32_t before = fDeadKeyState;
    size_t length = 0;
    UCKeyTranslate(fLayoutData, uint16_t((event.message >> 8) & 0xFF), kUCKeyActionDown,
                   uint32_t(event.modifiers >> 8) & 0xFF, LMGetKbdType(), 0, &fDeadKeyState, 16, &length, fOutput);
    changed = before != fDeadKeyState;
  }
  fLastKeyEvent = event;
  return changed;
}

bool VKeyboardManager::TranslateKeySwitch(const IntlKeySwitchView& keySwitch, char16_t& out) {
  const IntlEventRecord& event = keySwitch.event;
  uint32_t m = event.message & 0x7FFFFFFF;
  if ((m == 0x5C || m == 0xB4) && event.modifiers == 0) return false;
  RefreshKeyboardLayout();
  if (IsInputMethodScript(fTextServiceScript) || ((event.message >> 8) & 0xFF) == 0) {
    if (!keySwitch.holdsText) return false;
    int32_t lcid = fTextServiceScript == 2 ? 1028 : fTextServiceScript == 25 ? 2052
                 : fTextServiceScript == 1 ? 1041 : fCurrentLanguage;
    VIntlMgr* mgr = GetIntlMgr(lcid);
    if (!mgr) return false;
    uint8_t bytes[2];
    size_t n = 0;
    if (keySwitch.hasFirstByte) bytes[n++] = uint8_t(keySwitch.firstByteEvent.message & 0xFF);
    bytes[n++] = uint8_t(event.message & 0xFF);
    char16_t units[2] = {};
    const uint8_t* src = bytes;
    char16_t* dst = units;
    const uint8_t* table = mgr->fConverterData ? mgr->fConverterData->GetTable(VIntlConverterData::kMacToUni) : nullptr;
    bool ok = false;
    if (mgr->fBytesToUni && table) {
      mgr->fBytesToUni(table, src, bytes + n, dst);
      // One unit only, from all the bytes.
      ok = dst - units == 1 && src == bytes + n;
      if (ok) out = units[0];
    }
    mgr->Release();
    return ok;
  }
  return Translate(event, out);
}

}  // namespace oldmosa
