// Localised texts as the alerts ask for them: string-list items and XLIFF keys, through the
// application's localisation manager.
#pragma once

#include <cstdint>

#include "platform/mosa/core/VString.h"

namespace oldmosa {

// Item n of localised list id; "STR# %d,%d" with the two numbers when it is missing.
void GetLocalizedSTRString(int16_t listId, int16_t item, mosa::VString& out);
// The localised text of the key; ":xliff:" followed by the key when it is missing.
mosa::VString LocalizeXliffKey(const mosa::VString& key);

}  // namespace oldmosa
