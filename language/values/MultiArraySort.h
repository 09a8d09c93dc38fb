// Sorting one array, or several arrays together by one or more of them: a stable merge sort of
// element numbers, then every array reordered once.
#pragma once

#include <cstdint>

#include "language/values/ValueCell.h"

namespace mosa {
class VCollator;
}

// One sort level: the array (0-based into the record's heads) and its direction.
struct MultiSortLevel {
  int32_t array = 0;
  uint8_t ascending = 1;  // non-zero ascending
  uint8_t pad[3] = {0, 0, 0};
};
static_assert(sizeof(MultiSortLevel) == 8);

// What the caller gives the sort. heads holds arrayCount ArrayHeader copies sharing the arrays'
// element blocks. When cells is given (arrayCount live cells), the sort re-reads each array's
// header from its cell after every yield and before reordering, so an array another process
// resized meanwhile is never read past its block.
struct MultiSortRecord {
  const mosa::VCollator* collator = nullptr;  // Unicode text levels
  int32_t arrayCount = 0;
  Handle heads = nullptr;
  int32_t count = 0;       // set by the sort: the count of the first level's array
  Handle index = nullptr;  // count + 1 element numbers, made and freed by the sort
  int32_t unused = 0;
  int32_t levelCount = 0;
  const MultiSortLevel* levels = nullptr;
  ValueCell* const* cells = nullptr;
};

// Sorts positions 1..n and reorders the arrays; the last memory error (0 for success).
int16_t SortArraysTogether(MultiSortRecord& record);

// Sorts elements 1..n of one array of any kind.
void SortArrayValue(ValueCell& array, bool ascending, const mosa::VCollator* collator);
inline void SortArrayValues(ValueCell& array, bool ascending, const mosa::VCollator* collator) {
  SortArrayValue(array, ascending, collator);
}

// The sorter behind SortArraysTogether: the record and a buffer of n + 1 element numbers.
class QSortMultiArray {
 public:
  explicit QSortMultiArray(MultiSortRecord& record) : fRecord(record) {}
  virtual ~QSortMultiArray();
  QSortMultiArray(const QSortMultiArray&) = delete;
  QSortMultiArray& operator=(const QSortMultiArray&) = delete;

  int16_t Run();

 private:
  struct LevelView;
  void Refresh();
  void SortRange(int32_t first, int32_t last);
  void Merge(int32_t first, int32_t middle, int32_t last);
  int32_t Compare(int32_t a, int32_t b) const;
  void Reorder();

  MultiSortRecord& fRecord;
  int32_t* fBuffer = nullptr;
  int32_t* fIndex = nullptr;
  LevelView* fViews = nullptr;
  int16_t fError = 0;
};
