// Stand-in of a database's menu bars: an empty list. Not built yet: reading, editing and
// installing the menu bars (the menu bars subsystem's).
#pragma once

#include <cstdint>

#include "platform/mosa/core/VObject.h"

namespace oldmosa {

class VZkDatabase;

class VMenuList : public mosa::VObject {
 public:
  explicit VMenuList(VZkDatabase* database) : fDatabase(database) {}
  VZkDatabase* GetDatabase() const { return fDatabase; }
  int32_t CountMenuBars() const { return 0; }
  // Loads the menu bars of the database; there are none to load yet.
  bool Load(bool lock) { return true; }

 private:
  VZkDatabase* fDatabase;
};

}  // namespace oldmosa
