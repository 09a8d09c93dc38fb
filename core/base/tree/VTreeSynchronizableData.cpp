// Display state shared by the views of a tree.
#include "core/base/tree/VTreeSynchronizableData.h"

#include <algorithm>

namespace oldmosa {

void VTreeSynchronizableData::CopySettings(const VTreeSynchronizableData& o) {
  fAppearanceDefined = o.fAppearanceDefined;
  fIconDefined = o.fIconDefined;
  fLineHeightDefined = o.fLineHeightDefined;
  fDoubleClickDefined = o.fDoubleClickDefined;
  fDoubleClickExpands = o.fDoubleClickExpands;
  fMultipleSelectionDefined = o.fMultipleSelectionDefined;
  fMultipleSelection = o.fMultipleSelection;
  fEditableDefined = o.fEditableDefined;
  fEditable = o.fEditable;
  fAppearance = o.fAppearance;
  fIcon = o.fIcon;
  fLineHeight = o.fLineHeight;
}

void VTreeSynchronizableData::ResetSelection() {
  fPendingReferences.clear();
  fPendingPositions.clear();
  fReferencesPending = false;
  fPositionsPending = false;
}

void VTreeSynchronizableData::Reset() {
  ResetSelection();
  CopySettings(VTreeSynchronizableData());
}

void VTreeSynchronizableData::AddPending(std::vector<int32_t>& list, bool& pending, int32_t value) {
  if (!(fMultipleSelectionDefined && fMultipleSelection)) ResetSelection();
  if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
  pending = true;
}

void VTreeSynchronizableData::AddPendingReference(int32_t reference) {
  AddPending(fPendingReferences, fReferencesPending, reference);
}

void VTreeSynchronizableData::AddPendingPosition(int32_t position) {
  if (position < 1) return;
  AddPending(fPendingPositions, fPositionsPending, position);
}

void VTreeSynchronizableData::GetPendingReference(int32_t index, int32_t& reference) const {
  reference = index >= 1 && index <= CountPendingReferences() ? fPendingReferences[size_t(index - 1)] : 0;
}

void VTreeSynchronizableData::GetPendingPosition(int32_t index, int32_t& position) const {
  position = index >= 1 && index <= CountPendingPositions() ? fPendingPositions[size_t(index - 1)] : 0;
}

}  // namespace oldmosa
