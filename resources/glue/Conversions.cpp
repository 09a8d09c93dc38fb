// Conversion tables between the three worlds, and the ASCII-folding string searches.
#include "resources/glue/Conversions.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/text-conversion/PStringText.h"

namespace {

char16_t FoldASCII(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

int32_t Kmp(const char16_t* text, int32_t n, const char16_t* pattern, int32_t m, bool withCase) {
  if (m == 0 || m > n) return 0;
  auto at = [withCase](char16_t c) { return withCase ? c : FoldASCII(c); };
  std::vector<int32_t> fail(size_t(m), 0);
  for (int32_t i = 1, k = 0; i < m; ++i) {
    while (k > 0 && at(pattern[i]) != at(pattern[k])) k = fail[size_t(k - 1)];
    if (at(pattern[i]) == at(pattern[k])) ++k;
    fail[size_t(i)] = k;
  }
  for (int32_t i = 0, k = 0; i < n; ++i) {
    while (k > 0 && at(text[i]) != at(pattern[k])) k = fail[size_t(k - 1)];
    if (at(text[i]) == at(pattern[k])) ++k;
    if (k == m) return i - m + 2;
  }
  return 0;
}

std::u16string Widen(const char* s) {
  std::u16string out;
  for (; s != nullptr && *s != 0; ++s) out.push_back(char16_t(uint8_t(*s)));
  return out;
}

bool EqualNoCase(const char16_t* a, int32_t na, const char16_t* b, int32_t nb) {
  if (na == 0 || na != nb) return false;
  for (int32_t i = 0; i < na; ++i)
    if (FoldASCII(a[i]) != FoldASCII(b[i])) return false;
  return true;
}

}  // namespace

int32_t MapFrameworkFileError(mosa::VError error) {
  if (error == mosa::VE_OK) return 0;
  if (mosa::ComponentFromVError(error) != mosa::kCOMPONENT_MOSA) return -1;
  switch (mosa::NumberFromVError(error)) {
    case 200: return 200;
    case 201: return 201;
    case 202: return 202;
    case 203: return 214;
    case 204: return 213;
    case 205: return 208;
    case 206: return 218;
    default: return -1;
  }
}

namespace {
constexpr uint32_t kStylePairs[][2] = {{1, 2}, {2, 1}, {4, 4}, {8, 64}, {16, 32}, {32, 16}, {64, 8}};
}

uint32_t QDStyleToFontFace(uint32_t style) {
  uint32_t face = 0;
  for (auto& p : kStylePairs)
    if (style & p[0]) face |= p[1];
  return face;
}

uint32_t FontFaceToQDStyle(uint32_t face) {
  uint32_t style = 0;
  for (auto& p : kStylePairs)
    if (face & p[1]) style |= p[0];
  return style;
}

uint16_t FrameworkModifiersToMac(uint32_t modifiers) { return uint16_t((modifiers & 31) * 256); }
uint32_t MacModifiersToFramework(uint16_t flags) { return (uint32_t(flags) / 256) & 31; }
uint32_t MaskModifiersForMenu(uint32_t modifiers) { return modifiers & 27; }

uint16_t KeyEventToMacModifiers(const mosa::VKeyEvent& event) {
  uint32_t bits = event.modifiers;
  bool optionAndControl = (bits & mosa::MODIFIER_OPTION) && (bits & mosa::MODIFIER_CONTROL);
  if (optionAndControl && event.isTextInput) return uint16_t((bits / 2 & 7) * 512);
  return uint16_t((bits & 31) * 256);
}

int32_t JustificationToFramework(int32_t j) {
  switch (j) {
    case 1: return 0;
    case 2: return 2;
    case 3: return 1;
    case 4: return 3;
    default: return 4;
  }
}

int32_t JustificationFromFramework(int32_t j) {
  switch (j) {
    case 0: return 1;
    case 1: return 3;
    case 2: return 2;
    case 3: return 4;
    default: return 0;
  }
}

uint16_t EventToMacKey(const mosa::VKeyEvent& event) {
  static const uint16_t kFunctionKeys[12] = {0x7A10, 0x7810, 0x6310, 0x7610, 0x6010, 0x6110,
                                             0x6210, 0x6410, 0x6510, 0x6D10, 0x6710, 0x6F10};
  switch (event.keyCode) {
    case 8: return 0x3308;
    case 9: return 0x3009;
    case 13: return 0x240D;
    case 27: return 0x351B;
    case 33: return 0x740B;
    case 34: return 0x790C;
    case 35: return 0x7704;
    case 36: return 0x7301;
    case 37: return 0x7B1C;
    case 38: return 0x7E1E;
    case 39: return 0x7C1D;
    case 40: return 0x7D1F;
    case 43: return 0x4C03;
    case 46: return 0x757F;
    case 47: return 0x7205;
    default: break;
  }
  if (event.keyCode >= 112 && event.keyCode <= 123) return kFunctionKeys[event.keyCode - 112];
  std::string mac = oldmosa::VStringToMacBytes(event.text, 1);
  if (mac.empty()) return 0;
  uint8_t c = uint8_t(mac[0]);
  static const struct {
    char c;
    uint8_t code;
  } kKeys[] = {{' ', 0x31}, {'\'', 0x27}, {'*', 0x43}, {'+', 0x45}, {',', 0x2B}, {'-', 0x1B}, {'.', 0x2F},
               {'/', 0x2C}, {'0', 0x1D},  {'1', 0x12}, {'2', 0x13}, {'3', 0x14}, {'4', 0x15}, {'5', 0x17},
               {'6', 0x16}, {'7', 0x1A},  {'8', 0x1C}, {'9', 0x19}, {';', 0x29}, {'=', 0x18}, {'B', 0x0B},
               {'C', 0x08}, {'D', 0x02},  {'E', 0x0E}, {'F', 0x03}, {'G', 0x05}, {'H', 0x04}, {'I', 0x22},
               {'J', 0x26}, {'K', 0x28},  {'L', 0x25}, {'M', 0x2E}, {'N', 0x2D}, {'O', 0x1F}, {'P', 0x23},
               {'Q', 0x0C}, {'R', 0x0F},  {'S', 0x01}, {'T', 0x11}, {'U', 0x20}, {'V', 0x09}, {'W', 0x0D},
               {'X', 0x07}, {'Y', 0x10},  {'Z', 0x06}, {'[', 0x21}, {'\\', 0x2A}, {']', 0x1E}};
  uint8_t upper = c >= 'a' && c <= 'z' ? uint8_t(c - 32) : c;
  for (auto& k : kKeys)
    if (uint8_t(k.c) == upper) return uint16_t(k.code << 8 | c);
  return c;
}

mosa::VRect QDRectToVRect(const Rect& r) {
  return mosa::VRect::MAC_FromQDRect(r);
}

int16_t GetFontNumberFromName(const mosa::VString& name) {
  if (name.IsNull() || name.IsEmpty()) return 0;
  uint8_t pascal[256];
  oldmosa::VStringToPString(name, pascal, 255);
  int16_t number = 0;
  GetFNum(pascal, &number);
  return number;
}

void GetFontNameFromNumber(int16_t number, mosa::VString& name, bool useStandardFonts) {
  // The standard fonts are QuickDraw's numbers 0 (system) and 1 (application) themselves.
  (void)useStandardFonts;
  Str255 pascal = {0};
  GetFontName(number, pascal);
  name = oldmosa::PStringToVString(pascal);
}

mosa::VRect ClassicRectToVRect(const oldmosa::VRect& r) {
  return mosa::VRect{float(r.GetLeft()), float(r.GetTop()), float(r.GetWidth()), float(r.GetHeight())};
}

void VRectToRegion(const mosa::VRect& r, RgnHandle region) {
  if (region == nullptr) return;
  Rect q = VRectToQDRect(r);
  RectRgn(region, &q);
}

Rect VRectToQDRect(mosa::VRect r) {
  r.NormalizeToInt();
  auto cut = [](double v) {
    if (!(v >= INT32_MIN && v <= INT32_MAX)) v = 0;  // out of range: no undefined conversion
    return int16_t(uint16_t(uint32_t(int32_t(v))));
  };
  Rect q;
  q.top = cut(r.GetY());
  q.left = cut(r.GetX());
  q.bottom = cut(r.GetY() + r.GetHeight());
  q.right = cut(r.GetX() + r.GetWidth());
  return q;
}

int32_t FindVStringInVString(const mosa::VString& text, const mosa::VString& pattern, bool withCase) {
  return Kmp(text.GetCPointer(), text.GetLength(), pattern.GetCPointer(), pattern.GetLength(), withCase);
}

int32_t FindCStringInVString(const mosa::VString& text, const char* pattern, bool withCase) {
  std::u16string p = Widen(pattern);
  return Kmp(text.GetCPointer(), text.GetLength(), p.data(), int32_t(p.size()), withCase);
}

int32_t FindCStringInUniString(const UniChar* text, int32_t length, const char* pattern, bool withCase) {
  if (text == nullptr || length <= 0) return 0;
  std::u16string p = Widen(pattern);
  return Kmp(reinterpret_cast<const char16_t*>(text), length, p.data(), int32_t(p.size()), withCase);
}

bool EqualVStringsASCIINoCase(const mosa::VString& a, const mosa::VString& b) {
  if (a.IsNull() || b.IsNull()) return false;
  return EqualNoCase(a.GetCPointer(), a.GetLength(), b.GetCPointer(), b.GetLength());
}

bool EqualVStringCStringASCIINoCase(const mosa::VString& a, const char* b) {
  if (a.IsNull() || b == nullptr) return false;
  std::u16string w = Widen(b);
  return EqualNoCase(a.GetCPointer(), a.GetLength(), w.data(), int32_t(w.size()));
}

bool EqualUniStringCStringASCIINoCase(const UniChar* a, int32_t length, const char* b) {
  if (a == nullptr || b == nullptr || length < 0) return false;
  std::u16string w = Widen(b);
  return EqualNoCase(reinterpret_cast<const char16_t*>(a), length, w.data(), int32_t(w.size()));
}

void IgnoreSignal(int) {}
