// The menu bar given to a structure that has none: File (Quit), Edit, Mode.
#pragma once

#include <vector>

#include "app/menus/TreeMenu.h"

namespace oldmosa {

// The bar (id 1, resource id 1) with one reference for the caller; menus receives its three
// menus (ids 32001-32003), each with one reference, which the bar's items name by id.
VTreeMenu* CreateDefaultMenuBar(VZkDatabase* database, std::vector<VTreeMenu*>& menus);

}  // namespace oldmosa
