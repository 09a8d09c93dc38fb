// File Manager stand-in, reference numbers: open files and forks by 16-bit number.
// The opening calls register their POSIX descriptor here; the closing calls end it.
// Not emulated: anything of the File Manager beyond closing (opens come with the file layer).
#pragma once

#include "platform/mac/MacTypes.h"

enum : OSErr { tmfoErr = -42 };  // too many files open

// Registers an open descriptor (taken over: closing the number closes it). Answers the new
// reference number (above 0), or 0 and tmfoErr in *error when every number is in use.
SInt16 MacRegisterOpenFork(int descriptor, OSErr* error);
// The descriptor behind a reference number; -1 when the number is not open.
int MacForkDescriptor(SInt16 refNum);

// Closes the file or fork and frees its number; rfNumErr when the number is not open.
OSErr FSClose(SInt16 refNum);
OSErr FSCloseFork(SInt16 forkRefNum);

// Parameter block of the fork calls: only the fields the stand-in reads or sets.
struct FSForkIOParam {
  OSErr ioResult;
  SInt16 forkRefNum;
};
// FSCloseFork on pb->forkRefNum; the result goes to pb->ioResult too.
OSErr PBCloseForkSync(FSForkIOParam* pb);
