// Recent and favourite databases, owned by the application object.
// Stand-in: the favourites folders and their link files are not read yet; it holds nothing.
#pragma once

#include "platform/mosa/core/VObject.h"

class VZkFavoritesManager : public mosa::VObject {
public:
  VZkFavoritesManager() = default;
  ~VZkFavoritesManager() override = default;
};
