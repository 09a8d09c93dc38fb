// Indexed list pages: storing, detaching, searching and reshaping the radix tree.
#include "core/base/containers/VIndexedList.h"

#include "core/base/memory/VMemoryMgr.h"

namespace oldmosa {

int32_t VIndexedList::ShiftFor(int32_t maxIndex) {
  if (maxIndex >= 0x1000000) return 24;
  if ((maxIndex & 0xFF0000) != 0) return 16;
  if ((maxIndex & 0xFF00) != 0) return 8;
  return 0;
}

VIndexedList::VIndexedList(int32_t maxIndex) : VValueMultiple(-1), fTopShift(ShiftFor(maxIndex)) {}

VIndexedList::VIndexedList(const VIndexedList& list) : VValueMultiple(-1), fTopShift(list.fTopShift) {
  uint32_t key;
  VObject* object;
  for (bool found = Search(list.fRoot, list.fTopShift, 0, 0, false, key, object); found;
       found = Search(list.fRoot, list.fTopShift, 0, key + 1, false, key, object)) {
    Store(fRoot, fTopShift, key, object, fCount);
  }
}

VIndexedList::~VIndexedList() { FreeTree(fRoot, fTopShift); }

int32_t VIndexedList::GetMaxIndex() const { return fTopShift == 24 ? INT32_MAX : 256 << fTopShift; }

VIndexedList::Page* VIndexedList::NewPage() {
  return reinterpret_cast<Page*>(GetMemoryMgr()->NewPtrClear(int32_t((kPageEntries + 1) * sizeof(Page))));
}

void VIndexedList::FreePage(Page* page) { GetMemoryMgr()->DisposePtr(reinterpret_cast<Ptr>(page)); }

void VIndexedList::FreeTree(Page* page, int32_t shift) {
  if (page == nullptr) return;
  if (shift > 0) {
    for (int i = 0; i < kPageEntries; ++i) FreeTree(reinterpret_cast<Page*>(page[i]), shift - 8);
  }
  FreePage(page);
}

namespace {

// Frees, from the bottom up, the pages on the path of `key` that hold no entry.
void Collapse(intptr_t*& root, int32_t shift, uint32_t key) {
  intptr_t* pages[4];
  int slots[4];
  int n = 0;
  intptr_t* page = root;
  for (int32_t s = shift; page != nullptr; s -= 8) {
    pages[n] = page;
    slots[n] = int((key >> s) & 0xFF);
    ++n;
    if (s == 0) break;
    page = reinterpret_cast<intptr_t*>(page[slots[n - 1]]);
  }
  for (int i = n - 1; i >= 0; --i) {
    if (pages[i][256] != 0) break;
    GetMemoryMgr()->DisposePtr(reinterpret_cast<Ptr>(pages[i]));
    if (i > 0) {
      pages[i - 1][slots[i - 1]] = 0;
      --pages[i - 1][256];
    } else {
      root = nullptr;
    }
  }
}

}  // namespace

bool VIndexedList::Store(Page*& root, int32_t shift, uint32_t key, VObject* object, int32_t& count) {
  if (root == nullptr) {
    root = NewPage();
    if (root == nullptr) return false;
  }
  Page* page = root;
  for (int32_t s = shift; s > 0; s -= 8) {
    int slot = int((key >> s) & 0xFF);
    Page* child = reinterpret_cast<Page*>(page[slot]);
    if (child == nullptr) {
      child = NewPage();
      if (child == nullptr) {
        Collapse(root, shift, key);
        return false;
      }
      page[slot] = reinterpret_cast<Page>(child);
      ++page[kPageCount];
    }
    page = child;
  }
  int slot = int(key & 0xFF);
  if (page[slot] == 0) {
    ++page[kPageCount];
    ++count;
  }
  page[slot] = reinterpret_cast<Page>(object);
  return true;
}

VObject* VIndexedList::Detach(Page*& root, int32_t shift, uint32_t key, int32_t& count) {
  Page* page = root;
  for (int32_t s = shift; s > 0 && page != nullptr; s -= 8) page = reinterpret_cast<Page*>(page[(key >> s) & 0xFF]);
  if (page == nullptr) return nullptr;
  int slot = int(key & 0xFF);
  VObject* object = reinterpret_cast<VObject*>(page[slot]);
  if (object == nullptr) return nullptr;
  page[slot] = 0;
  --page[kPageCount];
  --count;
  Collapse(root, shift, key);
  return object;
}

bool VIndexedList::Search(const Page* page, int32_t shift, uint32_t base, uint32_t from, bool last,
                          uint32_t& key, VObject*& object) {
  if (page == nullptr) return false;
  int start = 0;
  if (!last && from > base) {
    uint64_t slot = uint64_t(from - base) >> shift;
    if (slot >= uint64_t(kPageEntries)) return false;
    start = int(slot);
  }
  for (int n = 0; n < kPageEntries; ++n) {
    int i = last ? kPageEntries - 1 - n : n;
    if (!last && i < start) continue;
    Page entry = page[i];
    if (entry == 0) continue;
    uint32_t childBase = base + (uint32_t(i) << shift);
    if (shift == 0) {
      key = childBase;
      object = reinterpret_cast<VObject*>(entry);
      return true;
    }
    uint32_t childFrom = from > childBase ? from : childBase;
    if (Search(reinterpret_cast<const Page*>(entry), shift - 8, childBase, childFrom, last, key, object)) return true;
  }
  return false;
}

VObject* VIndexedList::Get(int32_t index) const {
  if (index < 1 || index > GetMaxIndex()) return nullptr;
  uint32_t key = uint32_t(index - 1);
  const Page* page = fRoot;
  for (int32_t s = fTopShift; s > 0 && page != nullptr; s -= 8) page = reinterpret_cast<const Page*>(page[(key >> s) & 0xFF]);
  return page != nullptr ? reinterpret_cast<VObject*>(page[key & 0xFF]) : nullptr;
}

void VIndexedList::Set(int32_t index, VObject* object) {
  if (index < 1 || index > GetMaxIndex()) return;
  uint32_t key = uint32_t(index - 1);
  if (object == nullptr) Detach(fRoot, fTopShift, key, fCount);
  else Store(fRoot, fTopShift, key, object, fCount);
}

void VIndexedList::Remove(int32_t index, bool keep) {
  if (index < 1 || index > GetMaxIndex()) return;
  VObject* object = Detach(fRoot, fTopShift, uint32_t(index - 1), fCount);
  if (!keep) delete object;
}

void VIndexedList::Clear(bool keep) {
  if (!keep) {
    uint32_t key;
    VObject* object;
    for (bool found = Search(fRoot, fTopShift, 0, 0, false, key, object); found;
         found = Search(fRoot, fTopShift, 0, key + 1, false, key, object)) {
      delete object;
    }
  }
  FreeTree(fRoot, fTopShift);
  fRoot = nullptr;
  fCount = 0;
}

VObject* VIndexedList::FindFirst(int32_t& key) const { return FindNext(0, key); }

VObject* VIndexedList::FindLast(int32_t& key) const {
  uint32_t found;
  VObject* object;
  if (!Search(fRoot, fTopShift, 0, 0, true, found, object)) {
    key = -1;
    return nullptr;
  }
  key = int32_t(found);
  return object;
}

VObject* VIndexedList::FindNext(int32_t from, int32_t& key) const {
  uint32_t found;
  VObject* object;
  if (!Search(fRoot, fTopShift, 0, uint32_t(from < 0 ? 0 : from), false, found, object)) {
    key = -1;
    return nullptr;
  }
  key = int32_t(found);
  return object;
}

bool VIndexedList::Rebuild(int32_t shift, Reshape how, int64_t at, int64_t count, bool keep) {
  Page* root = nullptr;
  int32_t newCount = 0;
  uint32_t key;
  VObject* object;
  for (bool found = Search(fRoot, fTopShift, 0, 0, false, key, object); found;
       found = Search(fRoot, fTopShift, 0, key + 1, false, key, object)) {
    int64_t index = int64_t(key) + 1;
    if (how == Reshape::kShiftUp && index >= at) {
      index += count;
    } else if (how == Reshape::kDeleteRange && index >= at) {
      if (index < at + count) continue;
      index -= count;
    }
    if (!Store(root, shift, uint32_t(index - 1), object, newCount)) {
      FreeTree(root, shift);
      return false;
    }
  }
  if (how == Reshape::kDeleteRange && !keep) {
    for (bool found = Search(fRoot, fTopShift, 0, uint32_t(at - 1), false, key, object);
         found && int64_t(key) + 1 < at + count; found = Search(fRoot, fTopShift, 0, key + 1, false, key, object)) {
      delete object;
    }
  }
  FreeTree(fRoot, fTopShift);
  fRoot = root;
  fTopShift = shift;
  fCount = newCount;
  return true;
}

void VIndexedList::SetMaxIndex(int32_t maxIndex) {
  int32_t shift = ShiftFor(maxIndex);
  int32_t highest;
  if (FindLast(highest) != nullptr && ShiftFor(highest + 1) > shift) shift = ShiftFor(highest + 1);
  if (shift != fTopShift) Rebuild(shift, Reshape::kSame, 0, 0, true);
}

void VIndexedList::InsertSpace(int32_t at, int32_t count) {
  int32_t highest;
  if (count <= 0 || FindLast(highest) == nullptr || highest + 1 < at) return;
  int64_t top = int64_t(highest) + 1 + count;
  if (top > INT32_MAX) return;
  int32_t shift = fTopShift;
  if (top > GetMaxIndex() && ShiftFor(int32_t(top)) > shift) shift = ShiftFor(int32_t(top));
  Rebuild(shift, Reshape::kShiftUp, at, count, true);
}

void VIndexedList::DeleteRange(int32_t at, int32_t count, bool keep) {
  if (at < 1 || count <= 0 || fCount == 0) return;
  Rebuild(fTopShift, Reshape::kDeleteRange, at, count, keep);
}

VIndexedIterator::VIndexedIterator(const VIndexedList* list) : fList(list), fPosition(list != nullptr ? -1 : 0) {}

VObject* VIndexedIterator::Next() {
  if (fPosition == 0 || fList == nullptr) return nullptr;
  if (fPosition == INT32_MAX) {
    fPosition = 0;
    return nullptr;
  }
  int32_t key;
  VObject* object = fList->FindNext(fPosition == -1 ? 0 : fPosition, key);
  fPosition = object != nullptr ? key + 1 : 0;
  return object;
}

VObject* VIndexedIterator::Current() const {
  if (fPosition == 0 || fPosition == -1 || fList == nullptr) return nullptr;
  return fList->Get(fPosition);
}

}  // namespace oldmosa
