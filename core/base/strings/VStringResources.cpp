// Strings filled from the string lists of a resource file.
#include "core/base/resources/VResourceFile.h"
#include "core/base/strings/VString.h"

namespace oldmosa {

namespace {
constexpr uint32_t kStringListType = 0x53545223;  // 'STR#'
}  // namespace

void VString::FromIndString(VResourceFile& file, int16_t listId, int16_t item, const VString* listName) {
  EmptyBuffer(false);
  SetNull(false, -1);
  if (listName != nullptr) listId = file.GetIDByName(kStringListType, *listName);
  if (listId != -1) file.GetIndString(*this, listId, item);
}

}  // namespace oldmosa
