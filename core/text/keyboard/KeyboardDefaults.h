// The built-in keyboard settings.
#pragma once

#include "core/text/keyboard/VKeyboardManager.h"

namespace oldmosa {

// Appends the built-in entries (105, one per language constant) to the settings.
void AppendDefaultKeyboardEntries(VKeyboardSettingsV2& settings);

}  // namespace oldmosa
