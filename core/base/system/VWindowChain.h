// The window registry: the library window that stands for each system window, and the chain
// of the older library windows of the same system window waiting behind it.
#pragma once

#include "core/base/containers/VListOf.h"
#include "platform/mac/windows/MacWindows.h"

namespace oldmosa {

class VWindow;

// The registry, oldest registration first; null until the first window is registered. It holds
// windows without owning them and lives to the end of the process.
VChainListPtrOf<VObject>* GetLibraryWindowRegistry();

// Called at the end of every window constructor: the window becomes the registered window of
// its system window; the window it displaces waits behind it (its older link).
void RegisterLibraryWindow(VWindow* window);
// The registered library window of a system window, or null.
VWindow* FindLibraryWindow(WindowRef windowRef);
// Called once by the window's destructor: takes the window out of its chain and out of the
// registry; the next older window of its chain becomes registered again. Destroys nothing.
void UnregisterLibraryWindow(VWindow* window);

}  // namespace oldmosa
