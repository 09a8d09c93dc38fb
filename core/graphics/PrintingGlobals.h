// The four program-wide printing objects of the graphics layer; the library destroys them at
// shutdown. The printing code creates them when it first needs them.
#pragma once

#include "core/base/memory/VObject.h"

namespace oldmosa {

constexpr int kPrintingGlobalCount = 4;
extern VObject* gPrintingGlobals[kPrintingGlobalCount];

// Destroys each object that exists and clears its pointer.
void DestroyPrintingGlobals();

}  // namespace oldmosa
