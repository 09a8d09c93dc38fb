// Walks over the tables of the open database and the fields of a table, through the real
// structure (holes where fields were deleted) or the language's virtual structure.
#pragma once

#include <cstdint>

#include "core/base/system/StructureServices.h"
#include "core/base/system/VirtualStructure.h"
#include "platform/mosa/core/VObject.h"

namespace oldmosa {

// Tables of a database (the current one when none is given), from the first existing table;
// 0 ends the walk.
class VTableIterator : public mosa::VObject {
 public:
  explicit VTableIterator(VZkDatabase* database = nullptr);
  VZkDatabase* GetDatabase() const { return fDatabase; }
  int16_t GetCurrent() const { return fCurrent; }
  // The next existing table of the database.
  VTableIterator& Next();

 private:
  VZkDatabase* fDatabase = nullptr;
  int16_t fCurrent = 0;
};

// Defined fields of a table proxy (none for a null proxy); callers advance with
// GetNextFieldIndex(proxy, current) and stop at 0.
class VFieldIterator : public mosa::VObject {
 public:
  explicit VFieldIterator(VDBZkTableProxy* proxy);
  VDBZkTableProxy* GetProxy() const { return fProxy; }
  int16_t GetCurrent() const { return fCurrent; }
  void SetCurrent(int16_t current) { fCurrent = current; }

 private:
  VDBZkTableProxy* fProxy = nullptr;
  int16_t fCurrent = 0;
};

// Tables through an active virtual structure, else through the current database.
class VVirtualTableIterator : public mosa::VObject {
 public:
  explicit VVirtualTableIterator(VVirtualStructure* structure);
  VVirtualStructure* GetStructure() const { return fStructure; }
  VDBZkTableProxy* GetProxy() const { return fProxy; }
  int16_t GetCurrent() const { return fCurrent; }
  VVirtualTableIterator& Next();

 private:
  VDBZkTableProxy* ProxyOf(int16_t n) const;

  VVirtualStructure* fStructure = nullptr;
  VDBZkTableProxy* fProxy = nullptr;
  int16_t fCurrent = 0;
};

// Fields of a table through its virtual table in an active structure, else the proxy's fields.
class VVirtualFieldIterator : public mosa::VObject {
 public:
  // On the first field.
  VVirtualFieldIterator(VDBZkTableProxy* proxy, VVirtualStructure* structure);
  ~VVirtualFieldIterator() override;  // releases the virtual table
  VVirtualFieldIterator(const VVirtualFieldIterator&) = delete;
  VVirtualFieldIterator& operator=(const VVirtualFieldIterator&) = delete;

  VDBZkTableProxy* GetProxy() const { return fProxy; }
  VVirtualTable* GetVirtualTable() const { return fVirtualTable; }
  int16_t GetCurrent() const { return fCurrent; }
  int16_t GetRealField() const { return fRealField; }
  VVirtualFieldIterator& Next();
  // The name of the current field as the language sees it.
  void GetFieldName(mosa::VString& name) const;

 private:
  VDBZkTableProxy* fProxy = nullptr;
  VVirtualTable* fVirtualTable = nullptr;  // retained
  int16_t fCurrent = 0;
  int16_t fRealField = 0;
};

// A subtable: a view, or the table held by a subtable field of a table of the current database.
bool IsSubtableOfStructure(const VDBZkTableProxy* proxy);
// The subtable proxy held by a field of a table of the current database, or null.
VDBZkTableProxy* GetSubtableProxyOfField(int16_t table, int16_t field);
// The field's name as a length-prefixed string in size bytes.
void GetFieldNameOfTable(int16_t table, int16_t field, uint8_t* buffer, int32_t size);

}  // namespace oldmosa
