// Display state shared by every view of a tree: display properties and pending selections.
#pragma once

#include <cstdint>
#include <vector>

namespace oldmosa {

class VTreeSynchronizableData {
 public:
  VTreeSynchronizableData() = default;
  // Copies the flags and numbers; the pending lists start empty and not pending.
  VTreeSynchronizableData(const VTreeSynchronizableData& other) { CopySettings(other); }
  VTreeSynchronizableData& operator=(const VTreeSynchronizableData&) = delete;
  virtual ~VTreeSynchronizableData() = default;

  // The change hook; empty here.
  virtual void DataChanged() {}

  // Copies the nine flags and three numbers; the pending lists stay.
  void CopySettings(const VTreeSynchronizableData& other);
  void ResetSelection();
  // ResetSelection, then every other field back to its default.
  void Reset();

  // Unless multiple selection is defined and on, the pending selection is emptied first;
  // the value is appended once and its list marked pending.
  void AddPendingReference(int32_t reference);
  // Positions below 1 are ignored.
  void AddPendingPosition(int32_t position);
  // The element at a 1-based index; 0 outside.
  void GetPendingReference(int32_t index, int32_t& reference) const;
  void GetPendingPosition(int32_t index, int32_t& position) const;
  bool HasPendingReferences() const { return fReferencesPending; }
  bool HasPendingPositions() const { return fPositionsPending; }
  int32_t CountPendingReferences() const { return int32_t(fPendingReferences.size()); }
  int32_t CountPendingPositions() const { return int32_t(fPendingPositions.size()); }

  // Display properties; each setter marks its value defined.
  int32_t GetAppearance() const { return fAppearance; }
  void SetAppearance(int32_t v) { fAppearance = v; fAppearanceDefined = true; }
  int32_t GetIcon() const { return fIcon; }
  void SetIcon(int32_t v) { fIcon = v; fIconDefined = true; }
  int32_t GetLineHeight() const { return fLineHeight; }
  void SetLineHeight(int32_t v) { fLineHeight = v; fLineHeightDefined = true; }
  bool GetDoubleClickExpands() const { return fDoubleClickExpands; }
  void SetDoubleClickExpands(bool v) { fDoubleClickExpands = v; fDoubleClickDefined = true; }
  bool GetMultipleSelection() const { return fMultipleSelection; }
  void SetMultipleSelection(bool v) { fMultipleSelection = v; fMultipleSelectionDefined = true; }
  bool GetEditable() const { return fEditable; }
  void SetEditable(bool v) { fEditable = v; fEditableDefined = true; }
  bool IsAppearanceDefined() const { return fAppearanceDefined; }
  bool IsIconDefined() const { return fIconDefined; }
  bool IsLineHeightDefined() const { return fLineHeightDefined; }
  bool IsDoubleClickDefined() const { return fDoubleClickDefined; }
  bool IsMultipleSelectionDefined() const { return fMultipleSelectionDefined; }
  bool IsEditableDefined() const { return fEditableDefined; }

 private:
  void AddPending(std::vector<int32_t>& list, bool& pending, int32_t value);

  bool fReferencesPending = false;
  std::vector<int32_t> fPendingReferences;
  bool fPositionsPending = false;
  std::vector<int32_t> fPendingPositions;
  bool fAppearanceDefined = false;
  bool fIconDefined = false;
  bool fLineHeightDefined = false;
  bool fDoubleClickDefined = false;
  bool fDoubleClickExpands = true;
  bool fMultipleSelectionDefined = false;
  bool fMultipleSelection = false;
  bool fEditableDefined = false;
  bool fEditable = false;
  int32_t fAppearance = 0;
  int32_t fIcon = 0;
  int32_t fLineHeight = 18;
};

}  // namespace oldmosa
