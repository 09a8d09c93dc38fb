// Start-up and shutdown of the older class library: the process-wide objects that must exist
// before any of its classes is used, made in a fixed order and destroyed in the reverse one.
#pragma once

#include <cstdint>

#include "core/base/values/EngineHostLink.h"

namespace oldmosa {

class VBlockPool;
class VClipScrap;
class VIntlConverterData;
class IEngineDelegate;

// Library-wide objects made by InitLibrary (null before and after the library runs). The memory
// manager (gMemoryMgr), engine (gEngine), system object (gSystem), cursor (gCursor), tip (gTip)
// and look handlers (gLookHandlers) are declared beside their classes.
extern VBlockPool* gBlockPool;
extern VClipScrap* gClipScrap;
// The current international manager's converter number 0 (owned by the manager).
extern VIntlConverterData* gCurrentConverter;

// Makes the library's objects; nothing when the library is already started. The init block
// (words 1, 2 and 6: 28, 2 and -1) carries the host's two call-back entries in words 3 and 5;
// it may be null (no host entries). The engine delegate may be null.
void InitLibrary(const PluginInitParams* initBlock, int32_t keyboard, IEngineDelegate* delegate, bool quickTime);
// Destroys them again; nothing when the library was not started.
void ShutdownLibrary();

}  // namespace oldmosa
