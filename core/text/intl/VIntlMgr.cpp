// International managers and their root; language, script and keyboard tables; the system's language.
//
// Language table 'XDLC' 128 (host byte order): count (16), then 22-byte entries:
//   0 LCID (32), 4 Mac script (16, -1 none), 6 unused, 8 keyboard (16), 10..21 unused.
// Language names 'XDLN' 128: count (16), then LCID (32) and a length-prefixed Mac-set name, back to back.
#include "core/text/intl/VIntlMgr.h"

#include <strings.h>

#include <cstring>

#include "core/text/intl/IntlResources.h"
#include "platform/mac/script/ScriptManager.h"

namespace oldmosa {

namespace {

VIntlManagerRoot* gRoot = nullptr;
VIntlMgr* gCurrent = nullptr;

inline uint16_t Host16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
inline int32_t Host32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

int32_t PrimaryDefault(int32_t lcid) { return 0x400 | (lcid & 0x3FF); }

struct LanguageEntry {
  int32_t lcid;
  int16_t script;
  int16_t keyboard;
};

// The language table read once for the life of the root (every lookup without a root).
struct LanguageTableCache {
  bool loaded = false;
  bool present = false;
  std::vector<LanguageEntry> entries;
};
LanguageTableCache gLanguageTable;

// The entries of 'XDLC' that fit in the resource; false when there is no table.
bool LoadLanguageTable(std::vector<LanguageEntry>& out) {
  std::vector<uint8_t> t;
  if (!GetIntlResource(IntlResType("XDLC"), 128, t) || t.size() < 2) return false;
  size_t count = std::min<size_t>(Host16(t.data()), (t.size() - 2) / 22);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* e = t.data() + 2 + 22 * i;
    out.push_back({Host32(e), int16_t(Host16(e + 4)), int16_t(Host16(e + 8))});
  }
  return true;
}

bool ReadLanguageTable(std::vector<LanguageEntry>& out) {
  if (!gRoot) return LoadLanguageTable(out);
  if (!gLanguageTable.loaded) {
    gLanguageTable.present = LoadLanguageTable(gLanguageTable.entries);
    gLanguageTable.loaded = true;
  }
  out = gLanguageTable.entries;
  return gLanguageTable.present;
}

bool FindScript(const std::vector<LanguageEntry>& table, int32_t lcid, int16_t& script) {
  for (const LanguageEntry& e : table)
    if (e.lcid == lcid && e.script != -1) {
      script = e.script;
      return true;
    }
  return false;
}

// Case tables: count, then ranges of first, last and one replacement per unit.
bool IsValidCaseTable(const std::vector<uint8_t>& t) {
  if (t.size() < 2) return false;
  size_t pos = 2;
  for (size_t r = 0, n = Host16(t.data()); r < n; ++r) {
    if (pos + 4 > t.size()) return false;
    uint16_t first = Host16(&t[pos]), last = Host16(&t[pos + 2]);
    if (last < first) return false;
    pos += 4 + 2 * size_t(last - first + 1);
    if (pos > t.size()) return false;
  }
  return true;
}

// Character sets: count, then ranges of first and last.
bool IsValidCharSet(const std::vector<uint8_t>& t) {
  return t.size() >= 2 && t.size() >= 2 + 4 * size_t(Host16(t.data()));
}

struct LangPair {
  int32_t lcid;
  int16_t mac;
};
const LangPair kMacLanguages[] = {
    {1025, 12}, {1026, 44}, {1027, 130}, {1028, 19}, {1029, 38}, {1030, 7},  {1031, 2},   {1032, 14},
    {1033, 0},  {1034, 6},  {1035, 13},  {1036, 1},  {1037, 10}, {1038, 26}, {1039, 15},  {1040, 3},
    {1041, 11}, {1042, 23}, {1043, 4},   {1044, 9},  {1045, 25}, {1048, 37}, {1049, 32},  {1050, 18},
    {1051, 39}, {1052, 36}, {1053, 5},   {1054, 22}, {1055, 17}, {1057, 81}, {1058, 45},  {1059, 46},
    {1060, 40}, {1062, 28}, {1063, 24},  {1065, 31}, {1066, 80}, {1069, 129}, {1078, 141}, {1080, 30},
    {2052, 33}, {2070, 8},  {2074, 42},  {3082, 6}};

struct NameRow {
  const char* name;
  const char* code;
};
const NameRow kLanguageNames[] = {
    {"Afrikaans", "AF"}, {"Albanian", "SQ"}, {"Arabic", "AR"}, {"Assamese", "AS"}, {"Azerbaijani", "AZ"},
    {"Byelorussian", "BE"}, {"Bulgarian", "BG"}, {"Bengali - Bangla", "BN"}, {"Catalan", "CA"}, {"Czech", "CS"},
    {"Danish", "DA"}, {"German", "DE"}, {"Divehi", "DIV"}, {"Greek", "EL"}, {"English - American", "EN"},
    {"Spanish", "ES"}, {"Estonian", "ET"}, {"Basque", "EU"}, {"Faeroese", "FO"}, {"Finnish", "FI"},
    {"French", "FR"}, {"Persian", "FA"}, {"Galician", "GL"}, {"Gujarati", "GU"}, {"Hindi", "HI"},
    {"Croatian", "HR"}, {"Hungarian", "HU"}, {"Armenian", "HY"}, {"Indonesian", "IN"}, {"Icelandic", "IS"},
    {"Italian", "IT"}, {"Hebrew", "IW"}, {"Japanese", "JA"}, {"Georgian", "KA"}, {"Kazakh", "KK"},
    {"Kannada", "KN"}, {"Korean", "KO"}, {"Kashmiri", "KS"}, {"Konkani", "KOK"}, {"Kirghiz", "KY"},
    {"Lithuanian", "LT"}, {"Latvian - Lettish", "LV"}, {"Macedonian", "MK"}, {"Malayalam", "ML"},
    {"Manipuri", "MNI"}, {"Mongolian", "MN"}, {"Marathi", "MR"}, {"Malay", "MS"}, {"Nepali", "NE"},
    {"Dutch", "NL"}, {"Norwegian", "NO"}, {"Oriya", "OR"}, {"Punjabi", "PA"}, {"Polish", "PL"},
    {"Portuguese", "PT"}, {"Romanian", "RO"}, {"Russian", "RU"}, {"Sanskrit", "SA"}, {"Sindhi", "SD"},
    {"Slovak", "SK"}, {"Slovenian", "SL"}, {"Serbian", "SR"}, {"Swedish", "SV"}, {"Swahili", "SW"},
    {"Syriac", "SYR"}, {"Tamil", "TA"}, {"Tegulu", "TE"}, {"Thai", "TH"}, {"Turkish", "TR"}, {"Tatar", "TT"},
    {"Ukrainian", "UK"}, {"Urdu", "UR"}, {"Uzbek", "UZ"}, {"Vietnamese", "VI"}, {"Chinese", "ZH"}};

bool LocaleToLanguage(const std::string& s, int16_t& language) {
  int16_t lang = 0, region = 0;
  if (LocaleStringToLangAndRegionCodes(s.c_str(), &lang, &region) != 0) return false;
  language = lang;
  return true;
}

}  // namespace

VIntlManagerRoot* GetIntlManagerRoot() { return gRoot; }
VIntlMgr* GetCurrentIntlMgr() { return gCurrent; }

void SetCurrentIntlMgr(VIntlMgr* mgr) {
  if (mgr == gCurrent) {
    if (mgr) mgr->Release();
    return;
  }
  mosa::ReleaseRefCountable(&gCurrent);
  gCurrent = mgr;
}

// ---- languages ----

int16_t GetSystemLanguage() {
  int16_t script = 0, language = langUnspecified;
  if (RevertTextEncodingToScriptInfo(CFStringGetSystemEncoding(), &script, &language, nullptr) == 0 &&
      language != langUnspecified)
    return language;
  const IntlEnvironment& env = GetIntlEnvironment();
  if (env.appleLanguages.empty()) return langUnspecified;
  std::string first = env.appleLanguages.front().substr(0, 1023);
  for (char c : first)
    if (uint8_t(c) >= 0x80) return langUnspecified;  // not ASCII
  if (LocaleToLanguage(first, language)) return language;
  std::string code;
  if (LanguageNameToCode(first, code)) return LocaleToLanguage(code, language) ? language : langUnspecified;
  if (!env.dockLocale.empty() && LocaleToLanguage(env.dockLocale, language)) return language;
  return langUnspecified;
}

bool LanguageNameToCode(const std::string& name, std::string& code) {
  for (const NameRow& r : kLanguageNames)
    if (strcasecmp(r.name, name.c_str()) == 0) {
      code = r.code;
      return true;
    }
  return false;
}

bool LcidToMacLanguage(int32_t lcid, int16_t& language) {
  if (lcid == 0 || lcid == -1 || lcid == -2) {
    language = GetSystemLanguage();
    return true;
  }
  for (int pass = 0; pass < 2; ++pass) {
    for (const LangPair& p : kMacLanguages)
      if (p.lcid == lcid) {
        language = p.mac;
        return true;
      }
    if (PrimaryDefault(lcid) == lcid) break;
    lcid = PrimaryDefault(lcid);
  }
  language = -1;
  return true;
}

int32_t MacLanguageToLcid(int16_t language) {
  if (language == langUnspecified) {
    int32_t lcid = ScriptToLcid(GetSystemScript());
    return lcid == -2 ? 1033 : lcid;
  }
  if (language == 6) return 3082;
  if (language == 42) return GetSystemScript() == smCyrillic ? 3098 : 2074;
  if (language == 0) return 1033;
  for (const LangPair& p : kMacLanguages)
    if (p.mac == language) return p.lcid;
  return 1033;
}

bool LcidToScript(int32_t lcid, int16_t& script) {
  std::vector<LanguageEntry> table;
  if (!ReadLanguageTable(table)) return false;
  return FindScript(table, lcid, script) || FindScript(table, PrimaryDefault(lcid), script);
}

bool LcidToKeyboard(int32_t lcid, int16_t& keyboard) {
  std::vector<LanguageEntry> table;
  if (!ReadLanguageTable(table)) return false;
  for (const LanguageEntry& e : table)
    if (e.lcid == lcid && e.script != -1) {
      keyboard = e.keyboard;
      return true;
    }
  return false;
}

int32_t ScriptToLcid(int16_t script) {
  std::vector<LanguageEntry> table;
  if (!ReadLanguageTable(table)) return -2;
  for (const LanguageEntry& e : table)
    if (e.script == script) return PrimaryDefault(e.lcid);
  return -2;
}

void GetLanguageList(std::vector<int32_t>* lcids, std::vector<std::string>* names) {
  std::vector<uint8_t> t;
  if (!GetIntlResource(IntlResType("XDLN"), 128, t) || t.size() < 2) return;
  size_t count = Host16(t.data()), pos = 2;
  for (size_t i = 0; i < count; ++i) {
    if (pos + 5 > t.size()) return;
    int32_t lcid = Host32(&t[pos]);
    size_t len = t[pos + 4];
    if (pos + 5 + len > t.size()) return;
    if (lcids) lcids->push_back(lcid);
    if (names) names->emplace_back(reinterpret_cast<const char*>(&t[pos + 5]), len);
    pos += 5 + len;
  }
}

int16_t GetSystemScript() {
  int16_t script = 0;
  RevertTextEncodingToScriptInfo(CFStringGetSystemEncoding(), &script, nullptr, nullptr);
  return script;
}

int16_t GetApplicationScript() {
  int16_t script = 0;
  RevertTextEncodingToScriptInfo(GetApplicationTextEncoding(), &script, nullptr, nullptr);
  return script;
}

uint32_t GetTextEncodingForLcid(int32_t lcid) {
  int16_t script = 0, language = -1;
  LcidToScript(lcid, script);
  LcidToMacLanguage(lcid, language);
  uint32_t encoding = 0;
  if (UpgradeScriptInfoToTextEncoding(script, language, -128, nullptr, &encoding) != 0)
    return CFStringGetSystemEncoding();
  return encoding;
}

int32_t GetWindowsCharset(uint8_t primary) {
  if (primary == 0) {
    VIntlMgr* def = gRoot ? gRoot->GetDefaultMgr() : nullptr;
    primary = uint8_t(def ? def->GetLcid() & 0xFF : 0x09);
  }
  if (primary > 0x65) return 1;
  switch (primary) {
    case 0x01: case 0x20: case 0x29: return 178;
    case 0x02: case 0x19: case 0x22: case 0x23: case 0x2C: case 0x37: case 0x3F: case 0x40: case 0x44: case 0x50:
      return 204;
    case 0x04: return 136;
    case 0x05: case 0x0E: case 0x15: case 0x18: case 0x1A: case 0x1B: case 0x24: case 0x25: case 0x26: case 0x27:
    case 0x43:
      return 238;
    case 0x08: return 161;
    case 0x0D: return 177;
    case 0x11: return 128;
    case 0x12: return 129;
    case 0x1E: return 222;
    case 0x1F: return 162;
    case 0x2A: return 163;
    case 0x17: case 0x28: case 0x2E: case 0x42:
      return 1;
    default:
      if ((primary >= 0x30 && primary <= 0x35) || (primary >= 0x3A && primary <= 0x3D) ||
          (primary >= 0x51 && primary <= 0x55) || (primary >= 0x5B && primary <= 0x5F) ||
          (primary >= 0x62 && primary <= 0x64))
        return 1;
      return 0;
  }
}

// ---- managers ----

VIntlMgr::~VIntlMgr() { mosa::ReleaseRefCountable(&fConverterData); }

bool VIntlMgr::GetDetachedResource(uint32_t type, int16_t id, std::vector<uint8_t>& out) {
  return GetIntlResource(type, id, out);
}

void VIntlMgr::ResolveDefaultLanguage() {
  if (fLcid == -2) fLcid = 0;
  if (fLcid == 0 || fLcid == -1) fLcid = MacLanguageToLcid(GetSystemLanguage());
}

int32_t VIntlMgr::Init(int32_t lcid) {
  fLcid = lcid;
  ResolveDefaultLanguage();
  int32_t index = LcidToConverterIndex(fLcid);
  if (index < 0) index = LcidToConverterIndex(PrimaryDefault(fLcid));
  // A language without a converter of its own converts with the Western European one.
  if (index < 0) index = 0;
  int16_t script = 0;
  fScript = LcidToScript(fLcid, script) ? script : 0;
  fTextEncoding = GetTextEncodingForLcid(fLcid);
  mosa::ReleaseRefCountable(&fConverterData);
  if (gRoot) fConverterData = gRoot->GetConverterData(index);
  if (fConverterData) {
    fBytesToUni = fConverterData->GetBytesToUniProc();
    fUniToBytes = fConverterData->GetUniToBytesProc();
  }
  int32_t primary = fLcid & 0x3FF;
  fRightToLeft = primary == 1 || primary == 13 || primary == 32 || primary == 41;
  fComplexScript = fRightToLeft || primary == 57;

  struct CaseSlot {
    IntlTable* table;
    const char* type;
  };
  const CaseSlot cases[] = {{&fLowerCase, "lwrn"}, {&fLowerCaseVariant, "lwra"}, {&fUpperCase, "uprn"},
                            {&fUpperCaseVariant, "upra"}};
  for (const CaseSlot& c : cases) {
    if (c.table->loaded) continue;
    uint32_t type = uint32_t(uint8_t(c.type[0])) << 24 | uint32_t(uint8_t(c.type[1])) << 16 |
                    uint32_t(uint8_t(c.type[2])) << 8 | uint8_t(c.type[3]);
    std::vector<uint8_t>& d = c.table->data;
    bool ok = (GetDetachedResource(type, int16_t(fLcid & 0xFFFF), d) && IsValidCaseTable(d)) ||
              (GetDetachedResource(type, 0, d) && IsValidCaseTable(d));
    if (!ok) {
      d.clear();
      return kIntlResourceMissing;
    }
    c.table->loaded = true;
  }
  for (int16_t i = 0; i < 4; ++i) {
    IntlTable& set = fCharSets[i];
    if (set.loaded) continue;
    if (!GetDetachedResource(IntlResType("uset"), i, set.data) || !IsValidCharSet(set.data)) {
      set.data.clear();
      return kIntlResourceMissing;
    }
    set.loaded = true;
  }
  return 0;
}

// ---- root ----

VIntlManagerRoot::VIntlManagerRoot(int32_t lcid) {
  gRoot = this;
  KeyScript(-7);
  if (lcid != 0) {
    int16_t script = int16_t(GetScriptManagerVariable(smKeyScript));
    int16_t keyboard = int16_t(GetScriptVariable(script, smScriptKeys));
    LcidToKeyboard(lcid, keyboard);
    LcidToScript(lcid, script);
    SetScriptVariable(script, smScriptKeys, keyboard);
    SetScriptVariable(smSystemScript, smScriptKeys, keyboard);
    KeyScript(script);
  }
  fSystemScriptDoubleByte = (GetScriptVariable(GetSystemScript(), smScriptFlags) & (1 << smsfSingByte)) == 0;
  fApplicationLcid = ScriptToLcid(GetApplicationScript());
  fDefaultMgr = new VIntlMgr;
  if (fDefaultMgr->Init(lcid) == kIntlResourceMissing) fDefaultMgr->Init(1033);
  fDefaultMgr->Retain();
  fManagers[0] = fDefaultMgr;
}

VIntlManagerRoot::~VIntlManagerRoot() {
  for (VIntlConverterData*& c : fConverters) mosa::ReleaseRefCountable(&c);
  mosa::ReleaseRefCountable(&fInputMgr);
  mosa::ReleaseRefCountable(&fDefaultMgr);
  for (auto& [lcid, mgr] : fManagers) mgr->Release();
  fManagers.clear();
  if (gRoot == this) {
    gRoot = nullptr;
    gLanguageTable = LanguageTableCache();
  }
}

VIntlMgr* VIntlManagerRoot::GetMgr(int32_t lcid) {
  auto it = fManagers.find(lcid);
  if (it != fManagers.end()) {
    it->second->Retain();
    return it->second;
  }
  auto* mgr = new VIntlMgr;
  if (mgr->Init(lcid) == kIntlResourceMissing) mgr->Init(fDefaultMgr->GetLcid());
  fManagers[lcid] = mgr;
  mgr->Retain();
  return mgr;
}

VIntlMgr* VIntlManagerRoot::GetInputMgr() {
  if (fInputMgr) fInputMgr->Retain();
  return fInputMgr;
}

VIntlConverterData* VIntlManagerRoot::GetConverterData(int32_t index) {
  if (index < 0 || index >= kIntlConverterCount) return nullptr;
  if (!fConverters[index]) fConverters[index] = new VIntlConverterData(index);
  fConverters[index]->Retain();
  return fConverters[index];
}

// ---- program-wide entry points ----

VIntlMgr* IntlInit(int32_t lcid) {
  if (!gRoot) new VIntlManagerRoot(lcid);
  InstallMosaLikeComparer(true);
  SetCurrentIntlMgr(GetIntlMgr(0));
  return gCurrent;
}

void IntlDeinit() {
  InstallMosaLikeComparer(false);
  mosa::ReleaseRefCountable(&gCurrent);
  delete gRoot;
  gRoot = nullptr;
}

VIntlMgr* CreateIntlManager(int32_t lcid) { return IntlInit(lcid); }

void FinishIntlSetUp(VIntlMgr*) { InitKeyboardSettings(gRoot); }

void ReleaseIntlManager() { IntlDeinit(); }

VIntlMgr* GetIntlMgr(int32_t lcid) { return gRoot ? gRoot->GetMgr(lcid) : nullptr; }

bool SelectInputLanguage(VIntlManagerRoot* root, int32_t lcid, bool force) {
  if (!root) return false;
  VIntlMgr* mgr = root->GetMgr(lcid);
  if (!mgr) return false;
  mosa::ReleaseRefCountable(&root->fInputMgr);
  root->fInputMgr = mgr;
  return root->GetKeyboardManager().SelectKeyboardForLanguage(lcid, force);
}

void InitKeyboardSettings(VIntlManagerRoot* root) {
  if (!root) return;
  root->GetKeyboardManager().LoadKeyboardSettings();
  SetScriptManagerVariable(-7, 1);
  SelectInputLanguage(root, 0, false);
}

namespace {
template <class F>
bool AskManager(int32_t lcid, F f) {
  if (!gRoot) return false;
  VIntlMgr* mgr = gRoot->GetMgr(lcid);
  bool r = f(*mgr);
  mgr->Release();
  return r;
}
}  // namespace

bool IsRightToLeftLanguage(int32_t lcid) {
  return AskManager(lcid, [](VIntlMgr& m) { return m.fRightToLeft; });
}
bool IsComplexScriptLanguage(int32_t lcid) {
  return AskManager(lcid, [](VIntlMgr& m) { return m.fComplexScript; });
}
bool IsDoubleByteLanguage(int32_t lcid) {
  return AskManager(lcid, [](VIntlMgr& m) { return m.fConverterData && m.fConverterData->IsDoubleByte(); });
}

}  // namespace oldmosa
