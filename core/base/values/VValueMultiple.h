// Values of many elements with sub-lists, and the item reference that walks them as a tree.
#pragma once

#include <cstdint>

#include "core/base/values/VValue.h"

namespace oldmosa {

class VValueMultiple;
class VItemRef;
template <class T>
class VListOf;

// One element that carries a sub-list: its 1-based position and the sub-list.
struct VSubListEntry {
  int32_t fElementIndex = 0;
  VValueMultiple* fSubList = nullptr;
};

// Entries in ascending order of element index.
using VSubListTable = VListOf<VSubListEntry>;

// Move codes of VItemRef::Move.
enum : int32_t {
  kItemMove_ToFlatPosition = 0,
  kItemMove_ToIndex = 1,
  kItemMove_ToFlatPositionDeepest = 2,
  kItemMove_ToIndexDeepest = 3,
  kItemMove_NextRow = 4,
  kItemMove_PreviousRow = 5,
  kItemMove_Next = 6,
  kItemMove_Previous = 7,
  kItemMove_NextClimbingOut = 8,
  kItemMove_PreviousClimbingOut = 9,
  kItemMove_OpenSubList = 10,
  kItemMove_OpenSubListAtLast = 11,
  kItemMove_CloseDeepest = 12,
  kItemMove_Reset = 13,
  kItemMove_FirstDeepest = 14,
  kItemMove_LastDeepest = 15,
};

// Base of values holding many elements; getters and setters act on the element chosen by
// the index (-1 the current one). Any element may carry a sub-list.
class VValueMultiple : public VValue {
 public:
  explicit VValueMultiple(int16_t elementKind);
  // Destroys the attachment; the sub-list table belongs to somebody else.
  ~VValueMultiple() override;
  VValueMultiple(const VValueMultiple&) = delete;
  VValueMultiple& operator=(const VValueMultiple&) = delete;

  VValue* Clone() const override;
  bool IsConvertible() const override;
  int32_t GetValueKind() const override;
  int32_t CompareTo(const VValue& other) const override;

  // A cursor from NewItemRef at level 1, index 0, out of range, then Move(position, code).
  virtual VItemRef* NewItemRefAt(int32_t position, int32_t code);
  // GetCount plus the total counts of every sub-list: the rows of the fully opened tree.
  virtual int32_t GetTotalCount() const;
  virtual int32_t GetCount() const = 0;
  // Base: none.
  virtual VItemRef* NewItemRef();

  int16_t GetElementKind() const { return fElementKind; }
  VSubListTable* GetSubLists() const { return fSubLists; }
  void SetSubLists(VSubListTable* table) { fSubLists = table; }
  VObject* GetAttachment() const { return fAttachment; }
  // Takes ownership; a former attachment is destroyed.
  void SetAttachment(VObject* attachment);
  // Sub-list carried by the element at `elementIndex`, or null.
  VValueMultiple* GetSubListOf(int32_t elementIndex) const;

 protected:
  VObject* fAttachment = nullptr;
  VSubListTable* fSubLists = nullptr;
  int32_t fReserved = 0;
  int16_t fElementKind;
};

// Cursor on one element at some depth of a multiple value and its sub-lists.
class VItemRef : public VObject {
 public:
  VItemRef() = default;
  VItemRef(const VItemRef&) = delete;
  VItemRef& operator=(const VItemRef&) = delete;
  // Destroys the child cursor.
  ~VItemRef() override;

  // Depth of the deepest open cursor.
  virtual int16_t GetLevel() const;
  // The child's answer, else whether the current element carries a sub-list.
  virtual bool HasSubList() const;
  virtual VValueMultiple* GetList() const = 0;
  virtual int16_t GetElementKind() const = 0;
  virtual VItemRef* Clone() const = 0;
  virtual bool IsLast() const = 0;
  virtual bool IsFirst() const = 0;

  // Moves by code (kItemMove_...); clears the out-of-range flag first; answers this cursor.
  VItemRef* Move(int32_t n, int32_t code);

  int32_t GetIndex() const { return fIndex; }
  bool IsOutOfRange() const { return fOutOfRange; }
  VItemRef* GetChild() const { return fChild; }
  // The deepest cursor of the chain (this one when there is no child).
  const VItemRef* GetDeepest() const;

 protected:
  friend class VValueMultiple;

  void CloseChild();
  void Clamp();
  bool ChildRanOut() const;
  int32_t CountOfList() const;
  VValueMultiple* CurrentSubList() const;
  void OpenSubList();

  int16_t fLevel = 1;
  VItemRef* fChild = nullptr;
  int32_t fIndex = 0;
  bool fOutOfRange = false;
};

}  // namespace oldmosa
