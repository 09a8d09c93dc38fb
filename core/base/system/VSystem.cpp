// The system object: what it keeps and decides itself; the rest asks the toolbox stand-ins.
#include "core/base/system/VSystem.h"

#include <dirent.h>
#include <fontconfig/fontconfig.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <numeric>

#include "core/base/files/VNavDialogs.h"
#include "core/base/text-conversion/LocalizedStrings.h"
#include "core/text/intl/IntlConversions.h"
#include "core/text/intl/IntlServices.h"
#include "platform/mac/events/MacEvents.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/quickdraw/QuickDraw.h"
#include "platform/mac/resources/ResourceManager.h"
#include "platform/wm/WindowServer.h"

namespace oldmosa {

VSystem* gSystem = nullptr;

namespace {

constexpr uint32_t kTextType = 0x54455854;  // 'TEXT'
constexpr uint32_t kFileMapType = 0x464D4150;  // 'FMAP'
constexpr uint32_t kIntlType = 0x69746C30;  // 'itl0'
constexpr uint32_t kStringListType = 0x53545223;  // 'STR#'
constexpr int16_t kBooleanTextsList = 9003;
constexpr size_t kFileMapRecordSize = 14;
// The headless platform answers one system version (Mac OS X 10.4.9).
constexpr int32_t kHostSystemVersion = 0x1049;

int32_t gSystemVersion = 0;
FontFamilySource gFontFamilySource = nullptr;
uint32_t gRandomSeed = 0;  // 0: not seeded yet

// Key codes of the modifier keys that IsAnyKeyDown may ignore.
bool IsModifierKeyCode(int32_t code) { return (code >= 56 && code <= 63) || code == 65; }

bool KeyIsDown(int32_t code) {
  KeyMap map = {};
  GetKeys(map);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(map);
  return (bytes[code / 8] >> (code % 8)) & 1;
}

uint32_t ReadBigLong(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

bool IsDigitOrUpper(uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }

// One Mac-set byte upper-cased through the current converter (ASCII without one).
uint8_t UpperMacByte(uint8_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? uint8_t(c - 'a' + 'A') : c;
  VIntlMgr* mgr = GetCurrentIntlMgr();
  if (mgr == nullptr) return c;
  char16_t u = IntlByteToUniChar(mgr, c);
  if (u == 0) return c;
  ToUpperUnits(mgr, &u, 1, false);
  uint8_t out[4] = {};
  const char16_t* src = &u;
  uint8_t* dst = out;
  IntlUniCharToBytes(mgr, src, dst);
  return dst == out + 1 ? out[0] : c;
}

Rect ToQDRect(const wm::Rect& r) {
  auto clamp = [](int32_t x) { return int16_t(std::clamp<int32_t>(x, INT16_MIN, INT16_MAX)); };
  return Rect{clamp(r.top), clamp(r.left), clamp(r.bottom), clamp(r.right)};
}

wm::Rect FromQDRect(const Rect& r) { return wm::Rect{r.left, r.top, r.right, r.bottom}; }

// The families fontconfig knows, with ids from the Font Manager.
std::vector<VFontFamilyEntry> FontconfigFamilies() {
  std::vector<VFontFamilyEntry> out;
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* set = (pattern && objects) ? FcFontList(nullptr, pattern, objects) : nullptr;
  UErrorCode err = U_ZERO_ERROR;
  UConverter* mac = ucnv_open("macintosh", &err);
  if (U_FAILURE(err)) mac = nullptr;
  // Visited in name order, so the Font Manager numbers the same fonts the same way each run.
  std::vector<std::string> families;
  for (int i = 0; set != nullptr && i < set->nfont; ++i) {
    FcChar8* family = nullptr;
    if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch || family == nullptr) continue;
    families.emplace_back(reinterpret_cast<const char*>(family));
  }
  std::sort(families.begin(), families.end());
  families.erase(std::unique(families.begin(), families.end()), families.end());
  for (const std::string& utf8 : families) {
    if (utf8.empty() || utf8.size() > 255) continue;
    VFontFamilyEntry entry;
    entry.displayName.resize(utf8.size());
    int32_t unitCount = 0;
    int32_t consumed = 0;
    if (!IntlUtf8ToUtf16(reinterpret_cast<const uint8_t*>(utf8.data()), int32_t(utf8.size()), &consumed,
                         entry.displayName.data(), int32_t(entry.displayName.size()), &unitCount))
      continue;
    entry.displayName.resize(size_t(unitCount));
    char bytes[256];
    if (mac == nullptr) continue;
    UErrorCode e = U_ZERO_ERROR;
    ucnv_setFromUCallBack(mac, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &e);
    const int32_t n = ucnv_fromUChars(mac, bytes, sizeof bytes, reinterpret_cast<const UChar*>(entry.displayName.data()),
                                      unitCount, &e);
    if (U_FAILURE(e) || n <= 0 || n > 255) continue;  // no Mac-set name for this family
    entry.name.assign(bytes, size_t(n));
    Str255 pascal;
    pascal[0] = uint8_t(n);
    std::memcpy(pascal + 1, bytes, size_t(n));
    GetFNum(pascal, &entry.id);
    if (entry.id == 0) continue;  // not a family the Font Manager draws with
    out.push_back(std::move(entry));
  }
  if (mac != nullptr) ucnv_close(mac);
  if (set != nullptr) FcFontSetDestroy(set);
  if (objects != nullptr) FcObjectSetDestroy(objects);
  if (pattern != nullptr) FcPatternDestroy(pattern);
  return out;
}

// Sorts names with their followers and keeps the first of equal names.
template <typename Follow>
void SortAndDedupe(std::vector<std::string>& names, std::vector<int16_t>& ids, Follow* display) {
  std::vector<size_t> order(names.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return names[a] < names[b]; });
  std::vector<std::string> n;
  std::vector<int16_t> i;
  Follow d;
  for (size_t k : order) {
    if (!n.empty() && n.back() == names[k]) continue;
    n.push_back(names[k]);
    i.push_back(ids[k]);
    if (display != nullptr) d.push_back((*display)[k]);
  }
  names = std::move(n);
  ids = std::move(i);
  if (display != nullptr) *display = std::move(d);
}

}  // namespace

VSystem::VSystem() {
  fLastClickTime = TickCount();
  Handle intl = GetResource(kIntlType, 0);
  if (intl != nullptr && *intl != nullptr)
    ReadIntlSettings(reinterpret_cast<const uint8_t*>(*intl), size_t(GetHandleSize(intl)));
  else
    ReadIntlSettings(nullptr, 0);
  GetSystemVersion();
}

VSystem::~VSystem() = default;

// ---- File-type registry

uint32_t VSystem::MakeExtensionCode(std::string_view chars) {
  uint8_t bytes[4] = {};
  std::memcpy(bytes, chars.data(), std::min<size_t>(chars.size(), 4));
  uint32_t code = 0;
  std::memcpy(&code, bytes, 4);
  return NormalizeExtension(code);
}

uint32_t VSystem::NormalizeExtension(uint32_t extension) {
  uint8_t c[4];
  std::memcpy(c, &extension, 4);
  for (int i = 3; i >= 0 && (c[i] == ' ' || c[i] == 0); --i) c[i] = 0;
  if (c[0] == '.') {
    c[0] = c[1];
    c[1] = c[2];
    c[2] = c[3];
    c[3] = 0;
  }
  bool allPlain = true;
  for (uint8_t ch : c)
    if (ch != 0 && !IsDigitOrUpper(ch)) allPlain = false;
  if (!allPlain)
    for (uint8_t& ch : c) ch = UpperMacByte(ch);
  uint32_t out = 0;
  std::memcpy(&out, c, 4);
  return out;
}

uint32_t VSystem::GetExtensionCode(std::string_view name) {
  if (name.size() < 2) return 0;
  const size_t last = name.size() - 1;
  const size_t from = last > 5 ? last - 5 : 0;
  for (size_t i = from; i < last; ++i)
    if (name[i] == '.') return MakeExtensionCode(name.substr(i + 1, 4));
  return 0;
}

int32_t VSystem::FindType(uint32_t type) const {
  for (size_t i = 0; i < fTypes.size(); ++i)
    if (fTypes[i] == type) return int32_t(i);
  return -1;
}

void VSystem::AppendEntry(uint32_t type, uint32_t macType, uint32_t extension, bool stationery) {
  fTypes.push_back(type);
  fMacTypes.push_back(macType);
  fExtensions.push_back(extension);
  fStationery.push_back(stationery);
}

bool VSystem::IsKnownFileType(uint32_t type) const { return type == kAnyFileType || FindType(type) >= 0; }

bool VSystem::IsStationeryType(uint32_t type) const {
  if (type == kAnyFileType) return false;
  const int32_t i = FindType(type);
  return i >= 0 && fStationery[size_t(i)];
}

int32_t VSystem::RegisterFileType(uint32_t type, uint32_t extension, uint32_t macType) {
  const int32_t i = FindType(type);
  if (i >= 0) return i + 1;
  AppendEntry(type, macType, NormalizeExtension(extension), false);
  return int32_t(fTypes.size());
}

void VSystem::UnregisterFileType(uint32_t type) {
  const int32_t i = FindType(type);
  if (i < 0) return;
  fTypes.erase(fTypes.begin() + i);
  fMacTypes.erase(fMacTypes.begin() + i);
  fExtensions.erase(fExtensions.begin() + i);
  fStationery.erase(fStationery.begin() + i);
}

uint32_t VSystem::GetMacType(uint32_t type) const {
  if (type == kAnyFileType) return type;
  const int32_t i = FindType(type);
  return i >= 0 ? fMacTypes[size_t(i)] : 0;
}

uint32_t VSystem::GetTypeOfExtension(uint32_t extension) const {
  if (extension == kAnyFileType) return extension;
  for (size_t i = 0; i < fExtensions.size(); ++i)
    if (fExtensions[i] == extension) return fTypes[i];
  return 0;
}

uint32_t VSystem::GetExtension(uint32_t type) const {
  if (type == kAnyFileType) return type;
  const int32_t i = FindType(type);
  return i >= 0 ? fExtensions[size_t(i)] : 0;
}

uint32_t VSystem::GetLibraryType(uint32_t macType, bool stationery, std::string_view name) const {
  if (macType == kAnyFileType) return macType;
  if (!name.empty() && macType == kTextType) {
    const uint32_t ext = GetExtensionCode(name);
    if (ext == 0) return kTextType;
    for (size_t i = 0; i < fExtensions.size(); ++i)
      if (fExtensions[i] == ext) return fStationery[i] == stationery ? fTypes[i] : kTextType;
    return kTextType;
  }
  bool passedOver = false;
  for (size_t i = 0; i < fMacTypes.size(); ++i) {
    if (fMacTypes[i] != macType) continue;
    if (fStationery[i] != stationery && !passedOver) {
      passedOver = true;
      continue;
    }
    return fTypes[i];
  }
  return 0;
}

// Byte 8, then the decimal number, padded with blanks. A number whose code is already registered
// (after a type was removed) moves on to the next one, so a new code never names an old type.
uint32_t VSystem::MakeNewTypeCode() const {
  for (size_t number = fTypes.size() + 1; number <= 999; ++number) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%zu", number);
    uint8_t c[4] = {8, ' ', ' ', ' '};
    for (size_t k = 0; k < 3 && digits[k] != 0; ++k) c[k + 1] = uint8_t(digits[k]);
    const uint32_t code = ReadBigLong(c);
    if (FindType(code) < 0) return code;
  }
  return 0;
}

uint32_t VSystem::RegisterExtension(uint32_t extension) {
  const uint32_t code = MakeNewTypeCode();
  if (code == 0) return 0;
  AppendEntry(code, code, NormalizeExtension(extension), false);
  return code;
}

uint32_t VSystem::RegisterMacType(uint32_t macType) {
  const uint32_t code = MakeNewTypeCode();
  if (code == 0) return 0;
  AppendEntry(code, macType, code, false);
  return code;
}

// 'FMAP' (native order: the resource layer flips it on loading): a 16-bit record count, then
// 14-byte records: library type (4), Mac type (4), extension (a 32-bit code, first character in
// its high byte), flags (2 bytes as stored, big-endian; bit 7 = stationery).
bool VSystem::AppendFileTypeMappings(const uint8_t* data, size_t size) {
  if (data == nullptr || size < 2) return false;
  int16_t count = 0;
  std::memcpy(&count, data, 2);
  if (count < 0 || size_t(count) > (size - 2) / kFileMapRecordSize) return false;
  const uint8_t* p = data + 2;
  for (int16_t i = 0; i < count; ++i, p += kFileMapRecordSize) {
    uint32_t type = 0, macType = 0, code = 0;
    std::memcpy(&type, p, 4);
    std::memcpy(&macType, p + 4, 4);
    std::memcpy(&code, p + 8, 4);
    // The extension's characters in reading order, as the registry keeps them.
    const uint8_t characters[4] = {uint8_t(code >> 24), uint8_t(code >> 16), uint8_t(code >> 8), uint8_t(code)};
    uint32_t extension = 0;
    std::memcpy(&extension, characters, 4);
    const uint16_t flags = uint16_t((uint16_t(p[12]) << 8) | p[13]);
    AppendEntry(type, macType, NormalizeExtension(extension), (flags & 0x80) != 0);
  }
  return true;
}

void VSystem::LoadFileTypeMappings() {
  const int32_t count = CountResources(kFileMapType);
  for (int32_t index = 1; index <= count; ++index) {
    Handle h = GetIndResource(kFileMapType, ResID(index));
    if (h == nullptr || *h == nullptr) continue;
    const Size size = GetHandleSize(h);
    if (size > 0) AppendFileTypeMappings(reinterpret_cast<const uint8_t*>(*h), size_t(size));
    ReleaseResource(h);
  }
  AppendEntry(kAnyFileType, kAnyFileType, 0, false);
}

// ---- Fonts

void VSystem::SetFontFamilySource(FontFamilySource source) { gFontFamilySource = source; }

void VSystem::BuildFontLists() {
  BuildFontLists(gFontFamilySource != nullptr ? gFontFamilySource() : FontconfigFamilies());
}

void VSystem::BuildFontLists(const std::vector<VFontFamilyEntry>& families) {
  fFontNames.clear();
  fFontDisplayNames.clear();
  fFontIds.clear();
  fHiddenFontNames.clear();
  fHiddenFontIds.clear();
  for (const VFontFamilyEntry& f : families) {
    if (!f.name.empty() && (f.name[0] == '%' || f.name[0] == '.')) {
      fHiddenFontNames.insert(fHiddenFontNames.begin(), f.name);
      fHiddenFontIds.insert(fHiddenFontIds.begin(), f.id);
    } else {
      fFontNames.insert(fFontNames.begin(), f.name);
      fFontDisplayNames.insert(fFontDisplayNames.begin(), f.displayName);
      fFontIds.insert(fFontIds.begin(), f.id);
    }
  }
  SortAndDedupe(fFontNames, fFontIds, &fFontDisplayNames);
  SortAndDedupe<std::vector<std::u16string>>(fHiddenFontNames, fHiddenFontIds, nullptr);
}

void VSystem::GetFontName(int16_t id, uint8_t* name) const {
  if (name == nullptr) return;
  auto copy = [&](const std::string& s) {
    const size_t n = std::min<size_t>(s.size(), 255);
    name[0] = uint8_t(n);
    std::memcpy(name + 1, s.data(), n);
  };
  for (size_t i = 0; i < fFontIds.size(); ++i)
    if (fFontIds[i] == id) return copy(fFontNames[i]);
  for (size_t i = 0; i < fHiddenFontIds.size(); ++i)
    if (fHiddenFontIds[i] == id) return copy(fHiddenFontNames[i]);
  ::GetFontName(id, name);
}

int16_t VSystem::GetFontID(std::string_view name) const {
  for (size_t i = 0; i < fFontNames.size(); ++i)
    if (fFontNames[i] == name) return fFontIds[i];
  for (size_t i = 0; i < fHiddenFontNames.size(); ++i)
    if (fHiddenFontNames[i] == name) return fHiddenFontIds[i];
  Str255 pascal;
  const size_t n = std::min<size_t>(name.size(), 255);
  pascal[0] = uint8_t(n);
  std::memcpy(pascal + 1, name.data(), n);
  int16_t id = 0;
  GetFNum(pascal, &id);
  return id;
}

// The Font Manager's default size of the system font.
int16_t VSystem::GetSystemFontSize() const { return 12; }

// ---- Keyboard and mouse

bool VSystem::IsAnyKeyDown(bool ignoreModifiers) const {
  KeyMap map = {};
  GetKeys(map);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(map);
  for (int32_t code = 0; code < 128; ++code) {
    if (ignoreModifiers && IsModifierKeyCode(code)) continue;
    if ((bytes[code / 8] >> (code % 8)) & 1) return true;
  }
  return false;
}

bool VSystem::IsShiftKeyDown() const { return KeyIsDown(56); }
bool VSystem::IsCapsLockDown() const { return KeyIsDown(57); }
bool VSystem::IsOptionKeyDown() const { return KeyIsDown(58); }
bool VSystem::IsCommandKeyDown() const { return KeyIsDown(55); }
bool VSystem::IsClearKeyDown() const { return KeyIsDown(71); }

void VSystem::GetGlobalMousePosition(int32_t& x, int32_t& y) const {
  Point p{0, 0};
  GetGlobalMouse(&p);
  x = p.h;
  y = p.v;
}

namespace {
// One tracking wait of at most 0.03 s; the result and the modifiers.
MouseTrackingResult TrackOnce(UInt32* modifiers) {
  Point where{0, 0};
  MouseTrackingResult result = kMouseTrackingMouseUp;
  *modifiers = 0;
  TrackMouseLocationWithOptions(nullptr, 0, 0.03, &where, modifiers, &result);
  return result;
}
}  // namespace

// The forms without tracking poll the user once, so loops on them follow the input and end.
bool VSystem::StillDown(bool track) const {
  if (!Button()) return false;
  if (!track) return true;
  UInt32 modifiers = 0;
  const MouseTrackingResult r = TrackOnce(&modifiers);
  return r != kMouseTrackingMouseUp && r != kMouseTrackingUserCancelled;
}

bool VSystem::IsButtonDown(bool track) const {
  if (!track) {
    Button();
    return (GetCurrentEventButtonState() & 1) != 0;
  }
  UInt32 modifiers = 0;
  const MouseTrackingResult r = TrackOnce(&modifiers);
  return (modifiers & controlKey) == 0 && r != kMouseTrackingMouseUp;
}

bool VSystem::IsSecondaryButtonDown(bool track) const {
  if (!track) {
    Button();
    return (GetCurrentEventButtonState() & 2) != 0;
  }
  UInt32 modifiers = 0;
  const MouseTrackingResult r = TrackOnce(&modifiers);
  return (modifiers & controlKey) != 0 && r != kMouseTrackingMouseUp && r != kMouseTrackingUserCancelled;
}

int32_t VSystem::GetClickCount(const VClickEvent& click) {
  if (click.buttonWasUp) return 0;
  if (click.h == fLastClickH && click.v == fLastClickV && click.when == fLastClickTime) return fClickCount + 1;
  const int64_t dh = int64_t(click.h) - fLastClickH;
  const int64_t dv = int64_t(click.v) - fLastClickV;
  if (dh > 2 || dh < -2 || dv > 2 || dv < -2) {
    fClickCount = 0;
  } else if (uint32_t(click.when - fLastClickTime) < GetDoubleClickTime()) {
    if (fClickCount < INT16_MAX - 1) ++fClickCount;
  } else {
    fClickCount = 0;
  }
  fLastClickH = click.h;
  fLastClickV = click.v;
  fLastClickTime = click.when;
  return fClickCount + 1;
}

// ---- Screens

void VSystem::GetMainScreenRect(Rect& rect) const {
  rect = ToQDRect(wm::WindowServer::shared().mainScreen().frame);
}

bool VSystem::GetScreenRect(Rect& rect, const Point* point) const {
  const auto& screens = wm::WindowServer::shared().screens();
  if (point == nullptr) {
    wm::Rect all;
    for (const wm::Screen& s : screens) all = all.unite(s.frame);
    rect = ToQDRect(all);
    return true;
  }
  for (const wm::Screen& s : screens)
    if (s.frame.contains(wm::Point{point->h, point->v})) {
      rect = ToQDRect(s.frame);
      return true;
    }
  rect = Rect{0, 0, 0, 0};
  return false;
}

int32_t VSystem::GetScreenWidth(const Point* point) const {
  Rect r;
  GetScreenRect(r, point);
  return int32_t(r.right) - r.left;
}

int32_t VSystem::GetScreenHeight(const Point* point) const {
  Rect r;
  GetScreenRect(r, point);
  return int32_t(r.bottom) - r.top;
}

void VSystem::GetAvailableScreenRect(Rect& rect) const {
  rect = ToQDRect(wm::WindowServer::shared().mainScreen().visible);
}

int32_t VSystem::GetScreenOfRect(const Rect& rect) const {
  const auto& server = wm::WindowServer::shared();
  const wm::Screen* screen = &server.screenOfRect(FromQDRect(rect));
  return int32_t(screen - server.screens().data());
}

void VSystem::GetWindowScreenRect(WindowRef window, Rect& rect) const {
  Rect structure{0, 0, 0, 0}, content{0, 0, 0, 0};
  if (window == nullptr || GetWindowBounds(window, kWindowStructureRgn, &structure) != noErr ||
      GetWindowBounds(window, kWindowContentRgn, &content) != noErr) {
    GetMainScreenRect(rect);
    return;
  }
  const wm::Rect frame = wm::WindowServer::shared().screenOfRect(FromQDRect(structure)).frame;
  const wm::Rect inner{frame.left + (content.left - structure.left), frame.top + (content.top - structure.top),
                       frame.right - (structure.right - content.right),
                       frame.bottom - (structure.bottom - content.bottom)};
  rect = ToQDRect(inner);
}

int16_t VSystem::GetMenuBarHeight(bool fixed) const { return fixed ? 18 : GetMBarHeight(); }

// ---- Serial ports

bool VSystem::GetSerialPorts(std::vector<uint8_t>& indexes, std::vector<std::string>& paths) const {
  return GetSerialPortsIn("/sys/class/tty", indexes, paths);
}

// A tty is a serial port when its class entry has a device behind it (virtual consoles and
// pseudo-terminals have none); its path is the device node of the same name.
bool VSystem::GetSerialPortsIn(const std::string& ttyClassFolder, std::vector<uint8_t>& indexes,
                               std::vector<std::string>& paths) {
  indexes.clear();
  paths.clear();
  DIR* dir = opendir(ttyClassFolder.c_str());
  if (dir == nullptr) return false;
  std::vector<std::string> names;
  while (const dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name.empty() || name[0] == '.' || name.size() > 1024) continue;
    struct stat st;
    if (stat((ttyClassFolder + "/" + name + "/device").c_str(), &st) != 0) continue;
    names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  uint8_t number = 0;
  for (const std::string& name : names) {
    paths.push_back("/dev/" + name);
    indexes.push_back(number++);
  }
  return true;
}

// ---- Other

int32_t VSystem::GetSystemVersion() {
  if (gSystemVersion == 0) gSystemVersion = kHostSystemVersion;
  return gSystemVersion;
}

uint32_t VSystem::GetCaretTime() const { return ::GetCaretTime(); }
uint32_t VSystem::GetDoubleClickTime() const { return GetDblTime(); }
uint32_t VSystem::GetTicks() const { return TickCount(); }

void VSystem::GetDateTimeRecord(int16_t out[8]) const {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  out[0] = int16_t(t.tm_year + 1900);
  out[1] = int16_t(t.tm_mon + 1);
  out[2] = int16_t(t.tm_mday);
  out[3] = int16_t(t.tm_wday);
  out[4] = int16_t(t.tm_hour);
  out[5] = int16_t(t.tm_min);
  out[6] = int16_t(t.tm_sec);
  out[7] = 0;
}

int32_t VSystem::RandomInRangeOf(int32_t a, int32_t b, int16_t random) {
  const int64_t r = int64_t(random) + 32768;  // 0 to 65535
  const int64_t span = b >= a ? int64_t(b) - a : int64_t(a) - b;
  return int32_t(int64_t(a) + ((r * span) >> 16));
}

// The toolbox's 16-bit random number: the Park-Miller sequence of its seed, -32768 never answered.
int32_t VSystem::RandomInRange(int32_t a, int32_t b) {
  if (gRandomSeed == 0) {
    // Seeded once from the system's entropy, so that processes do not repeat one sequence.
    uint32_t seed = 0;
    if (::getrandom(&seed, sizeof seed, 0) != ssize_t(sizeof seed))
      seed = uint32_t(::time(nullptr)) ^ (uint32_t(::getpid()) << 16);
    gRandomSeed = seed % 0x7FFFFFFFu;
    if (gRandomSeed == 0) gRandomSeed = 1;
  }
  gRandomSeed = uint32_t((uint64_t(gRandomSeed) * 16807u) % 0x7FFFFFFFu);
  if (gRandomSeed == 0) gRandomSeed = 1;
  uint16_t low = uint16_t(gRandomSeed & 0xFFFF);
  if (low == 0x8000) low = 0;
  return RandomInRangeOf(a, b, int16_t(low));
}

void VSystem::GetBooleanText(bool value, uint8_t* text) {
  if (text == nullptr) return;
  if (!fBooleanTextsLoaded) {
    Handle list = GetResource(kStringListType, kBooleanTextsList);
    for (int16_t item = 1; item <= 2; ++item) CopyStringListItem(list, item, fBooleanTexts[item - 1], 15);
    fBooleanTextsLoaded = true;
  }
  const uint8_t* s = fBooleanTexts[value ? 1 : 0];
  std::memcpy(text, s, size_t(s[0]) + 1);
}

int32_t VSystem::SetCurrentIntlManager(int32_t code) { return oldmosa::SetCurrentIntlManager(code); }

VFile* VSystem::GetFile(VFileDialogFilter* filter) { return VNavDialogs::GetFile(filter, nullptr); }

VFile* VSystem::PutFile(const VString& name, VFileDialogFilter* filter) { return VNavDialogs::PutFile(name, filter); }

// ---- International settings

// Bytes of the international resource 0: 0 decimal, 1 thousands, 7 date order, 9 date separator,
// 10 time cycle, 12-15 morning text, 16-19 evening text, 20 time separator.
void VSystem::ReadIntlSettings(const uint8_t* data, size_t size) {
  if (data == nullptr || size < 21) {
    fDecimalSeparator = u'.';
    fThousandsSeparator = u',';
    fDateSeparator = u'/';
    fTimeSeparator = u';';
    fDateOrder = 0;
    fMorningText = u" AM";
    fEveningText = u" PM";
    fTwelveHourClock = 1;
    fNotOneTo12Cycle = 1;
    return;
  }
  VIntlMgr* mgr = GetCurrentIntlMgr();
  auto uni = [&](uint8_t c) -> char16_t {
    if (c < 0x80 || mgr == nullptr) return char16_t(c);
    return IntlByteToUniChar(mgr, c);
  };
  auto text = [&](const uint8_t* p) {
    std::u16string s;
    for (int i = 0; i < 4 && p[i] != 0; ++i) s += uni(p[i]);
    if (!s.empty() && s[0] != u' ') s.insert(s.begin(), u' ');
    return s;
  };
  fDecimalSeparator = uni(data[0]);
  fThousandsSeparator = uni(data[1]);
  fDateSeparator = uni(data[9]);
  fTimeSeparator = uni(data[20]);
  fDateOrder = data[7];
  fMorningText = text(data + 12);
  fEveningText = text(data + 16);
  fTwelveHourClock = data[10] != 0;
  fNotOneTo12Cycle = data[10] != 1;
}

}  // namespace oldmosa
