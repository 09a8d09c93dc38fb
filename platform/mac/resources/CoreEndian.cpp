// CoreEndian stand-in: the flipper registry and the built-in 'STR#' flipper.
#include "platform/mac/resources/CoreEndian.h"

#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "platform/mac/MacTrace.h"

namespace {

struct Flipper {
  CoreEndianFlipProc proc = nullptr;
  void* refcon = nullptr;
};

// 'STR#': a 16-bit item count, then length-prefixed strings.
OSStatus FlipStringList(OSType, OSType, SInt16, void* data, ByteCount size, Boolean, void*) {
  if (data != nullptr && size >= 2) {
    auto* p = static_cast<UInt8*>(data);
    std::swap(p[0], p[1]);
  }
  return noErr;
}

using Registry = std::map<std::pair<OSType, OSType>, Flipper>;

Registry BuiltIn() {
  Registry r;
  r[{kCoreEndianResourceManagerDomain, 0x53545223 /* 'STR#' */}] = {FlipStringList, nullptr};
  return r;
}

std::mutex gLock;
Registry& Flippers() {
  static Registry registry = BuiltIn();
  return registry;
}

}  // namespace

OSStatus CoreEndianInstallFlipper(OSType dataDomain, OSType dataType, CoreEndianFlipProc proc, void* refcon) {
  if (proc == nullptr) return paramErr;
  std::lock_guard<std::mutex> lock(gLock);
  Flippers()[{dataDomain, dataType}] = {proc, refcon};
  return noErr;
}

OSStatus CoreEndianGetFlipper(OSType dataDomain, OSType dataType, CoreEndianFlipProc* proc, void** refcon) {
  if (proc == nullptr) return paramErr;
  std::lock_guard<std::mutex> lock(gLock);
  auto it = Flippers().find({dataDomain, dataType});
  if (it == Flippers().end()) {
    *proc = nullptr;
    if (refcon != nullptr) *refcon = nullptr;
    return kCoreEndianFlipperNotFound;
  }
  *proc = it->second.proc;
  if (refcon != nullptr) *refcon = it->second.refcon;
  return noErr;
}

OSStatus CoreEndianFlipData(OSType dataDomain, OSType dataType, SInt16 id, void* data, ByteCount dataLen,
                            Boolean currentlyNative) {
  CoreEndianFlipProc proc = nullptr;
  void* refcon = nullptr;
  if (CoreEndianGetFlipper(dataDomain, dataType, &proc, &refcon) != noErr) return kCoreEndianFlipperNotFound;
  if (MacTraceOn()) MacTrace("CoreEndianFlipData(%08X, %08X, %d, %u, %d)", unsigned(dataDomain), unsigned(dataType), id, unsigned(dataLen), currentlyNative);
  return proc(dataDomain, dataType, id, data, dataLen, currentlyNative, refcon);
}

void CoreEndianResetFlippers() {
  std::lock_guard<std::mutex> lock(gLock);
  Flippers() = BuiltIn();
}
