// What the library asks of the menus layer: the menu manager's attributes and the single menu
// object that the library destroys at shutdown. The menus layer installs the real answers.
#pragma once

#include <cstdint>

#include "core/base/memory/VObject.h"

namespace oldmosa {

// The library's single menu object (not created here); destroyed and cleared at shutdown.
extern VObject* gMenuGlobal;
void DestroyMenuGlobal();

// Bit 0 of the system's menu attributes, asked once and then kept.
int32_t MenuManagerAttributes();
// Where the attributes come from; null (the default) answers the headless system's 1
// (menu manager present). Forgets the kept answer.
using MenuAttributesSource = int32_t (*)();
void SetMenuAttributesSource(MenuAttributesSource source);

}  // namespace oldmosa
