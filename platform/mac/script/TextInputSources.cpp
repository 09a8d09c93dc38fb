// Text Input Sources, Keyboard Layout services and key translation stand-ins.
#include "platform/mac/script/TextInputSources.h"

#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/mac/MacTrace.h"
#include "platform/mac/script/ScriptManager.h"

extern "C" {
const char* const kTISPropertyInputSourceCategory = "TISPropertyInputSourceCategory";
const char* const kTISPropertyInputSourceType = "TISPropertyInputSourceType";
const char* const kTISPropertyInputSourceIsASCIICapable = "TISPropertyInputSourceIsASCIICapable";
const char* const kTISPropertyInputSourceIsSelectCapable = "TISPropertyInputSourceIsSelectCapable";
const char* const kTISPropertyInputSourceIsEnabled = "TISPropertyInputSourceIsEnabled";
const char* const kTISPropertyInputSourceIsSelected = "TISPropertyInputSourceIsSelected";
const char* const kTISPropertyInputSourceID = "TISPropertyInputSourceID";
const char* const kTISPropertyLocalizedName = "TISPropertyLocalizedName";
const char* const kTISPropertyUnicodeKeyLayoutData = "TISPropertyUnicodeKeyLayoutData";
const char* const kTISCategoryKeyboardInputSource = "TISCategoryKeyboardInputSource";
const char* const kTISTypeKeyboardLayout = "TISTypeKeyboardLayout";
const char* const kTISTypeKeyboardInputMode = "TISTypeKeyboardInputMode";
}

// Key table of a layout: characters by key code, plain and with shift; dead keys carry a mark.
struct ZkKeyLayoutData {
  char16_t plain[128];
  char16_t shifted[128];
  char16_t option[128];
  char16_t deadPlain[128];   // combining mark when the plain key is dead
  char16_t deadOption[128];  // combining mark when the key with option is dead
};

struct ZkKeyboardLayout {
  int32_t identifier;
  int32_t group;  // the layout's script
  const ZkKeyLayoutData* data;
};

struct ZkInputSource {
  const char* id;
  const char* name;
  bool isLayout;
  int32_t layoutId;
  int16_t script;
  bool enabled;
};

struct ZkInputSourceList {
  std::vector<ZkInputSource*> items;
};

namespace {

constexpr char16_t kAcute = 0x0301, kGrave = 0x0300, kCircumflex = 0x0302, kTilde = 0x0303,
                   kDiaeresis = 0x0308;

void SetRow(ZkKeyLayoutData& d, const uint8_t* codes, const char* plain, const char* shifted) {
  for (size_t i = 0; plain[i]; ++i) {
    d.plain[codes[i]] = char16_t(uint8_t(plain[i]));
    d.shifted[codes[i]] = char16_t(uint8_t(shifted[i]));
  }
}

// Key codes of the ANSI keyboard in QWERTY order of their U.S. characters.
const uint8_t kCodes[] = {0,  11, 8,  2,  14, 3,  5,  4,  34, 38, 40, 37, 46, 45, 31, 35, 12, 15,
                          1,  17, 32, 9,  13, 7,  16, 6,  29, 18, 19, 20, 21, 23, 22, 26, 28, 25,
                          27, 24, 33, 30, 41, 39, 42, 43, 47, 44, 50, 49};
const char kUSPlain[] = "abcdefghijklmnopqrstuvwxyz0123456789-=[];'\\,./` ";
const char kUSShift[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ)!@#$%^&*(_+{}:\"|<>?~ ";

ZkKeyLayoutData MakeUS() {
  ZkKeyLayoutData d{};
  SetRow(d, kCodes, kUSPlain, kUSShift);
  for (int k = 0; k < 128; ++k) d.option[k] = d.plain[k];
  d.deadOption[14] = kAcute;      // option-e
  d.deadOption[50] = kGrave;      // option-`
  d.deadOption[32] = kDiaeresis;  // option-u
  d.deadOption[34] = kCircumflex; // option-i
  d.deadOption[45] = kTilde;      // option-n
  return d;
}

ZkKeyLayoutData MakeFrench() {
  ZkKeyLayoutData d = MakeUS();
  // AZERTY letters; the key right of P is the dead circumflex (diaeresis with shift).
  const uint8_t codes[] = {12, 0, 13, 6, 41, 46};
  SetRow(d, codes, "aqzwm,", "AQZWM?");
  d.plain[33] = u'^';
  d.deadPlain[33] = kCircumflex;
  d.shifted[33] = u'"';
  return d;
}

ZkKeyLayoutData MakeGerman() {
  ZkKeyLayoutData d = MakeUS();
  const uint8_t codes[] = {16, 6};
  SetRow(d, codes, "zy", "ZY");
  return d;
}

const ZkKeyLayoutData& USData() { static const ZkKeyLayoutData d = MakeUS(); return d; }
const ZkKeyLayoutData& FrenchData() { static const ZkKeyLayoutData d = MakeFrench(); return d; }
const ZkKeyLayoutData& GermanData() { static const ZkKeyLayoutData d = MakeGerman(); return d; }

// The input sources named by the program's default keyboard list.
ZkInputSource gSources[] = {
    {"com.apple.keylayout.US", "U.S.", true, 0, smRoman, true},
    {"com.apple.keylayout.Arabic", "Arabic", true, -17920, smArabic, true},
    {"com.apple.keylayout.Byelorussian", "Byelorussian", true, 19517, smCyrillic, true},
    {"com.apple.keylayout.Bulgarian", "Bulgarian", true, 19528, smCyrillic, true},
    {"com.apple.inputmethod.TCIM.Cangjie", "Cangjie", false, 16896, smTradChinese, true},
    {"com.apple.inputmethod.SCIM.ITABC", "Pinyin - Simplified", false, 28672, smSimpChinese, true},
    {"com.apple.keylayout.Croatian", "Croatian", true, -68, smRoman, true},
    {"com.apple.keylayout.Czech", "Czech", true, 30776, smCentralEuroRoman, true},
    {"com.apple.keylayout.Danish", "Danish", true, 9, smRoman, true},
    {"com.apple.keylayout.Dutch", "Dutch", true, 26, smRoman, true},
    {"com.apple.keylayout.British", "British", true, 2, smRoman, true},
    {"com.apple.keylayout.Australian", "Australian", true, 15, smRoman, true},
    {"com.apple.keylayout.Estonian", "Estonian", true, 30764, smCentralEuroRoman, true},
    {"com.apple.keylayout.Faroese", "Faroese", true, -47, smRoman, true},
    {"com.apple.keylayout.Finnish", "Finnish", true, 17, smRoman, true},
    {"com.apple.keylayout.French", "French", true, 1, smRoman, true},
    {"com.apple.keylayout.Belgian", "Belgian", true, 6, smRoman, true},
    {"com.apple.keylayout.SwissFrench", "Swiss French", true, 19, smRoman, true},
    {"com.apple.keylayout.German", "German", true, 3, smRoman, true},
    {"com.apple.keylayout.SwissGerman", "Swiss German", true, 19, smRoman, true},
    {"com.apple.keylayout.Austrian", "Austrian", true, 92, smRoman, true},
    {"com.apple.keylayout.Greek", "Greek", true, -18944, smGreek, true},
    {"com.apple.keylayout.Hebrew", "Hebrew", true, -18432, smHebrew, true},
    {"com.apple.keylayout.Hungarian", "Hungarian", true, 30763, smCentralEuroRoman, true},
    {"com.apple.keylayout.Icelandic", "Icelandic", true, -21, smRoman, true},
    {"com.apple.keylayout.Italian", "Italian - Pro", true, 223, smRoman, true},
    {"com.apple.inputmethod.Kotoeri.Japanese", "Hiragana", false, 16384, smJapanese, true},
    {"com.apple.inputmethod.Korean.2SetKorean", "2-Set Korean", false, 17408, smKorean, true},
    {"com.apple.keylayout.Latvian", "Latvian", true, 30765, smCentralEuroRoman, true},
    {"com.apple.keylayout.Lithuanian", "Lithuanian", true, 30761, smCentralEuroRoman, true},
    {"com.apple.keylayout.Norwegian", "Norwegian", true, 12, smRoman, true},
    {"com.apple.keylayout.NorwegianExtended", "Norwegian Extended", true, -12, smRoman, true},
    {"com.apple.keylayout.Polish", "Polish", true, 30762, smCentralEuroRoman, true},
    {"com.apple.keylayout.Portuguese", "Portuguese", true, 10, smRoman, true},
    {"com.apple.keylayout.Brazilian", "Brazilian", true, 71, smRoman, true},
    {"com.apple.keylayout.Romanian", "Romanian", true, -39, smRoman, true},
    {"com.apple.keylayout.Russian", "Russian", true, 19456, smCyrillic, true},
    {"com.apple.keylayout.Serbian-Latin", "Serbian - Latin", true, -19521, smRoman, true},
    {"com.apple.keylayout.Serbian", "Serbian", true, 19521, smCyrillic, true},
    {"com.apple.keylayout.Slovak", "Slovak", true, 30777, smCentralEuroRoman, true},
    {"com.apple.keylayout.Slovenian", "Slovenian", true, -66, smRoman, true},
    {"com.apple.keylayout.Spanish", "Spanish", true, 8, smRoman, true},
    {"com.apple.keylayout.Swedish", "Swedish", true, 224, smRoman, true},
    {"com.apple.keylayout.Thai", "Thai", true, -26624, smThai, true},
    {"com.apple.keylayout.Turkish", "Turkish", true, -24, smRoman, true},
    {"com.apple.keylayout.Ukrainian", "Ukrainian", true, 19518, smCyrillic, true},
    {"com.apple.keylayout.Vietnamese", "Vietnamese", true, -31232, smVietnamese, true},
};

constexpr size_t kSourceCount = sizeof gSources / sizeof gSources[0];

std::vector<ZkKeyboardLayout>& Layouts() {
  static std::vector<ZkKeyboardLayout> layouts = [] {
    std::vector<ZkKeyboardLayout> v;
    for (const ZkInputSource& s : gSources) {
      if (!s.isLayout) continue;
      const ZkKeyLayoutData* data = s.layoutId == 1 ? &FrenchData() : s.layoutId == 3 ? &GermanData() : &USData();
      v.push_back({s.layoutId, s.script, data});
    }
    return v;
  }();
  return layouts;
}

ZkInputSource* gCurrentSource = &gSources[0];
ZkKeyboardLayout* gCurrentLayout = nullptr;

ZkKeyboardLayout* FindLayout(int32_t identifier) {
  for (ZkKeyboardLayout& l : Layouts())
    if (l.identifier == identifier) return &l;
  return nullptr;
}

ZkKeyboardLayout* CurrentLayout() {
  if (!gCurrentLayout) gCurrentLayout = FindLayout(0);
  return gCurrentLayout;
}

const void* BoolValue(bool b) { return b ? kTISPropertyInputSourceIsEnabled : nullptr; }

// Composes a Latin letter with a combining mark; 0 when there is no precomposed character.
char16_t Compose(char16_t base, char16_t mark) {
  struct Row { char16_t mark; const char16_t* bases; const char16_t* composed; };
  static const Row kRows[] = {
      {kAcute, u"aeiouyAEIOUY", u"áéíóúýÁÉÍÓÚÝ"},
      {kGrave, u"aeiouAEIOU", u"àèìòùÀÈÌÒÙ"},
      {kCircumflex, u"aeiouAEIOU", u"âêîôûÂÊÎÔÛ"},
      {kDiaeresis, u"aeiouyAEIOU", u"äëïöüÿÄËÏÖÜ"},
      {kTilde, u"anoANO", u"ãñõÃÑÕ"},
  };
  for (const Row& r : kRows) {
    if (r.mark != mark) continue;
    for (size_t i = 0; r.bases[i]; ++i)
      if (r.bases[i] == base) return r.composed[i];
  }
  return 0;
}

char16_t SpacingAccent(char16_t mark) {
  switch (mark) {
    case kAcute: return u'´';
    case kGrave: return u'`';
    case kCircumflex: return u'^';
    case kDiaeresis: return u'¨';
    case kTilde: return u'~';
    default: return u' ';
  }
}

}  // namespace

extern "C" {

TISInputSourceList* TISCreateInputSourceList(const TISPropertyFilter* filter, bool) {
  auto* list = new ZkInputSourceList;
  for (ZkInputSource& s : gSources) {
    if (filter && filter->property) {
      const void* v = TISGetInputSourceProperty(&s, filter->property);
      if ((v != nullptr) != filter->value) continue;
    }
    list->items.push_back(&s);
  }
  return list;
}

const void* TISGetInputSourceProperty(TISInputSourceRef s, const char* property) {
  if (!s || !property) return nullptr;
  std::string p(property);
  if (p == kTISPropertyInputSourceID) return s->id;
  if (p == kTISPropertyLocalizedName) return s->name;
  if (p == kTISPropertyInputSourceCategory) return kTISCategoryKeyboardInputSource;
  if (p == kTISPropertyInputSourceType) return s->isLayout ? kTISTypeKeyboardLayout : kTISTypeKeyboardInputMode;
  if (p == kTISPropertyInputSourceIsASCIICapable) return BoolValue(s->script == smRoman);
  if (p == kTISPropertyInputSourceIsSelectCapable) return BoolValue(s->enabled);
  if (p == kTISPropertyInputSourceIsEnabled) return BoolValue(s->enabled);
  if (p == kTISPropertyInputSourceIsSelected) return BoolValue(s == gCurrentSource);
  if (p == kTISPropertyUnicodeKeyLayoutData) {
    ZkKeyboardLayout* l = s->isLayout ? FindLayout(s->layoutId) : nullptr;
    return l ? l->data : nullptr;
  }
  return nullptr;
}

TISInputSourceRef TISCopyCurrentKeyboardInputSource() { return gCurrentSource; }

TISInputSourceRef TISCopyCurrentKeyboardLayoutInputSource() {
  ZkKeyboardLayout* l = CurrentLayout();
  for (ZkInputSource& s : gSources)
    if (s.isLayout && l && s.layoutId == l->identifier) return &s;
  return &gSources[0];
}

int32_t TISSelectInputSource(TISInputSourceRef s) {
  if (MacTraceOn()) MacTrace("TISSelectInputSource(%s)", s ? s->id : "null");
  if (!s || !s->enabled) return -50;
  gCurrentSource = s;
  if (s->isLayout) {
    gCurrentLayout = FindLayout(s->layoutId);
    KeyScript(s->script);
  } else {
    KeyScript(s->script);
  }
  return 0;
}

int32_t TISDeselectInputSource(TISInputSourceRef s) {
  if (s == gCurrentSource) gCurrentSource = &gSources[0];
  return 0;
}
int32_t TISEnableInputSource(TISInputSourceRef s) {
  if (!s) return -50;
  s->enabled = true;
  return 0;
}
int32_t TISDisableInputSource(TISInputSourceRef s) {
  if (!s) return -50;
  s->enabled = false;
  return 0;
}

long TISInputSourceListGetCount(const TISInputSourceList* list) { return list ? long(list->items.size()) : 0; }
TISInputSourceRef TISInputSourceListGetAt(const TISInputSourceList* list, long i) {
  return list && i >= 0 && size_t(i) < list->items.size() ? list->items[size_t(i)] : nullptr;
}
void TISInputSourceListRelease(TISInputSourceList* list) { delete list; }
void TISRetainInputSource(TISInputSourceRef) {}
void TISReleaseInputSource(TISInputSourceRef) {}

}  // extern "C"

int32_t KLGetKeyboardLayoutWithIdentifier(int32_t identifier, KeyboardLayoutRef* layout) {
  ZkKeyboardLayout* l = FindLayout(identifier);
  if (!l || !layout) return -50;
  *layout = l;
  return 0;
}

int32_t KLGetCurrentKeyboardLayout(KeyboardLayoutRef* layout) {
  if (!layout) return -50;
  *layout = CurrentLayout();
  return 0;
}

int32_t KLSetCurrentKeyboardLayout(KeyboardLayoutRef layout) {
  if (!layout) return -50;
  gCurrentLayout = layout;
  for (ZkInputSource& s : gSources)
    if (s.isLayout && s.layoutId == layout->identifier) gCurrentSource = &s;
  return 0;
}

int32_t KLGetKeyboardLayoutProperty(KeyboardLayoutRef layout, uint32_t tag, const void** value) {
  if (!layout || !value) return -50;
  switch (tag) {
    case kKLuchrData: *value = layout->data; return 0;
    case kKLIdentifier: *value = reinterpret_cast<const void*>(intptr_t(layout->identifier)); return 0;
    case kKLGroupIdentifier: *value = reinterpret_cast<const void*>(intptr_t(layout->group)); return 0;
    default: return -50;
  }
}

int32_t UCKeyTranslate(const UCKeyboardLayout* layout, uint16_t keyCode, uint16_t keyAction,
                       uint32_t modifierKeyState, uint32_t, uint32_t, uint32_t* deadKeyState, size_t maxLength,
                       size_t* actualLength, char16_t* out) {
  if (MacTraceOn())
    MacTrace("UCKeyTranslate(key %u, action %u, modifiers 0x%x, dead key 0x%x)", keyCode, keyAction,
             modifierKeyState, deadKeyState ? *deadKeyState : 0);
  if (!layout || !deadKeyState || !actualLength || (maxLength > 0 && !out) || keyAction > 3) return -50;
  *actualLength = 0;
  if (keyAction == kUCKeyActionUp || keyCode >= 128) return 0;
  bool shift = modifierKeyState & (kZkModShift | kZkModCapsLock);
  bool option = modifierKeyState & kZkModOption;
  char16_t mark = option ? layout->deadOption[keyCode] : (shift ? 0 : layout->deadPlain[keyCode]);
  char16_t c = option ? layout->option[keyCode] : shift ? layout->shifted[keyCode] : layout->plain[keyCode];
  char16_t units[2];
  size_t n = 0;
  uint32_t state = *deadKeyState;
  if (mark != 0 && state == 0) {
    *deadKeyState = mark;
    return 0;
  }
  if (mark != 0) {
    units[n++] = SpacingAccent(char16_t(state));  // a dead key after a dead key: both accents
    units[n++] = SpacingAccent(mark);
  } else if (state != 0) {
    char16_t composed = Compose(c, char16_t(state));
    if (composed) {
      units[n++] = composed;
    } else {
      units[n++] = SpacingAccent(char16_t(state));
      if (c) units[n++] = c;
    }
  } else if (c) {
    units[n++] = c;
  }
  if (n > maxLength) return -25;  // the state stays as it was
  *deadKeyState = 0;
  for (size_t i = 0; i < n; ++i) out[i] = units[i];
  *actualLength = n;
  return 0;
}

uint32_t KeyTranslate(int32_t transData, uint16_t keycode, uint32_t* state) {
  if (MacTraceOn()) MacTrace("KeyTranslate(layout %d, code 0x%x)", transData, keycode);
  ZkKeyboardLayout* layout = FindLayout(transData);
  if (!layout || !state) return 0;
  uint16_t action = (keycode & 0x80) ? kUCKeyActionUp : kUCKeyActionDown;
  char16_t out[4];
  size_t n = 0;
  if (UCKeyTranslate(layout->data, uint16_t(keycode & 0x7F), action, uint32_t(keycode >> 8) & 0xFF, 0, 0, state, 4,
                     &n, out) != 0 || n == 0)
    return 0;
  return out[0] < 0x80 ? uint32_t(out[0]) : 0;
}

int16_t ZkGetCurrentInputSourceScript() { return gCurrentSource->script; }
const char* ZkGetCurrentInputSourceId() { return gCurrentSource->id; }

void ZkResetInputSources() {
  for (ZkInputSource& s : gSources) s.enabled = true;
  gCurrentSource = &gSources[0];
  gCurrentLayout = nullptr;
}
