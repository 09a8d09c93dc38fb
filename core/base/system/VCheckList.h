// Check list: an array list view whose first column is a boolean array that the user ticks by
// clicking it or pressing the space bar.
#pragma once

#include "core/base/system/VArrayView.h"

namespace oldmosa {

class VCheckList : public VArrayView {
 public:
  VCheckList(VView* parent, int32_t selectionMessage, int32_t openMessage);

  // The space bar toggles the current element of the first column; other keys as the array view.
  int32_t HandleKey(const VKeySwitch& key) override;
  // A click on a row of the first column's array toggles that row.
  bool ClickCell(VArrayValue* array, int32_t row, VArrayValue* previousArray, int32_t previousIndex) override;
};

}  // namespace oldmosa
