// Multiple-value base, sub-list totals and the item reference's moves through the tree.
#include "core/base/values/VValueMultiple.h"

#include "core/base/containers/VListOf.h"

namespace oldmosa {

VValueMultiple::VValueMultiple(int16_t elementKind) : fElementKind(elementKind) {}

VValueMultiple::~VValueMultiple() { delete fAttachment; }

VValue* VValueMultiple::Clone() const { return nullptr; }
bool VValueMultiple::IsConvertible() const { return false; }
int32_t VValueMultiple::GetValueKind() const { return kValueKind_Empty; }
int32_t VValueMultiple::CompareTo(const VValue&) const { return kValuesNotComparable; }

VItemRef* VValueMultiple::NewItemRef() { return nullptr; }

void VValueMultiple::SetAttachment(VObject* attachment) {
  if (attachment != fAttachment) delete fAttachment;
  fAttachment = attachment;
}

VItemRef* VValueMultiple::NewItemRefAt(int32_t position, int32_t code) {
  VItemRef* ref = NewItemRef();
  if (ref == nullptr) return nullptr;
  ref->CloseChild();
  ref->fIndex = 0;
  ref->fLevel = 1;
  ref->fOutOfRange = true;
  ref->Move(position, code);
  return ref;
}

int32_t VValueMultiple::GetTotalCount() const {
  int64_t total = GetCount();
  if (fSubLists != nullptr) {
    int32_t n = fSubLists->GetCount();
    for (int32_t i = 1; i <= n; ++i) {
      VSubListEntry entry = fSubLists->GetAt(i);
      if (entry.fSubList != nullptr) total += entry.fSubList->GetTotalCount();
    }
  }
  return total > INT32_MAX ? INT32_MAX : int32_t(total);
}

VValueMultiple* VValueMultiple::GetSubListOf(int32_t elementIndex) const {
  if (fSubLists == nullptr) return nullptr;
  int32_t n = fSubLists->GetCount();
  for (int32_t i = 1; i <= n; ++i) {
    VSubListEntry entry = fSubLists->GetAt(i);
    if (entry.fElementIndex == elementIndex) return entry.fSubList;
    if (entry.fElementIndex > elementIndex) break;
  }
  return nullptr;
}

VItemRef::~VItemRef() { delete fChild; }

int16_t VItemRef::GetLevel() const { return fChild != nullptr ? fChild->GetLevel() : fLevel; }

bool VItemRef::HasSubList() const {
  return fChild != nullptr ? fChild->HasSubList() : CurrentSubList() != nullptr;
}

const VItemRef* VItemRef::GetDeepest() const {
  const VItemRef* ref = this;
  while (ref->fChild != nullptr) ref = ref->fChild;
  return ref;
}

void VItemRef::CloseChild() {
  delete fChild;
  fChild = nullptr;
}

int32_t VItemRef::CountOfList() const {
  VValueMultiple* list = GetList();
  return list != nullptr ? list->GetCount() : 0;
}

void VItemRef::Clamp() {
  if (fIndex < 1) {
    fIndex = 1;
    fOutOfRange = true;
  }
  int32_t count = CountOfList();
  if (fIndex > count) {
    fIndex = count;
    fOutOfRange = true;
  }
}

bool VItemRef::ChildRanOut() const { return fChild != nullptr && fChild->GetDeepest()->fOutOfRange; }

VValueMultiple* VItemRef::CurrentSubList() const {
  VValueMultiple* list = GetList();
  return list != nullptr ? list->GetSubListOf(fIndex) : nullptr;
}

void VItemRef::OpenSubList() {
  CloseChild();
  VValueMultiple* sub = CurrentSubList();
  VItemRef* child = sub != nullptr ? sub->NewItemRefAt(1, kItemMove_ToFlatPosition) : nullptr;
  if (child == nullptr) {
    fOutOfRange = true;
    return;
  }
  child->fLevel = int16_t(fLevel + 1);
  fChild = child;
}

VItemRef* VItemRef::Move(int32_t n, int32_t code) {
  fOutOfRange = false;
  switch (code) {
    case kItemMove_ToFlatPosition: {
      CloseChild();
      int64_t r = n;
      int32_t target = 0;
      int64_t remainder = 0;
      bool found = false;
      VValueMultiple* list = GetList();
      VSubListTable* table = list != nullptr ? list->GetSubLists() : nullptr;
      int32_t entries = table != nullptr ? table->GetCount() : 0;
      for (int32_t i = 1; i <= entries && !found; ++i) {
        VSubListEntry entry = table->GetAt(i);
        int32_t total = entry.fSubList != nullptr ? entry.fSubList->GetTotalCount() : 0;
        if (r <= entry.fElementIndex) {
          target = int32_t(r);
          found = true;
        } else if (r <= int64_t(entry.fElementIndex) + total) {
          target = entry.fElementIndex;
          remainder = r - entry.fElementIndex;
          found = true;
        } else {
          r -= total;
        }
      }
      if (!found) target = int32_t(r);
      Move(target, kItemMove_ToIndex);
      if (remainder > 0 && !fOutOfRange) {
        Move(0, kItemMove_OpenSubList);
        if (fChild != nullptr) fChild->Move(int32_t(remainder), kItemMove_ToFlatPosition);
      }
      break;
    }
    case kItemMove_ToIndex:
      CloseChild();
      fIndex = n;
      Clamp();
      break;
    case kItemMove_ToFlatPositionDeepest:
      if (fChild != nullptr) fChild->Move(n, code);
      else Move(n, kItemMove_ToFlatPosition);
      break;
    case kItemMove_ToIndexDeepest:
      if (fChild != nullptr) fChild->Move(n, code);
      else Move(n, kItemMove_ToIndex);
      break;
    case kItemMove_NextRow:
      if (fChild != nullptr) {
        fChild->Move(0, kItemMove_NextRow);
        if (!ChildRanOut()) break;
        CloseChild();
        Move(0, kItemMove_Next);
      } else {
        Move(0, kItemMove_OpenSubList);
        if (fChild != nullptr && !ChildRanOut()) break;
        CloseChild();
        Move(0, kItemMove_Next);
      }
      break;
    case kItemMove_PreviousRow:
      if (fChild != nullptr) {
        fChild->Move(0, kItemMove_PreviousRow);
        if (ChildRanOut()) CloseChild();
      } else {
        Move(0, kItemMove_Previous);
        // From the first row there is no previous one: the flag stays and nothing opens.
        // An empty sub-list holds no row to land on.
        VValueMultiple* sub = fOutOfRange ? nullptr : CurrentSubList();
        if (sub != nullptr && sub->GetCount() > 0) Move(0, kItemMove_OpenSubListAtLast);
      }
      break;
    case kItemMove_Next:
    case kItemMove_Previous:
      if (fChild != nullptr) {
        fChild->Move(n, code);
      } else if (code == kItemMove_Next) {
        int32_t count = CountOfList();
        if (fIndex >= count) {
          fIndex = count;
          fOutOfRange = true;
        } else {
          ++fIndex;
        }
      } else {
        if (fIndex <= 1) {
          fIndex = 1;
          fOutOfRange = true;
        } else {
          --fIndex;
        }
      }
      break;
    case kItemMove_NextClimbingOut:
    case kItemMove_PreviousClimbingOut: {
      int32_t step = code == kItemMove_NextClimbingOut ? kItemMove_Next : kItemMove_Previous;
      if (fChild == nullptr) {
        Move(n, step);
      } else if (fChild->fChild != nullptr) {
        fChild->Move(n, code);
      } else {
        fChild->Move(n, step);
        if (fChild->fOutOfRange) {
          CloseChild();
          Move(n, step);
        }
      }
      break;
    }
    case kItemMove_OpenSubList:
      OpenSubList();
      break;
    case kItemMove_OpenSubListAtLast: {
      // Goes down only into sub-lists that have a last row.
      VValueMultiple* sub = CurrentSubList();
      if (sub == nullptr || sub->GetCount() == 0) {
        CloseChild();
        fOutOfRange = true;
        break;
      }
      OpenSubList();
      if (fChild != nullptr) {
        fChild->Move(0, kItemMove_LastDeepest);
        fChild->Move(0, kItemMove_OpenSubListAtLast);
        fChild->fOutOfRange = false;
      }
      break;
    }
    case kItemMove_CloseDeepest:
      if (fChild == nullptr) fOutOfRange = true;
      else if (fChild->fChild != nullptr) fChild->Move(n, code);
      else CloseChild();
      break;
    case kItemMove_Reset:
      CloseChild();
      fIndex = 1;
      break;
    case kItemMove_FirstDeepest:
      if (fChild != nullptr) fChild->Move(n, code);
      else fIndex = 1;
      break;
    case kItemMove_LastDeepest:
      if (fChild != nullptr) fChild->Move(n, code);
      else fIndex = CountOfList();
      break;
    default:
      break;
  }
  return this;
}

}  // namespace oldmosa
