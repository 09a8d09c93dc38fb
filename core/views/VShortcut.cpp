// Keyboard shortcuts.
#include "core/views/VShortcut.h"

namespace oldmosa {

VShortcut::VShortcut(int32_t command, uint8_t key, bool modifier1, bool modifier2, bool modifier3, bool extra)
    : fCommand(command), fKey(key), fModifiers{modifier1, modifier2, modifier3}, fExtra(extra) {}

VShortcut::~VShortcut() = default;

}  // namespace oldmosa
