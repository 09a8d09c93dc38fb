// The window kind registry: an ordered list of kinds (four-character code, handler, whether it
// wants idle), appended at start-up. A code without an entry of its own resolves to index 0,
// the dialog kind 'DLZk'.
// The window table is app/windows/WindowTable.h. Not built yet: the handlers of the dialog,
// editor and tool bar kinds (their windows come later); the kinds are registered without
// handlers.
#pragma once

#include <cstdint>

#include "platform/mac/MacTypes.h"
#include "platform/mac/windows/MacWindows.h"

using WindowKindHandler = void (*)(WindowRef window, intptr_t refCon, int32_t message, intptr_t parameter,
                                   const void* event);

struct WindowKindEntry {
  uint32_t code = 0;
  WindowKindHandler handler = nullptr;
  bool wantsIdle = false;
};

void RegisterWindowKind(uint32_t code, WindowKindHandler handler, bool wantsIdle);
// Index of the code's entry; 0 when absent.
int16_t FindWindowKindIndex(uint32_t code);
int16_t CountWindowKinds();
// The entry at the index, null outside the list.
const WindowKindEntry* GetWindowKind(int16_t index);

// 'DLZk' (wants idle) and 'DEBU', by the core start-up.
void RegisterCoreWindowKinds();
// 'SeCe' (wants idle), 'TBZk' (wants idle), 'USER' and 'TABL', by the application start-up.
void RegisterApplicationWindowKinds();
// Empties the registry (end of the program).
void UnregisterWindowKinds();
