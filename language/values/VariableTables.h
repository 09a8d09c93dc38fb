// Variable tables (the variables of one scope: the locals of one call, the process variables,
// the interprocess variables) and pointer objects.
//
// An entry is a memory handle of a fixed in-memory record: the name (length byte and at most 31
// characters), the flag word (0x2000 declared, 0x8000 disabled), the change counter and the
// whole value cell. Entries are kept sorted by the caller's collation and indexed by name bytes.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "language/values/LanguageContext.h"
#include "language/values/PointerRecord.h"
#include "language/values/TokenizedCode.h"
#include "language/values/ValueCell.h"
#include "platform/mac/MacTypes.h"
#include "platform/mosa/core/VObject.h"

namespace mosa {
class VStream;
}

constexpr uint16_t kVariableDeclared = 0x2000;
constexpr uint16_t kVariableDisabled = 0x8000;

// Store modes of SetVariable.
constexpr int32_t kStoreForceChange = 1;  // the change counter goes up whatever the value
constexpr int32_t kStoreHandOver = 2;     // the value's storage is taken over

// Orders variable names in the collation of the language (names are length-prefixed).
class IVariableNameComparator {
 public:
  virtual ~IVariableNameComparator() = default;
  // Below 0, 0 or above 0.
  virtual int32_t CompareNames(const uint8_t* a, const uint8_t* b) const = 0;
  // Whether the name matches the pattern ('@' matches any run of characters).
  virtual bool MatchesName(const uint8_t* name, const uint8_t* pattern) const = 0;
};

// Byte order and byte patterns: the comparator of tables used without a language context.
class VByteNameComparator : public IVariableNameComparator {
 public:
  int32_t CompareNames(const uint8_t* a, const uint8_t* b) const override;
  bool MatchesName(const uint8_t* name, const uint8_t* pattern) const override;
};

struct VariableEntry {
  uint8_t name[32];
  uint16_t flags;
  int32_t counter;
  ValueCell value;
};

// Hash of a name: h = n, then h = h x 257 + c over all bytes (n <= 16) or over the first 8 and
// the last 8; then h + (h << (n mod 32)); 32-bit unsigned, wrapping.
uint32_t VariableNameHash(const uint8_t* pstring);

// Goes up whenever an entry of any table may stop existing (removed, its table destroyed or
// replaced): a pointer to an entry found while it held the same value is still valid.
extern std::atomic<uint64_t> gVariableEntriesEpoch;
inline uint64_t VariableEntriesEpoch() { return gVariableEntriesEpoch.load(std::memory_order_relaxed); }
inline void AdvanceVariableEntriesEpoch() { gVariableEntriesEpoch.fetch_add(1, std::memory_order_relaxed); }

class VZkVariables : public mosa::VObject, public mosa::IRefCountable, public IVariableTable {
 public:
  explicit VZkVariables(bool unicodeMode);
  ~VZkVariables() override;
  VZkVariables(const VZkVariables&) = delete;
  VZkVariables& operator=(const VZkVariables&) = delete;

  bool IsUnicodeMode() const { return fUnicodeMode; }
  // Empties the table for another use in the given mode (its index keeps its room).
  void Reset(bool unicodeMode);
  int32_t GetCount() const { return int32_t(fEntries.size()); }
  // Entry n (0-based, in table order); null out of range.
  VariableEntry* GetEntry(int32_t n) const;
  // Whether the table ever held an entry.
  bool HasEntries() const { return fHadEntries; }

  // The entry by the name index, else by a binary search in the collation; null when absent.
  VariableEntry* FindVariable(const IVariableNameComparator& cmp, const uint8_t* name) const;
  // As FindVariable; when absent, position is the 1-based place where the name would go.
  bool FindVariableOrPosition(const IVariableNameComparator& cmp, const uint8_t* name, VariableEntry*& entry,
                              int32_t& position) const;
  // The value (a view: nothing duplicated), flags and counter; an undefined value and false
  // for an empty name or a missing entry. Every out argument may be null.
  bool GetVariableInfo(const IVariableNameComparator& cmp, const uint8_t* name, ValueCell* value, bool* declared,
                       bool* disabled, int32_t* counter) const;
  // A new entry at the 1-based position holding the value's fields (taken over). Memory
  // short: the memory error is raised on the current block and false returned.
  bool InsertVariable(const uint8_t* name, int32_t position, const ValueCell* value, bool disabled,
                      const int32_t* counter, bool declared);
  // Counter: the given one, else raised when the disabled flag changes, when forced or when
  // the value differs. The value's fields are taken over (the old value released).
  bool UpdateVariableValue(VariableEntry* entry, const ValueCell* value, bool force, bool disabled,
                           const int32_t* counter);
  static bool ValuesDiffer(const ValueCell& a, const ValueCell& b);

  // 0; -5 for a kind the table cannot hold; -3 when memory fails.
  int16_t DeclareVariable(const IVariableNameComparator& cmp, const uint8_t* name, uint8_t kind, int32_t size);
  // See the store modes. Without a value, only flags and counter of an existing entry change.
  // 0, -1 (no entry), -3 (memory) or the assignment's error.
  int16_t SetVariable(const IVariableNameComparator& cmp, const uint8_t* name, ValueCell* value, int32_t mode,
                      const bool* disabled, const int32_t* counter);
  // Stores the value (texts to the table's mode, a copy), forcing the counter up. 0 or -3.
  int16_t SetVariableValue(const IVariableNameComparator& cmp, const uint8_t* name, const ValueCell* value,
                           const bool* disabled, const int32_t* counter);
  // Removes every entry whose name matches the pattern.
  void RemoveVariables(const IVariableNameComparator& cmp, const uint8_t* pattern);
  // Count, byte length and the entries whose counter is above 1 (name, value); two zeros for
  // a table that never held an entry. A failed write throws 'mosa' 100 and writes nothing.
  mosa::VError WriteChangedVariables(mosa::VStream* stream) const;

  // IVariableTable
  bool StoreVariableValue(const uint8_t* name, ValueCell& value, bool move, ILanguageValueContext& context) override;

 private:
  static std::string Key(const uint8_t* name) { return std::string(reinterpret_cast<const char*>(name), size_t(name[0]) + 1); }
  struct Hasher {
    size_t operator()(const std::string& key) const {
      return VariableNameHash(reinterpret_cast<const uint8_t*>(key.data()));
    }
  };
  void RemoveAt(int32_t index);

  std::unordered_map<std::string, Handle, Hasher> fIndex;
  std::vector<Handle> fEntries;
  bool fUnicodeMode;
  bool fHadEntries = false;
};

// A pointer object: the pointer record of what a pointer designates.
class VZkPointer : public mosa::VObject {
 public:
  // A variable of the process (1) or interprocess (2) scope; element -1, owner 0.
  VZkPointer(const uint8_t* name, bool interprocess);
  // From an item: a field reference, or a variable item with scope 0 to 2 (at 38) and owner
  // (at 40); anything else a cleared record.
  explicit VZkPointer(const TokenItem& item);
  // Through a language context (cleared without one).
  VZkPointer(const uint8_t* name, bool interprocess, ILanguageValueContext* context);
  // A field of a table without subtable levels.
  VZkPointer(int16_t table, int16_t field);

  const PointerRecord& GetRecord() const { return fRecord; }

 private:
  PointerRecord fRecord;
};
