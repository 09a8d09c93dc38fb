// Script Manager, Text Encoding Converter and locale stand-ins.
#include "platform/mac/script/ScriptManager.h"

#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "platform/mac/MacTrace.h"
#include "platform/mac/script/TextInputSources.h"

namespace {

struct ScriptState {
  std::map<int16_t, int32_t> managerVars;
  std::map<std::pair<int16_t, int16_t>, int32_t> scriptVars;
  int16_t lastVerb = 0;
  uint32_t systemEncoding = 0;
  int16_t systemLanguage = langUnspecified;
  uint32_t applicationEncoding = 0;
};

ScriptState& State() {
  static ScriptState s;
  return s;
}

// Encoding variants of Roman and Cyrillic languages (script, language, encoding).
struct Variant {
  int16_t script, language;
  uint32_t encoding;
};
const Variant kVariants[] = {{0, 15, 37}, {0, 30, 37}, {0, 18, 36}, {0, 40, 36}, {0, 37, 38},
                             {0, 17, 35}, {7, 45, 152}, {4, 31, 140}};

}  // namespace

int32_t GetScriptManagerVariable(int16_t selector) {
  auto it = State().managerVars.find(selector);
  if (it == State().managerVars.end() && selector == smKCHRCache) {
    // Follows the current keyboard layout unless set.
    KeyboardLayoutRef layout = nullptr;
    const void* id = nullptr;
    if (KLGetCurrentKeyboardLayout(&layout) == 0 && KLGetKeyboardLayoutProperty(layout, kKLIdentifier, &id) == 0)
      return int32_t(reinterpret_cast<intptr_t>(id));
    return 0;
  }
  return it == State().managerVars.end() ? 0 : it->second;
}

int16_t SetScriptManagerVariable(int16_t selector, int32_t value) {
  if (MacTraceOn()) MacTrace("SetScriptManagerVariable(%d, %d)", selector, value);
  State().managerVars[selector] = value;
  return 0;
}

int32_t GetScriptVariable(int16_t script, int16_t selector) {
  if (script == smSystemScript) script = int16_t(GetScriptManagerVariable(smSysScript));
  auto it = State().scriptVars.find({script, selector});
  if (it != State().scriptVars.end()) return it->second;
  if (selector == smScriptFlags) {
    bool twoByte = script == smJapanese || script == smTradChinese || script == smKorean || script == smSimpChinese;
    return twoByte ? 0 : (1 << smsfSingByte);
  }
  return 0;
}

int16_t SetScriptVariable(int16_t script, int16_t selector, int32_t value) {
  if (MacTraceOn()) MacTrace("SetScriptVariable(%d, %d, %d)", script, selector, value);
  if (script == smSystemScript) script = int16_t(GetScriptManagerVariable(smSysScript));
  State().scriptVars[{script, selector}] = value;
  return 0;
}

void KeyScript(int16_t code) {
  if (MacTraceOn()) MacTrace("KeyScript(%d)", code);
  if (code >= 0) SetScriptManagerVariable(smKeyScript, code);
  else State().lastVerb = code;
}

int16_t ZkGetLastKeyScriptVerb() { return State().lastVerb; }

int32_t GetTextServiceLanguage(int16_t* script, int16_t* language) {
  if (script) *script = ZkGetCurrentInputSourceScript();
  if (language) *language = langUnspecified;
  return 0;
}

uint8_t LMGetKbdType() { return 40; }

int32_t LocaleStringToLangAndRegionCodes(const char* localeString, int16_t* language, int16_t* region) {
  static const std::pair<const char*, int16_t> kCodes[] = {
      {"en", 0},  {"fr", 1},  {"de", 2},  {"it", 3},  {"nl", 4},  {"sv", 5},  {"es", 6},  {"da", 7},
      {"pt", 8},  {"nb", 9},  {"no", 9},  {"he", 10}, {"iw", 10}, {"ja", 11}, {"ar", 12}, {"fi", 13},
      {"el", 14}, {"is", 15}, {"mt", 16}, {"tr", 17}, {"hr", 18}, {"ur", 20}, {"hi", 21}, {"th", 22},
      {"ko", 23}, {"lt", 24}, {"pl", 25}, {"hu", 26}, {"et", 27}, {"lv", 28}, {"fo", 30}, {"fa", 31},
      {"ru", 32}, {"ga", 35}, {"sq", 36}, {"ro", 37}, {"cs", 38}, {"sk", 39}, {"sl", 40}, {"sr", 42},
      {"mk", 43}, {"bg", 44}, {"uk", 45}, {"be", 46}, {"uz", 47}, {"kk", 48}, {"vi", 80}, {"id", 81},
      {"in", 81}, {"ms", 83}, {"ca", 130}, {"eu", 129}, {"af", 141}, {"cy", 128}};
  if (!localeString) return -50;
  std::string s(localeString);
  std::string lang = s.substr(0, s.find_first_of("-_"));
  for (char& c : lang) c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
  int16_t code = -1;
  if (lang == "zh") {
    bool simplified = s.find("Hans") != std::string::npos || s.find("CN") != std::string::npos ||
                      s.find("SG") != std::string::npos;
    code = simplified ? 33 : 19;
  } else {
    for (const auto& [iso, mac] : kCodes)
      if (lang == iso) code = mac;
  }
  if (code < 0) return -1;
  if (language) *language = code;
  if (region) *region = 0;
  return 0;
}

int32_t UpgradeScriptInfoToTextEncoding(int16_t script, int16_t language, int16_t, const uint8_t*,
                                        uint32_t* encoding) {
  if (!encoding) return -50;
  if (script < 0 || script > 32) return -8770;
  uint32_t e = uint32_t(script);
  for (const Variant& v : kVariants)
    if (v.script == script && v.language == language) e = v.encoding;
  *encoding = e;
  return 0;
}

int32_t RevertTextEncodingToScriptInfo(uint32_t encoding, int16_t* script, int16_t* language, uint8_t* fontName) {
  uint32_t base = encoding & 0xFFFF;
  int16_t s = int16_t(base), l = langUnspecified;
  for (const Variant& v : kVariants)
    if (v.encoding == base) s = v.script, l = v.language;
  if (base > 32 && s == int16_t(base)) return -8770;
  if (base == (State().systemEncoding & 0xFFFF) && l == langUnspecified) l = State().systemLanguage;
  if (script) *script = s;
  if (language) *language = l;
  if (fontName) fontName[0] = 0;
  return 0;
}

uint32_t CFStringGetSystemEncoding() { return State().systemEncoding; }
uint32_t GetApplicationTextEncoding() { return State().applicationEncoding; }

void ZkSetSystemTextEncoding(uint32_t system, int16_t systemLanguage, uint32_t application) {
  State().systemEncoding = system;
  State().systemLanguage = systemLanguage;
  State().applicationEncoding = application;
}

void ZkResetScriptManager() { State() = ScriptState(); }
