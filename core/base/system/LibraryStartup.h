// Start-up and shutdown of the older class library: the process-wide objects that must exist
// before any of its classes is used, made in a fixed order and destroyed in the reverse one.
#pragma once

#include <cstdint>

#include "core/base/values/EngineHostLink.h"

namespace oldmosa {

class VBlockPool;
class VClipScrap;
class VIntlConverterData;

// The application's initialisation record. The application fills words 1, 2 and 6 with 28, 2
// and -1 (the defaults here); words 3 and 5 carry its two host call-back entries (pointer-sized).
struct VLibraryInitRecord {
  int32_t word0 = 0;
  int32_t word1 = 28;
  int32_t word2 = 2;
  VHostEntry olderEntry = nullptr;
  int32_t word4 = 0;
  VHostEntry newerEntry = nullptr;
  int32_t word6 = -1;
};

// Library-wide objects made by InitLibrary (null before and after the library runs). The memory
// manager (gMemoryMgr), engine (gEngine), system object (gSystem), cursor (gCursor), tip (gTip)
// and look handlers (gLookHandlers) are declared beside their classes.
extern VBlockPool* gBlockPool;
extern VClipScrap* gClipScrap;
// The current international manager's converter number 0 (owned by the manager).
extern VIntlConverterData* gCurrentConverter;

// Makes the library's objects; nothing when the library is already started. The record may be
// null (no host entries); it must outlive the library, which keeps it in the engine.
void InitLibrary(const VLibraryInitRecord* record, int32_t keyboard, intptr_t engineArgument, bool quickTime);
// Destroys them again; nothing when the library was not started.
void ShutdownLibrary();

}  // namespace oldmosa
