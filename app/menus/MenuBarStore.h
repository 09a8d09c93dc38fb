// The stored list of a structure's menu bars ('LIBA'): a 32-bit count n followed by n menu-bar
// resource ids, little-endian, 4 + 4n bytes. The menu bars themselves are 'BAZk' resources and
// their menus 'MEN4' resources, each holding a value bag.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace oldmosa {

// True when the list cannot be trusted: 2 bytes or less, or a count that disagrees with the size.
bool IsMenuBarListDamaged(const uint8_t* data, size_t size);
// The ids of a well-formed list; false (and no ids) for a damaged one.
bool ReadMenuBarList(const uint8_t* data, size_t size, std::vector<int32_t>& ids);
std::vector<uint8_t> WriteMenuBarList(const std::vector<int32_t>& ids);
// Appends id / removes its first occurrence (the list stays as it is when id is absent).
void AppendToMenuBarList(std::vector<uint8_t>& data, int32_t id);
bool RemoveFromMenuBarList(std::vector<uint8_t>& data, int32_t id);

// The smallest value >= first not in used; it is added to used.
int32_t AllocateMenuID(std::vector<int32_t>& used, int32_t first);

}  // namespace oldmosa

#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VValueBag.h"

namespace oldmosa {

class VTreeMenu;
class VZkDatabase;

// The structure's resources as the menu-bar loader reads them ('LIBA', 'BAZk', 'MEN4').
class IMenuBarResources {
 public:
  virtual ~IMenuBarResources() = default;
  // The first 'LIBA' resource's bytes; false when there is none.
  virtual bool GetMenuBarList(std::vector<uint8_t>& bytes) = 0;
  virtual void WriteMenuBarList(const std::vector<uint8_t>& bytes) = 0;
  virtual std::vector<int32_t> GetResourceIDs(uint32_t type) = 0;
  virtual void RemoveAllResources(uint32_t type) = 0;
  // A stored bag and the resource's name; false when missing or empty.
  virtual bool ReadBag(uint32_t type, int32_t id, mosa::VValueBag& bag, mosa::VString& name) = 0;
};

struct LoadedMenuBars {
  std::vector<std::pair<int32_t, VTreeMenu*>> bars;   // resource id, one reference each
  std::vector<VTreeMenu*> menus;                      // one reference each
  int32_t removedResources = 0;                       // by the reset of a damaged list
};

// Loads the stored bars and menus; with the menus lock held, a damaged list is reset first
// (every 'BAZk' and 'MEN4' resource removed, the list emptied).
void LoadStoredMenuBars(IMenuBarResources& resources, bool locked, VZkDatabase* database, LoadedMenuBars& out);
void ReleaseLoadedMenuBars(LoadedMenuBars& loaded);

}  // namespace oldmosa
