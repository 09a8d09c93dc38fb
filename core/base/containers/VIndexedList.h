// Sparse array of objects by 1-based index: a radix tree of 256-entry pages.
#pragma once

#include <cstdint>

#include "core/base/values/VValueMultiple.h"

namespace oldmosa {

// Pages hold 256 pointer-sized entries and then their count of non-null entries; inner
// pages point at the pages one level down, leaves at the objects. Key = index - 1.
class VIndexedList : public VValueMultiple {
 public:
  // Top shift from the largest index the list must hold.
  explicit VIndexedList(int32_t maxIndex);
  // Same shape; the objects are shared, not copied.
  VIndexedList(const VIndexedList& list);
  VIndexedList& operator=(const VIndexedList&) = delete;
  // Frees the pages, never the objects.
  ~VIndexedList() override;

  int32_t GetCount() const override { return fCount; }
  bool IsEmpty() const { return fCount == 0; }
  int32_t GetTopShift() const { return fTopShift; }
  int32_t GetMaxIndex() const;

  // The object at the index, or null (also outside 1..GetMaxIndex).
  VObject* Get(int32_t index) const;
  // Stores the object; null removes the entry. A replaced object is not destroyed.
  // Indexes outside 1..GetMaxIndex, and pages that cannot be allocated, store nothing.
  void Set(int32_t index, VObject* object);
  // Removes the entry, destroying its object unless `keep`.
  void Remove(int32_t index, bool keep);
  using VValue::Clear;
  // Frees every page, destroying the objects unless `keep`.
  void Clear(bool keep);
  // Reshapes the tree for a new maximum; it never becomes too small for the entries held.
  void SetMaxIndex(int32_t maxIndex);
  // Moves every entry at `at` or above up by `count` (the tree grows when it must). Nothing
  // happens when no entry is at `at` or above, or when an index would pass 2147483647.
  void InsertSpace(int32_t at, int32_t count);
  // Removes the entries at..at+count-1 (objects destroyed unless `keep`) and moves those
  // above down by `count`.
  void DeleteRange(int32_t at, int32_t count, bool keep);
  // Lowest key, highest key, lowest key at or after `from`; null (key -1) when none.
  VObject* FindFirst(int32_t& key) const;
  VObject* FindLast(int32_t& key) const;
  VObject* FindNext(int32_t from, int32_t& key) const;

  // Top shift for a maximum index: 24, 16, 8 or 0.
  static int32_t ShiftFor(int32_t maxIndex);

 private:
  using Page = intptr_t;
  static constexpr int kPageEntries = 256;
  static constexpr int kPageCount = 256;  // slot of the page's entry count

  static Page* NewPage();
  static void FreePage(Page* page);
  static void FreeTree(Page* page, int32_t shift);
  // False when a page could not be made; emptied pages are freed again.
  static bool Store(Page*& root, int32_t shift, uint32_t key, VObject* object, int32_t& count);
  static VObject* Detach(Page*& root, int32_t shift, uint32_t key, int32_t& count);
  static bool Search(const Page* page, int32_t shift, uint32_t base, uint32_t from, bool last,
                     uint32_t& key, VObject*& object);

  enum class Reshape { kSame, kShiftUp, kDeleteRange };
  // Builds a new tree under `shift` from the entries, moved as `how` says; the old tree
  // stays untouched when a page cannot be made. Entries in the deleted range are handed
  // to `Dispose` afterwards unless `keep`.
  bool Rebuild(int32_t shift, Reshape how, int64_t at, int64_t count, bool keep);

  int32_t fTopShift;
  int32_t fCount = 0;
  Page* fRoot = nullptr;
};

// Walks the entries of an indexed list in ascending index order.
class VIndexedIterator : public VObject {
 public:
  explicit VIndexedIterator(const VIndexedList* list);
  // The next entry's object; null at the end (position 0).
  VObject* Next();
  VObject* Current() const;
  // 0 before the first entry, else the current index (0 at the end).
  int32_t GetPosition() const { return fPosition == -1 ? 0 : fPosition; }

 private:
  const VIndexedList* fList;
  int32_t fPosition;
};

}  // namespace oldmosa
