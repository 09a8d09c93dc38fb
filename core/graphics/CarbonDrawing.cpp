// Drawing and clipboard utilities.
#include "core/graphics/CarbonDrawing.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/quickdraw/PortBuffering.h"

namespace oldmosa {

namespace {

Pattern gPatterns[4];
uint8_t gPatternsFilled = 0;
ScrapRef gScrap = nullptr;

}  // namespace

void InitQDPatterns() {
  if (gPatternsFilled != 0) return;
  GetQDGlobalsLightGray(&gPatterns[0]);
  GetQDGlobalsGray(&gPatterns[1]);
  GetQDGlobalsBlack(&gPatterns[2]);
  GetQDGlobalsWhite(&gPatterns[3]);
  gPatternsFilled = 1;
}

bool QDPatternsFilled() { return gPatternsFilled != 0; }
const Pattern* GetQDLightGrayPattern() { return &gPatterns[0]; }
const Pattern* GetQDGrayPattern() { return &gPatterns[1]; }
const Pattern* GetQDBlackPattern() { return &gPatterns[2]; }
const Pattern* GetQDWhitePattern() { return &gPatterns[3]; }

void DrawTextAt(const void* text, int16_t length, int16_t x, int16_t y) {
  MoveTo(x, y);
  if (text != nullptr && length > 0) DrawText(text, 0, length);
}

void FlushPortIfBuffered(CGrafPtr port) {
  if (port != nullptr && QDIsPortBuffered(port)) QDFlushPortBuffer(port, nullptr);
}

void FlushWindowPort(WindowRef window) {
  CGrafPtr port = nullptr;
  if (window != nullptr) {
    port = GetWindowPort(window);
  } else {
    GrafPtr current = nullptr;
    GetPort(&current);
    port = current;
  }
  FlushPortIfBuffered(port);
}

void GetPortVisibleBounds(CGrafPtr port, Rect* bounds) {
  if (port == nullptr || bounds == nullptr) return;
  RgnHandle visible = NewRgn();
  if (visible == nullptr) return;
  GetPortVisibleRegion(port, visible);
  GetRegionBounds(visible, bounds);
  DisposeRgn(visible);
}

void GetWindowVisibleBounds(WindowRef window, Rect* bounds) {
  if (window == nullptr) return;
  GetPortVisibleBounds(GetWindowPort(window), bounds);
}

void ReleaseCFPair(CFTypeRef first, CFTypeRef second) {
  if (first != nullptr) CFRelease(first);
  if (second != nullptr) CFRelease(second);
}

void RememberCurrentScrap() { GetCurrentScrap(&gScrap); }

bool ScrapHasFlavor(ScrapFlavorType flavor) {
  ScrapFlavorFlags flags = 0;
  return GetScrapFlavorFlags(gScrap, flavor, &flags) == noErr;
}

int32_t GetScrapFlavor(Handle handle, ScrapFlavorType flavor) {
  Size size = 0;
  OSStatus err = GetScrapFlavorSize(gScrap, flavor, &size);
  if (err != noErr) {
    if (handle != nullptr) SetHandleSize(handle, 0);
    return err;
  }
  if (handle == nullptr) return int32_t(size);
  SetHandleSize(handle, size);
  if ((err = MemError()) != noErr) {
    SetHandleSize(handle, 0);
    return err;
  }
  HLock(handle);
  err = GetScrapFlavorData(gScrap, flavor, &size, *handle);
  HUnlock(handle);
  if (err != noErr) {
    SetHandleSize(handle, 0);
    return err;
  }
  return int32_t(size);
}

namespace {

// At most `limit` bytes of the file; empty when it cannot be read.
std::string ReadSmallFile(const std::string& path, size_t limit) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
  if (f == nullptr) return out;
  out.resize(limit);
  out.resize(std::fread(out.data(), 1, limit, f.get()));
  return out;
}

OSType Code(const std::string& s, size_t at) {
  if (s.size() < at + 4) return 0;
  return OSType(uint8_t(s[at])) << 24 | OSType(uint8_t(s[at + 1])) << 16 | OSType(uint8_t(s[at + 2])) << 8 |
         uint8_t(s[at + 3]);
}

// The four characters of <string>....</string> after <key>key</key> in a property list.
OSType PlistCode(const std::string& plist, const char* key) {
  const std::string k = std::string("<key>") + key + "</key>";
  size_t at = plist.find(k);
  if (at == std::string::npos) return 0;
  at = plist.find("<string>", at + k.size());
  if (at == std::string::npos) return 0;
  at += 8;
  const size_t end = plist.find("</string>", at);
  if (end == std::string::npos || end - at != 4) return 0;
  return Code(plist, at);
}

}  // namespace

bool GetBundlePackageInfo(const FSRef* ref, OSType* type, OSType* creator) {
  if (type != nullptr) *type = 0;
  if (creator != nullptr) *creator = 0;
  if (ref == nullptr) return false;
  char path[1024];
  if (FSRefMakePath(ref, reinterpret_cast<UInt8*>(path), sizeof path) != noErr) return false;
  const std::string contents = std::string(path) + "/Contents/";
  OSType t = 0, c = 0;
  const std::string info = ReadSmallFile(contents + "PkgInfo", 8);
  if (info.size() == 8) {
    t = Code(info, 0), c = Code(info, 4);
  } else {
    const std::string plist = ReadSmallFile(contents + "Info.plist", 1 << 16);
    if (plist.empty()) return false;
    t = PlistCode(plist, "CFBundlePackageType");
    c = PlistCode(plist, "CFBundleSignature");
  }
  if (type != nullptr) *type = t;
  if (creator != nullptr) *creator = c;
  return true;
}

}  // namespace oldmosa
