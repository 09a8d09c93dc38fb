// Table of open reference numbers, shared by every thread.
#include "platform/mac/files/MacFileRefs.h"

#include <unistd.h>

#include "platform/mac/MacTrace.h"

#include <map>
#include <mutex>

namespace {

std::mutex gLock;
std::map<SInt16, int> gOpen;  // reference number -> descriptor

}  // namespace

SInt16 MacRegisterOpenFork(int descriptor, OSErr* error) {
  std::lock_guard<std::mutex> lock(gLock);
  SInt16 refNum = 1;
  for (const auto& [used, fd] : gOpen) {  // lowest free number
    if (used != refNum) break;
    if (refNum == 0x7FFF) {
      if (error != nullptr) *error = tmfoErr;
      return 0;
    }
    ++refNum;
  }
  gOpen[refNum] = descriptor;
  if (error != nullptr) *error = noErr;
  return refNum;
}

int MacForkDescriptor(SInt16 refNum) {
  std::lock_guard<std::mutex> lock(gLock);
  auto it = gOpen.find(refNum);
  return it == gOpen.end() ? -1 : it->second;
}

OSErr FSCloseFork(SInt16 forkRefNum) {
  MacTrace("FSCloseFork(%d)", forkRefNum);
  int fd;
  {
    std::lock_guard<std::mutex> lock(gLock);
    auto it = gOpen.find(forkRefNum);
    if (it == gOpen.end()) return rfNumErr;
    fd = it->second;
    gOpen.erase(it);
  }
  return ::close(fd) == 0 ? OSErr(noErr) : OSErr(ioErr);
}

OSErr FSClose(SInt16 refNum) { return FSCloseFork(refNum); }

OSErr PBCloseForkSync(FSForkIOParam* pb) {
  if (pb == nullptr) return paramErr;
  pb->ioResult = FSCloseFork(pb->forkRefNum);
  return pb->ioResult;
}
