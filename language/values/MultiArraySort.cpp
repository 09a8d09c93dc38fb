// Multi-array sort: a stable merge sort of 32-bit element numbers compared level by level, then
// one block copy per array to move the elements into the sorted order.
#include "language/values/MultiArraySort.h"

#include <algorithm>
#include <cstring>

#include "design/services/PStringRoutines.h"
#include "language/values/ArrayValues.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VCollator.h"
#include "platform/mosa/ipc/VTask.h"

namespace {

// Ranges wider than this yield to the other tasks once merged.
constexpr int32_t kMultiSortYieldSpan = 1000;
// Ranges shorter than this are sorted by insertion.
constexpr int32_t kMultiSortInsertionSpan = 12;

// Header bytes before element 0 and the element size of an array kind's block (0: not one).
void MultiSortLayout(uint8_t kind, Handle block, int32_t& header, int32_t& size) {
  header = 0;
  size = 0;
  if (kind == kValueStringArray) {
    header = 2;
    size = StringArrayWidth(block);
  } else if (kind != kValueBooleanArray && kind != kValueReservedArray) {
    size = ArrayElementSize(kind);
  }
}

// The elements of a block whose numbers can be read (-1: none), bounded by the count.
int32_t MultiSortReadable(uint8_t kind, Handle block, int32_t count) {
  if (block == nullptr || *block == nullptr || count < 0) return -1;
  int64_t bytes = GetHandleSize(block);
  int64_t fit;
  if (kind == kValueBooleanArray) {
    fit = bytes * 8 - 1;
  } else {
    int32_t header, size;
    MultiSortLayout(kind, block, header, size);
    if (size <= 0) return -1;
    fit = (bytes - header) / size - 1;
  }
  return int32_t(std::min<int64_t>(fit, count));
}

int32_t Sign(int32_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

template <typename T>
int32_t CompareNumbers(const uint8_t* base, int32_t size, int32_t a, int32_t b) {
  T x, y;
  std::memcpy(&x, base + size_t(size) * size_t(a), sizeof x);
  std::memcpy(&y, base + size_t(size) * size_t(b), sizeof y);
  return x < y ? -1 : (y < x ? 1 : 0);
}

// CompareTextBlocks answers 0 equal, 1 first greater, 2 less.
int32_t FromTextBlockOrder(int16_t order) { return order == 1 ? 1 : (order == 2 ? -1 : 0); }

int32_t CompareTextElements(const uint8_t* base, int32_t a, int32_t b) {
  TextElement x, y;
  std::memcpy(&x, base + sizeof(TextElement) * size_t(a), sizeof x);
  std::memcpy(&y, base + sizeof(TextElement) * size_t(b), sizeof y);
  if (x.handle == nullptr || y.handle == nullptr)
    return x.handle == nullptr ? (y.handle == nullptr ? 0 : -1) : 1;
  auto length = [](const TextElement& t) {
    int32_t size = int32_t(GetHandleSize(t.handle));
    return t.length < 0 || t.length > size ? size : int32_t(t.length);
  };
  return FromTextBlockOrder(CompareTextBlocks(reinterpret_cast<const uint8_t*>(*x.handle),
                                              reinterpret_cast<const uint8_t*>(*y.handle), length(x), length(y),
                                              false));
}

int32_t CompareStringElements(const uint8_t* base, int32_t width, int32_t a, int32_t b) {
  const uint8_t* x = base + size_t(width) * size_t(a);
  const uint8_t* y = base + size_t(width) * size_t(b);
  int32_t lx = std::min<int32_t>(x[0], width - 1), ly = std::min<int32_t>(y[0], width - 1);
  if (lx == 0 || ly == 0) return lx == 0 ? (ly == 0 ? 0 : -1) : 1;
  return FromTextBlockOrder(CompareTextBlocks(x + 1, y + 1, lx, ly, false));
}

int32_t CompareUnicodeElements(const uint8_t* base, const mosa::VCollator* collator, int32_t a, int32_t b) {
  mosa::VInlineString x, y;
  std::memcpy(&x, base + sizeof x * size_t(a), sizeof x);
  std::memcpy(&y, base + sizeof y * size_t(b), sizeof y);
  int32_t lx = x.fString != nullptr ? x.fLength : 0, ly = y.fString != nullptr ? y.fLength : 0;
  static const char16_t kEmpty[1] = {0};
  const char16_t* px = lx > 0 ? reinterpret_cast<const char16_t*>(x.fString) : kEmpty;
  const char16_t* py = ly > 0 ? reinterpret_cast<const char16_t*>(y.fString) : kEmpty;
  if (collator != nullptr) return Sign(collator->CompareString(px, lx, py, ly));
  return Sign(std::u16string_view(px, size_t(lx)).compare(std::u16string_view(py, size_t(ly))));
}

int32_t CompareDates(const uint8_t* base, int32_t a, int32_t b) {
  DateValue x, y;
  std::memcpy(&x, base + 6 * size_t(a), 6);
  std::memcpy(&y, base + 6 * size_t(b), 6);
  if (x.year != y.year) return x.year < y.year ? -1 : 1;
  if (x.month != y.month) return x.month < y.month ? -1 : 1;
  if (x.day != y.day) return x.day < y.day ? -1 : 1;
  return 0;
}

}  // namespace

// Where one level's elements are read: refreshed after every yield.
struct QSortMultiArray::LevelView {
  uint8_t kind = kValueUndefined;
  bool ascending = true;
  const uint8_t* base = nullptr;  // element 0
  int32_t size = 0;
  int32_t readable = -1;  // highest element number that may be read
};

QSortMultiArray::~QSortMultiArray() {
  if (fRecord.index != nullptr) {
    DisposeHandle(fRecord.index);
    fRecord.index = nullptr;
  }
  delete[] fBuffer;
  delete[] fViews;
}

// The record's header of array i: re-read from its live cell when the caller gave one.
static ArrayHeader MultiSortHead(MultiSortRecord& record, int32_t i) {
  ArrayHeader head{};
  if (record.heads == nullptr || GetHandleSize(record.heads) < Size(sizeof(ArrayHeader)) * (i + 1)) {
    head.kind = kValueUndefined;
    return head;
  }
  if (record.cells != nullptr && record.cells[i] != nullptr) {
    head = record.cells[i]->array;
    std::memcpy(*record.heads + sizeof(ArrayHeader) * size_t(i), &head, sizeof head);
  } else {
    std::memcpy(&head, *record.heads + sizeof(ArrayHeader) * size_t(i), sizeof head);
  }
  return head;
}

void QSortMultiArray::Refresh() {
  fIndex = reinterpret_cast<int32_t*>(*fRecord.index);
  for (int32_t l = 0; l < fRecord.levelCount; ++l) {
    LevelView& v = fViews[l];
    const MultiSortLevel& level = fRecord.levels[l];
    v.ascending = level.ascending != 0;
    v.readable = -1;
    v.base = nullptr;
    if (level.array < 0 || level.array >= fRecord.arrayCount) continue;
    ArrayHeader head = MultiSortHead(fRecord, level.array);
    v.kind = head.kind;
    v.readable = MultiSortReadable(head.kind, head.block, head.count);
    if (v.readable < 0) continue;
    int32_t header;
    MultiSortLayout(head.kind, head.block, header, v.size);
    v.base = reinterpret_cast<const uint8_t*>(*head.block) + header;
  }
}

int32_t QSortMultiArray::Compare(int32_t a, int32_t b) const {
  for (int32_t l = 0; l < fRecord.levelCount; ++l) {
    const LevelView& v = fViews[l];
    if (v.base == nullptr || a > v.readable || b > v.readable) continue;
    int32_t c = 0;
    switch (v.kind) {
      case kValueRealArray: c = CompareNumbers<double>(v.base, 8, a, b); break;
      case kValueIntegerArray: c = CompareNumbers<int16_t>(v.base, 2, a, b); break;
      case kValueLongArray:
      case kValueTimeArray: c = CompareNumbers<int32_t>(v.base, 4, a, b); break;
      case kValueLong8Array: c = CompareNumbers<int64_t>(v.base, 8, a, b); break;
      case kValueDateArray: c = CompareDates(v.base, a, b); break;
      case kValueBooleanArray: {
        int32_t x = (v.base[a / 8] >> (a % 8)) & 1, y = (v.base[b / 8] >> (b % 8)) & 1;
        c = x - y;
        break;
      }
      case kValueTextArray: c = CompareTextElements(v.base, a, b); break;
      case kValueStringArray: c = v.size > 1 ? CompareStringElements(v.base, v.size, a, b) : 0; break;
      case kValueUnicodeArray: c = CompareUnicodeElements(v.base, fRecord.collator, a, b); break;
      default: break;  // no order: pictures, pointers, BLOBs, two-dimensional arrays
    }
    if (c != 0) return v.ascending ? c : -c;
  }
  return 0;
}

void QSortMultiArray::Merge(int32_t first, int32_t middle, int32_t last) {
  int32_t i = first, j = middle + 1, k = first;
  while (i <= middle && j <= last) {
    // The right element goes first only when the left one comes after it: stable.
    if (Compare(fIndex[i], fIndex[j]) > 0)
      fBuffer[k++] = fIndex[j++];
    else
      fBuffer[k++] = fIndex[i++];
  }
  while (i <= middle) fBuffer[k++] = fIndex[i++];
  while (j <= last) fBuffer[k++] = fIndex[j++];
  std::memcpy(fIndex + first, fBuffer + first, sizeof(int32_t) * size_t(last - first + 1));
}

void QSortMultiArray::SortRange(int32_t first, int32_t last) {
  if (last <= first) return;
  // Short ranges: insertion, which keeps equal elements in order as the merge does.
  if (last - first < kMultiSortInsertionSpan) {
    for (int32_t i = first + 1; i <= last; ++i) {
      int32_t moving = fIndex[i], j = i;
      while (j > first && Compare(fIndex[j - 1], moving) > 0) {
        fIndex[j] = fIndex[j - 1];
        --j;
      }
      fIndex[j] = moving;
    }
    return;
  }
  int32_t middle = (first + last) / 2;
  SortRange(first, middle);
  SortRange(middle + 1, last);
  // Runs already in order need no merge.
  if (Compare(fIndex[middle], fIndex[middle + 1]) > 0) Merge(first, middle, last);
  if (last - first > kMultiSortYieldSpan) {
    mosa::VTaskMgr::Get()->Yield();
    Refresh();
  }
}

void QSortMultiArray::Reorder() {
  const int32_t n = fRecord.count;
  const int32_t* index = reinterpret_cast<const int32_t*>(*fRecord.index);
  for (int32_t a = 0; a < fRecord.arrayCount; ++a) {
    ArrayHeader head = MultiSortHead(fRecord, a);
    // An array shorter than n, or whose block no longer holds n elements, stays as it is.
    if (head.count < n || MultiSortReadable(head.kind, head.block, head.count) < n) continue;
    if (head.kind == kValueBooleanArray) {
      int32_t bytes = n / 8 + 1;
      Handle copy = NewHandle(bytes);
      if (copy == nullptr) {
        fError = MemError() != 0 ? MemError() : int16_t(memFullErr);
        return;
      }
      std::memcpy(*copy, *head.block, size_t(bytes));
      const uint8_t* old = reinterpret_cast<const uint8_t*>(*copy);
      for (int32_t i = 1; i <= n; ++i) {
        int32_t from = index[i];
        SetBooleanBit(head.block, i, (old[from / 8] >> (from % 8)) & 1);
      }
      DisposeHandle(copy);
      continue;
    }
    int32_t header, size;
    MultiSortLayout(head.kind, head.block, header, size);
    if (size <= 0) continue;
    // Elements 1..n only: element 0 and those beyond n stay in place.
    Size bytes = Size(size) * n;
    Handle copy = NewHandle(bytes);
    if (copy == nullptr) {
      fError = MemError() != 0 ? MemError() : int16_t(memFullErr);
      return;
    }
    uint8_t* elements = reinterpret_cast<uint8_t*>(*head.block) + header;
    std::memcpy(*copy, elements + size, size_t(bytes));
    const uint8_t* old = reinterpret_cast<const uint8_t*>(*copy);
    for (int32_t i = 1; i <= n; ++i)
      std::memcpy(elements + size_t(size) * size_t(i), old + size_t(size) * size_t(index[i] - 1), size_t(size));
    DisposeHandle(copy);
  }
}

int16_t QSortMultiArray::Run() {
  fError = 0;
  fRecord.count = 0;
  if (fRecord.levelCount <= 0 || fRecord.levels == nullptr || fRecord.arrayCount <= 0) return 0;
  int32_t first = fRecord.levels[0].array;
  if (first < 0 || first >= fRecord.arrayCount) return 0;
  int32_t n = std::max(0, MultiSortHead(fRecord, first).count);
  fRecord.count = n;
  if (fRecord.index != nullptr) DisposeHandle(fRecord.index);
  fRecord.index = NewHandle(Size(sizeof(int32_t)) * (Size(n) + 1));
  if (fRecord.index == nullptr) return MemError() != 0 ? MemError() : int16_t(memFullErr);
  fBuffer = new (std::nothrow) int32_t[size_t(n) + 1];
  fViews = new (std::nothrow) LevelView[size_t(fRecord.levelCount)];
  if (fBuffer == nullptr || fViews == nullptr) return memFullErr;
  auto* index = reinterpret_cast<int32_t*>(*fRecord.index);
  for (int32_t i = 0; i <= n; ++i) index[i] = i;
  Refresh();
  SortRange(1, n);
  Reorder();
  return fError;
}

int16_t SortArraysTogether(MultiSortRecord& record) {
  QSortMultiArray sorter(record);
  return sorter.Run();
}

void SortArrayValue(ValueCell& array, bool ascending, const mosa::VCollator* collator) {
  if (!IsArrayValueKind(array.Kind())) return;
  Handle heads = NewHandle(Size(sizeof(ArrayHeader)));
  if (heads == nullptr) return;
  std::memcpy(*heads, &array.array, sizeof(ArrayHeader));
  MultiSortLevel level;
  level.array = 0;
  level.ascending = ascending ? 1 : 0;
  ValueCell* cells[1] = {&array};
  MultiSortRecord record;
  record.collator = collator;
  record.arrayCount = 1;
  record.heads = heads;
  record.levelCount = 1;
  record.levels = &level;
  record.cells = cells;
  SortArraysTogether(record);
  DisposeHandle(heads);
}
