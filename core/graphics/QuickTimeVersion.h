// The QuickTime version the graphics layer asks of the system ('qtim' of Gestalt).
#pragma once

#include <cstdint>

namespace oldmosa {

// Asked once and kept; 0 when the system has none (the headless system has none).
int32_t QuickTimeVersion();
// Where the version comes from; null (the default) answers 0. Forgets the kept answer.
using QuickTimeVersionSource = int32_t (*)();
void SetQuickTimeVersionSource(QuickTimeVersionSource source);

}  // namespace oldmosa
