// File Manager stand-in, reference numbers: open files and forks by 16-bit number.
// The opening calls register their fork here; the closing calls end it. A data fork is read
// and written at its own mark through its descriptor; a resource fork lives in memory while
// open and is written back to the file's AppleDouble sidecar when flushed or closed.
#pragma once

#include "platform/mac/MacTypes.h"

#include <functional>
#include <string>

enum : OSErr { tmfoErr = -42 };  // too many files open

// One open fork.
struct MacFork {
  int fd = -1;               // data fork: the file; resource fork: the file, held for its locks
  bool resourceFork = false;
  SInt8 permission = 3;      // 1 read, 2 write, 3 read and write, 4 shared read and write
  std::string path;          // POSIX path of the file (empty for a bare descriptor)
  SInt64 mark = 0;
  std::string resourceData;  // resource fork bytes while open
  bool dirty = false;        // resourceData not yet written to the sidecar
};

// Registers an open descriptor (taken over: closing the number closes it). Answers the new
// reference number (above 0), or 0 and tmfoErr in *error when every number is in use.
SInt16 MacRegisterOpenFork(int descriptor, OSErr* error);
// The same for a fork with its state.
SInt16 MacRegisterFork(MacFork fork, OSErr* error);
// The descriptor behind a reference number; -1 when the number is not open.
int MacForkDescriptor(SInt16 refNum);
// Runs fn on the open fork, the table locked; rfNumErr when the number is not open.
OSErr MacWithFork(SInt16 refNum, const std::function<OSErr(MacFork&)>& fn);
// Forks open on the file at path: bit 0 data fork, bit 1 resource fork.
int MacOpenForksOf(const std::string& path);
// Writes a changed resource fork to the sidecar; noErr when there is nothing to write.
OSErr MacFlushResourceFork(MacFork& fork);

// Closes the file or fork and frees its number; rfNumErr when the number is not open.
// A changed resource fork is written to the sidecar first; the number is freed even when
// that fails (the error is answered).
OSErr FSClose(SInt16 refNum);
OSErr FSCloseFork(SInt16 forkRefNum);

// Parameter block of the fork calls: only the fields the stand-in reads or sets.
struct FSForkIOParam {
  OSErr ioResult;
  SInt16 forkRefNum;
};
// FSCloseFork on pb->forkRefNum; the result goes to pb->ioResult too.
OSErr PBCloseForkSync(FSForkIOParam* pb);
