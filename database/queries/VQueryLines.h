// Query lines (field, operator, value, conjunction with the line before) and the query
// settings of a process (destination, record limit, lock and in-selection flags).
#pragma once

#include <cstddef>
#include <cstdint>

#include "language/values/PointerRecord.h"
#include "language/values/ValueCell.h"
#include "platform/mac/MacTypes.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

namespace dbmg {
class CDBZkTable;
}
namespace mosa {
class VValueSingle;
}
namespace oldmosa {
class VDBZkTableProxy;
}

// Operators of query lines.
enum : uint8_t {
  kQueryOpNone = 0, kQueryOpEqual = 1, kQueryOpNotEqual = 2, kQueryOpGreater = 3, kQueryOpGreaterOrEqual = 4,
  kQueryOpLess = 5, kQueryOpLessOrEqual = 6, kQueryOpContains = 7, kQueryOpNotContains = 8,
  kQueryOpNoComparison = 9, kQueryOpKeyword = 10
};
// Conjunctions with the line before.
enum : uint8_t { kQueryConjNone = 0, kQueryConjAnd = 1, kQueryConjOr = 2, kQueryConjExcept = 3 };

// One line in memory. Its value cell holds handles, so the in-memory size is the compiler's; the
// stored form is the 270-byte record below.
struct QueryLineRecord {
  int16_t field;       // negated when the field lies in a subtable (the path has hops)
  int16_t table;       // 0: the table of the query
  uint8_t op;
  uint8_t unused;
  ValueCell value;
  uint8_t conjunction;
  uint8_t zero[2];
  uint8_t unused2;
};

// Subtable hops of a line: hop count 0 to 5, then the field number inside each subtable.
struct QueryLinePath {
  int16_t hops;
  int16_t words[5];
};
static_assert(sizeof(QueryLinePath) == 12);

// Stored query line: field i16 at 0, table i16 at 2, operator at 4, unused at 5, the value cell's
// inline bytes at 6 (260 bytes; values that live in handles are stored undefined), conjunction at
// 266, two zero bytes at 267 and an unused byte at 269; host byte order.
constexpr int32_t kStoredQueryLineSize = 270;
void StoreQueryLine(const QueryLineRecord& line, uint8_t out[kStoredQueryLineSize]);
// The value read is a fresh cell (an undefined one for kinds that do not live inline).
void LoadQueryLine(const uint8_t in[kStoredQueryLineSize], QueryLineRecord& line);

class VQueryLines : public mosa::VObject {
 public:
  VQueryLines() = default;
  ~VQueryLines() override;
  VQueryLines(const VQueryLines&) = delete;
  VQueryLines& operator=(const VQueryLines&) = delete;

  // Appends a line holding a deep copy of value; noErr, or the memory error (-108) with nothing
  // added when the handles cannot grow. hopWords: 10 bytes (five words), null for none.
  OSErr AddLineWithPath(int16_t table, int16_t field, uint8_t op, uint8_t conjunction, const ValueCell& value,
                        int16_t hops, const int16_t* hopWords);
  OSErr AddLine(int16_t table, int16_t field, uint8_t op, uint8_t conjunction, const ValueCell& value) {
    return AddLineWithPath(table, field, op, conjunction, value, 0, nullptr);
  }
  // A field of a table or of a subtable view (the top-level table and the hops found).
  OSErr AddFieldLine(oldmosa::VDBZkTableProxy* proxy, int16_t field, uint8_t op, uint8_t conjunction,
                     const ValueCell& value);
  // Line n (from 1): its resolved table proxy and field, operator, conjunction and value (a new
  // framework value the caller deletes). False, outputs untouched, outside 1..count; false when
  // the value has no framework form.
  bool GetLine(int32_t n, dbmg::CDBZkTable* table, oldmosa::VDBZkTableProxy** proxy, int16_t* field, uint8_t* op,
               uint8_t* conjunction, mosa::VValueSingle** value) const;
  void Clear();
  // Takes the handles over (a handle that is already the object's own is kept).
  void AdoptLines(int32_t count, Handle lines, Handle paths);

  int32_t GetCount() const { return fCount; }
  Handle GetLinesHandle() const { return fLines; }
  Handle GetPathsHandle() const { return fPaths; }
  const QueryLineRecord* Line(int32_t n) const;
  const QueryLinePath* Path(int32_t n) const;

 private:
  int32_t fCount = 0;
  Handle fLines = nullptr;
  Handle fPaths = nullptr;
};

// Converts typed text into a value of the kind (the query editor's input).
void ParseQueryValueText(const mosa::VString& text, uint8_t kind, ValueCell& out);

// Destinations of a query's result.
enum : uint8_t {
  kQueryToSelection = 0, kQueryToNamedSet = 1, kQueryToNamedSelection = 2, kQueryToVariable = 3
};

class VQuerySettings : public mosa::VObject {
 public:
  VQuerySettings();
  VQuerySettings(const VQuerySettings& other);
  VQuerySettings& operator=(const VQuerySettings&) = delete;

  void SetDestinationCurrentSelection();
  void SetDestinationSet(const mosa::VString& name);
  void SetDestinationNamedSelection(const mosa::VString& name);
  void SetDestinationVariable(const PointerRecord& variable);
  // The kind; the variable record and name as the kind gives them (each when asked for).
  uint8_t GetDestination(PointerRecord* variable, mosa::VString* name) const;
  int32_t GetChangeCount() const { return fChangeCount; }
  void NoteChange() { ++fChangeCount; }

  // Plain fields of their users.
  int32_t fRecordLimit = 0;
  uint8_t fLock = 0;
  uint8_t fInSelection = 0;

 private:
  uint8_t fKind = kQueryToSelection;
  mosa::VString fName;
  PointerRecord fVariable;
  int32_t fChangeCount = 0;
};
