// Keyboard shortcuts loaded from an 'XKEY' resource into a pointer-owning list (the library's
// LoadShortcutList).
#pragma once

#include <cstdint>

#include "core/base/containers/VListOf.h"
#include "core/views/VShortcut.h"

namespace oldmosa {

class VResourceFile_base;

constexpr uint32_t kShortcutResourceType = 0x584B4559;  // 'XKEY'

// Replaces the list's shortcuts by those of the file's 'XKEY' resource `id`. Nothing changes
// when the resource is absent, or when its count claims more records than it holds.
void LoadShortcuts(VArrayListPtrOf<VShortcut>* list, VResourceFile_base* file, int16_t id);

}  // namespace oldmosa
