// The virtual structure: the tables and fields that users see, renamed, reordered or left out.
// Language commands set its table titles and the field titles of a table; the walking rules of
// GetTableProxy, GetFirstTable, GetNextTable and GetNextField live with the iterators.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

namespace oldmosa {

class VDBZkTableProxy;

// One field of a virtual table: its name and its number in the real table.
struct StVirtualField {
  mosa::VString name;
  int16_t realField = 0;
};
using VectorOfStVirtualField = std::vector<StVirtualField>;

// A table as the language sees it: its proxy and, optionally, its own field list in virtual
// order. Reference counted (one reference at construction).
class VVirtualTable : public mosa::VObject, public mosa::IRefCountable {
 public:
  explicit VVirtualTable(VDBZkTableProxy* proxy) : fProxy(proxy) {}
  // An empty name shows the table's structure name.
  VVirtualTable(VDBZkTableProxy* proxy, const mosa::VString& name) : fProxy(proxy), fName(name) {}
  VVirtualTable(VDBZkTableProxy* proxy, const mosa::VString& name, VectorOfStVirtualField fields)
      : fProxy(proxy), fName(name) {
    SetFields(std::move(fields));
  }
  // The other's table and field list under a new name.
  VVirtualTable(const VVirtualTable& other, const mosa::VString& name)
      : fProxy(other.fProxy), fName(name), fFields(other.fFields), fHasFieldList(other.fHasFieldList) {}

  VDBZkTableProxy* GetProxy() const { return fProxy; }
  const mosa::VString& GetName() const { return fName; }
  // The shown name: the title, else the table's own name.
  void GetShownName(mosa::VString& out) const;
  // Gives the table its own field list (replacing the proxy's fields).
  void SetFields(VectorOfStVirtualField fields);
  bool HasFieldList() const { return fHasFieldList; }
  int32_t CountFields() const { return int32_t(fFields.size()); }
  // Real field number of entry n (1-based), 0 out of range.
  int16_t GetRealField(int32_t n) const;

  // The field after n in the iteration's numbering, 0 at the end.
  int16_t GetNextField(int16_t n) const;
  // The name the table gives the real field: without a field list the proxy's name; otherwise
  // the name of the entry holding realField, emptied when none does.
  void GetFieldName(int16_t realField, mosa::VString& name) const;

 private:
  VDBZkTableProxy* fProxy = nullptr;
  mosa::VString fName;
  VectorOfStVirtualField fFields;
  bool fHasFieldList = false;
};

// The virtual structure: virtual table n is entry n (1-based); ignored unless active.
class VVirtualStructure : public mosa::VObject {
 public:
  VVirtualStructure() = default;
  ~VVirtualStructure() override;  // releases its tables
  VVirtualStructure(const VVirtualStructure&) = delete;
  VVirtualStructure& operator=(const VVirtualStructure&) = delete;

  // Appends a table (the structure takes the caller's reference).
  void AppendTable(VVirtualTable* table);
  int32_t CountTables() const { return int32_t(fTables.size()); }
  VVirtualTable* GetTable(int32_t n) const;  // 1-based, null out of range
  // Active = defined: the table titles have been set.
  void SetActive(bool active) { fActive = active ? 1 : 0; }
  bool IsActive() const { return fActive != 0; }
  bool IsDefined() const { return IsActive(); }
  // The active structure's table of the proxy, null when none.
  VVirtualTable* FindTableOfProxy(const VDBZkTableProxy* proxy) const;
  // The table of the proxy whether or not the structure is defined.
  VVirtualTable* FindAnyTableOfProxy(const VDBZkTableProxy* proxy) const;

  // Table titles, in shown order: a table that had a virtual table keeps its field list. The
  // structure becomes defined. False (unchanged) when memory runs out.
  struct TableTitle {
    mosa::VString name;
    VDBZkTableProxy* table = nullptr;
  };
  bool SetVirtualTables(const std::vector<TableTitle>& entries);
  // The field titles of a table: its virtual table gets the list, or a virtual table with an
  // empty name is appended.
  bool SetVirtualFields(VDBZkTableProxy* table, const VectorOfStVirtualField& fields);

  // Walking rules (the real structure's when the structure is not active).
  VDBZkTableProxy* GetTableProxy(int16_t n) const;
  int16_t GetFirstTable() const;
  int16_t GetNextTable(int16_t n) const;

 private:
  std::vector<VVirtualTable*> fTables;
  uint8_t fActive = 0;
};

}  // namespace oldmosa
