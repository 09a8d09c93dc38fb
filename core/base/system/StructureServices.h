// Stand-in of what the structure iterators ask of the structure model and of the database
// bridge: table proxies with their field slots, and the table numbering of a database. The
// structure model replaces VDBZkTableProxy; the database bridge installs its provider.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mosa/core/VString.h"

namespace oldmosa {

class VZkDatabase;  // the database bridge's database (opaque here)

// A table proxy: its field slots, slot f for field number f (from 1). A deleted field keeps
// its slot, empty.
class VDBZkTableProxy {
 public:
  VDBZkTableProxy() = default;
  virtual ~VDBZkTableProxy() = default;

  // The table's name (a subtable's name is that of the field that holds it).
  void SetName(const mosa::VString& name) { fName = name; }
  void GetName(mosa::VString& name) const { name = fName; }
  // The name as a length-prefixed string (Mac character set) in size bytes.
  void GetNamePString(uint8_t* buffer, int32_t size) const;

  // Appends the next field slot: a field (with the subtable it holds, not owned) or a hole.
  void AppendField(const mosa::VString& name, VDBZkTableProxy* subtable = nullptr);
  void AppendDeletedField();
  int32_t CountFieldSlots() const { return int32_t(fSlots.size()); }
  // Slot f holds a field definition (false out of range and for a deleted field).
  bool IsFieldDefined(int32_t f) const;

  // The next defined field after n, 0 when none is left (n = -1 counts as 0; below that, 0).
  static int16_t GetNextFieldIndex(const VDBZkTableProxy* proxy, int16_t n);
  // The proxy of the subtable held by field n; null for a null proxy, field 0, a deleted field
  // or a field that holds none.
  static VDBZkTableProxy* GetSubtableProxy(const VDBZkTableProxy* proxy, int16_t n);
  // The name of field n, emptied when the proxy is null, n is out of range or deleted.
  static void GetFieldName(const VDBZkTableProxy* proxy, int16_t n, mosa::VString& name);
  // The same as a length-prefixed string (Mac character set) in size bytes.
  static void GetFieldNamePString(const VDBZkTableProxy* proxy, int16_t n, uint8_t* buffer, int32_t size);

 private:
  struct FieldSlot {
    bool defined = false;
    mosa::VString name;
    VDBZkTableProxy* subtable = nullptr;
  };
  mosa::VString fName;
  std::vector<FieldSlot> fSlots;
};

// Table n of the current database exists (1 to the table count, not deleted).
bool IsValidTableNumber(int16_t n);

// The tables of the open databases, installed by the database bridge. The default has no
// database: every number is 0 and every proxy null.
class IStructureProvider {
 public:
  virtual ~IStructureProvider() = default;
  virtual VZkDatabase* GetCurrentDatabase() { return nullptr; }
  // First existing table, next existing table after n: 0 when none.
  virtual int16_t GetFirstTableNumber(VZkDatabase* database) { return 0; }
  virtual int16_t GetNextTableNumber(VZkDatabase* database, int16_t n) { return 0; }
  // Null for a number out of range or a deleted table.
  virtual VDBZkTableProxy* GetTableProxy(VZkDatabase* database, int16_t n) { return nullptr; }
};

// Installs the provider (not owned; null restores the default).
void SetStructureProvider(IStructureProvider* provider);
IStructureProvider* GetStructureProvider();

// The same services for the current database.
VDBZkTableProxy* GetTableProxy(int16_t n);
int16_t GetFirstTableNumber();
int16_t GetNextTableNumber(int16_t n);

}  // namespace oldmosa
