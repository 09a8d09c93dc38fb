// Check list.
#include "core/base/system/VCheckList.h"

#include "core/views/VKeySwitch.h"
#include "core/base/values/VArrayValue.h"

namespace oldmosa {

VCheckList::VCheckList(VView* parent, int32_t selectionMessage, int32_t openMessage)
    : VArrayView(parent, selectionMessage, openMessage) {}

int32_t VCheckList::HandleKey(const VKeySwitch& key) {
  if (key.GetKeyCode() != kKeyTypeSpace) return VArrayView::HandleKey(key);
  VArrayValue* booleans = GetFirstArray();
  if (booleans == nullptr) return 0;
  int32_t index = booleans->GetCurrentIndex();
  if (index < 1 || index > booleans->GetCount()) return 0;
  booleans->FromBoolean(!booleans->GetBoolean(index), index);
  Redraw(2);
  SendMessage(fSelectionMessage, booleans);
  return 0;
}

bool VCheckList::ClickCell(VArrayValue* array, int32_t row, VArrayValue*, int32_t) {
  // Only a row that exists is toggled: index -1 would name the current element.
  if (array == nullptr || array != GetFirstArray() || row < 1 || row > array->GetCount()) return false;
  array->FromBoolean(!array->GetBoolean(row), row);
  return true;
}

}  // namespace oldmosa
