// The QuickTime version the graphics layer asks of the system ('qtim' of Gestalt).
#pragma once

#include <cstdint>

namespace oldmosa {

// Asked once and kept: the source's answer, by default the version of the picture components
// (the codec factory), 4.0 or later.
int32_t QuickTimeVersion();
// Where the version comes from (null: the codec factory). Forgets the kept answer.
using QuickTimeVersionSource = int32_t (*)();
void SetQuickTimeVersionSource(QuickTimeVersionSource source);

}  // namespace oldmosa
