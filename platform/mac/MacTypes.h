// Basic toolbox types shared by every stand-in under platform/mac.
// Written for this program: only the types and error codes our callers use.
#pragma once

#include <cstddef>
#include <cstdint>

// Integer widths of the toolbox, fixed whatever `long` is on the host.
typedef uint8_t UInt8;
typedef int8_t SInt8;
typedef uint16_t UInt16;
typedef int16_t SInt16;
typedef uint32_t UInt32;
typedef int32_t SInt32;
typedef uint64_t UInt64;
typedef int64_t SInt64;

typedef unsigned char Boolean;  // 0 false, anything else true

typedef char* Ptr;         // non-relocatable block
typedef Ptr* Handle;       // relocatable block: address of its master pointer
typedef intptr_t Size;     // byte count of a block (pointer-sized, as on 64-bit hosts)

typedef UInt32 ByteCount;     // byte count of a transfer (the event layer declares the same)
typedef uintptr_t ItemCount;  // count of items

typedef int16_t OSErr;     // classic toolbox result, 0 = noErr
typedef int32_t OSStatus;  // newer toolbox result
typedef uint32_t FourCharCode;
typedef FourCharCode OSType;
typedef FourCharCode ResType;

typedef char16_t UniChar;  // one UTF-16 unit
typedef uint32_t UniCharCount;

// Length-prefixed (Pascal) strings: count byte followed by the characters.
typedef unsigned char Str255[256];
typedef unsigned char Str63[64];
typedef unsigned char Str31[32];
typedef unsigned char Str15[16];
typedef unsigned char* StringPtr;
typedef const unsigned char* ConstStringPtr;
typedef const unsigned char* ConstStr255Param;
typedef const unsigned char* ConstStr63Param;
typedef const unsigned char* ConstStr31Param;

// QuickDraw point and rectangle: 16-bit coordinates, vertical first.
struct Point {
  int16_t v;
  int16_t h;
};
struct Rect {
  int16_t top;
  int16_t left;
  int16_t bottom;
  int16_t right;
};

// Error codes the stand-ins set (values as the toolbox defines them).
enum : OSErr {
  noErr = 0,
  dirFulErr = -33,
  dskFulErr = -34,
  nsvErr = -35,
  ioErr = -36,
  bdNamErr = -37,
  fnOpnErr = -38,
  eofErr = -39,
  posErr = -40,
  fnfErr = -43,
  wPrErr = -44,
  fLckdErr = -45,
  vLckdErr = -46,
  fBsyErr = -47,
  dupFNErr = -48,
  opWrErr = -49,
  rfNumErr = -51,
  permErr = -54,
  paramErr = -50,
  wrPermErr = -61,
  dirNFErr = -120,
  badMovErr = -122,
  memFullErr = -108,
  nilHandleErr = -109,
  memWZErr = -111,
  memLockedErr = -117,
  userCanceledErr = -128,
  resourceInMemory = -188,
  writingPastEnd = -189,
  resNotFound = -192,
  resFNotFound = -193,
  addResFailed = -194,
  rmvResFailed = -196,
  resAttrErr = -198,
  mapReadErr = -199,
  notAFileErr = -1302,
  errFSBadFSRef = -1401,
  errFSBadForkName = -1402,
  errFSBadBuffer = -1403,
  errFSBadForkRef = -1404,
  errFSBadInfoBitmap = -1405,
  errFSMissingCatInfo = -1406,
  errFSNotAFolder = -1407,
  errFSForkNotFound = -1409,
  errFSNameTooLong = -1410,
  errFSBadPosMode = -1412,
  errFSBadAllocFlags = -1413,
  errFSNoMoreItems = -1417,
  errFSBadItemCount = -1418,
  errFSBadSearchParams = -1419,
  errFSRefsDifferent = -1420,
  errFSForkExists = -1421,
  errFSBadIteratorFlags = -1422,
  errFSIteratorNotFound = -1423,
  errFSIteratorNotSupported = -1424,
  errFSQuotaExceeded = -1425,
  afpAccessDenied = -5000,
};

// Four-character code from a literal: MacFourCC("TEXT").
constexpr FourCharCode MacFourCC(const char (&s)[5]) {
  return (FourCharCode(uint8_t(s[0])) << 24) | (FourCharCode(uint8_t(s[1])) << 16) |
         (FourCharCode(uint8_t(s[2])) << 8) | FourCharCode(uint8_t(s[3]));
}
