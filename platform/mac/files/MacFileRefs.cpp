// Table of open reference numbers, shared by every thread.
#include "platform/mac/files/MacFileRefs.h"

#include <unistd.h>

#include "platform/mac/MacTrace.h"
#include "platform/mac/files/AppleDouble.h"

#include <map>
#include <mutex>

namespace {

std::recursive_mutex gLock;
std::map<SInt16, MacFork> gOpen;  // reference number -> fork

}  // namespace

SInt16 MacRegisterFork(MacFork fork, OSErr* error) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  SInt16 refNum = 1;
  for (const auto& entry : gOpen) {  // lowest free number
    if (entry.first != refNum) break;
    if (refNum == 0x7FFF) {
      if (error != nullptr) *error = tmfoErr;
      return 0;
    }
    ++refNum;
  }
  gOpen[refNum] = std::move(fork);
  if (error != nullptr) *error = noErr;
  return refNum;
}

SInt16 MacRegisterOpenFork(int descriptor, OSErr* error) {
  MacFork fork;
  fork.fd = descriptor;
  return MacRegisterFork(std::move(fork), error);
}

int MacForkDescriptor(SInt16 refNum) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  auto it = gOpen.find(refNum);
  return it == gOpen.end() ? -1 : it->second.fd;
}

OSErr MacWithFork(SInt16 refNum, const std::function<OSErr(MacFork&)>& fn) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  auto it = gOpen.find(refNum);
  if (it == gOpen.end()) return rfNumErr;
  return fn(it->second);
}

int MacOpenForksOf(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  int bits = 0;
  for (const auto& entry : gOpen)
    if (!entry.second.path.empty() && entry.second.path == path) bits |= entry.second.resourceFork ? 2 : 1;
  return bits;
}

OSErr MacFlushResourceFork(MacFork& fork) {
  if (!fork.resourceFork || !fork.dirty) return noErr;
  MacAppleDouble sidecar;
  OSErr err = MacReadSidecar(fork.path, &sidecar);
  if (err != noErr) return err;  // never overwrite a sidecar we could not read
  sidecar.resourceFork = fork.resourceData;
  err = MacWriteSidecar(fork.path, sidecar);
  if (err == noErr) fork.dirty = false;
  return err;
}

OSErr FSCloseFork(SInt16 forkRefNum) {
  MacTrace("FSCloseFork(%d)", forkRefNum);
  MacFork fork;
  {
    std::lock_guard<std::recursive_mutex> lock(gLock);
    auto it = gOpen.find(forkRefNum);
    if (it == gOpen.end()) return rfNumErr;
    fork = std::move(it->second);
    gOpen.erase(it);
  }
  OSErr err = MacFlushResourceFork(fork);
  if (::close(fork.fd) != 0 && err == noErr) err = ioErr;
  return err;
}

OSErr FSClose(SInt16 refNum) { return FSCloseFork(refNum); }

OSErr PBCloseForkSync(FSForkIOParam* pb) {
  if (pb == nullptr) return paramErr;
  pb->ioResult = FSCloseFork(pb->forkRefNum);
  return pb->ioResult;
}
