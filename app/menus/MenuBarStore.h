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
