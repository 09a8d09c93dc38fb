// Table and field proxies: the program's object for one table of the storage engine's catalogue
// (its engine table and fields, the language type of each field, definition stamps, the table's
// trigger, visible and trashed attributes, its form list, the bracketed names shown to
// developers) and subtable views linked to the field that holds them. The database bridge owns
// the proxies of an open database and installs the provider that numbers them.
//
// A proxy built without an engine table (default constructor, SetName, AppendField) holds its
// names itself; the structure iterators' tests and the virtual structure use that form.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mosa/core/VErrorBase.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VUUID.h"

namespace mosa {
class VValueBag;
}

namespace dbmg {
class CDBZkBase;
class CDBZkBaseContext;
class CDBZkField;
class CDBZkRelation;
class CDBZkSet;
class CDBZkTable;
}  // namespace dbmg

class VFormList;  // a table's forms (database bridge)

namespace oldmosa {

class VZkDatabase;  // the database bridge's database (opaque here)
class VVirtualStructure;
class VValue;       // older-library values

// Language field-type codes.
enum : uint8_t {
  kFieldAlpha = 0, kFieldReal = 1, kFieldText = 2, kFieldPicture = 3, kFieldDate = 4, kFieldUndefined = 5,
  kFieldBoolean = 6, kFieldSubtable = 7, kFieldInteger = 8, kFieldLongInteger = 9, kFieldPictureValue = 10,
  kFieldTime = 11, kFieldInteger64 = 25, kFieldBlob = 30, kFieldUnicodeText = 33, kFieldNumeric = 35
};

// Trigger events of a table.
enum : uint8_t { kTriggerInsert = 1, kTriggerUpdate = 2, kTriggerDelete = 3, kTriggerLoad = 4 };

class VDBZkTableProxy : public mosa::VObject {
 public:
  VDBZkTableProxy() = default;
  // A top-level proxy of the engine table (retained).
  explicit VDBZkTableProxy(dbmg::CDBZkTable* table);
  // A subtable view of top (a top-level proxy) held by a field of parent. Use MakeSubtableView.
  VDBZkTableProxy(VDBZkTableProxy* parent, VDBZkTableProxy* top);
  ~VDBZkTableProxy() override;
  VDBZkTableProxy(const VDBZkTableProxy&) = delete;
  VDBZkTableProxy& operator=(const VDBZkTableProxy&) = delete;

  // ---- Table
  // The table's name: the engine table's, else the one set.
  void SetName(const mosa::VString& name);
  void GetName(mosa::VString& name) const;
  // The name as a length-prefixed string (Mac character set) in size bytes.
  void GetNamePString(uint8_t* buffer, int32_t size) const;
  // The name into an older-library value (cleared without a name).
  void GetNameClassic(VValue& out) const;
  // Renames the engine table with the given context, else a new context of the database's
  // engine base, else none; the framework's error 1 without engine table.
  mosa::VError SetName(const mosa::VString& name, VZkDatabase* database, dbmg::CDBZkBaseContext* context);
  // 0 for a subtable view.
  int16_t GetTableNumber() const { return fTableNumber; }
  // The table number of the top-level proxy above a view.
  int16_t GetRootTableNumber() const;
  // The current database.
  VZkDatabase* GetDatabase() const;
  // The engine table with one more reference (the caller releases), or null.
  dbmg::CDBZkTable* RetainTable() const;
  // A new empty record set of the engine table (the caller releases), or null.
  dbmg::CDBZkSet* NewSet() const;
  bool HasTableUUID(const mosa::VUUID::Bytes& uuid) const;
  // The parent proxy of a view (null for a top-level proxy) and the number of the subtable field.
  VDBZkTableProxy* GetParentTableProxy(int16_t* fieldNumber) const;
  // The number of the field whose view is child, 0 when none.
  int16_t GetSubtableFieldNumber(const VDBZkTableProxy* child) const;
  // "[name]"; for a view "[parent name]" and the name of the subtable field.
  void GetBracketedName(mosa::VString& out) const;
  void GetBracketedNamePString(uint8_t* buffer, int32_t size) const;
  bool IsVisible() const { return fVisible; }
  bool IsTrashed() const { return fTrashed; }
  // The table's trigger for an event (kTriggerInsert...), as last read.
  bool HasTrigger(uint8_t event) const;
  int32_t GetStamp() const { return fStamp; }
  bool IsSubtableView() const { return fParent != nullptr; }
  VDBZkTableProxy* GetTwin() const { return fTwin; }

  // The table's forms. A top-level proxy owns its list; a view borrows that of its twin.
  VFormList* GetFormList() const { return fFormList; }
  void SetFormList(VFormList* list);

  // ---- Fields
  // Appends the next field slot of an engine-less proxy: a field (with the subtable it holds,
  // not owned) or a hole.
  void AppendField(const mosa::VString& name, VDBZkTableProxy* subtable = nullptr);
  void AppendDeletedField();
  int32_t CountFieldSlots() const { return int32_t(fFields.size()); }
  int32_t CountFields() const { return int32_t(fFields.size()); }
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

  // Engine field n with one more reference (the caller releases), or null.
  dbmg::CDBZkField* RetainField(int16_t n) const;
  void GetFieldName(int16_t n, mosa::VString& name) const { GetFieldName(this, n, name); }
  // The highest field number whose name matches (wildcard '@', diacritics ignored), 0 when none.
  int16_t FindFieldByName(const mosa::VString& name) const;
  // The bracketed name, then for n != 0 an apostrophe for a view and the field's name.
  void GetFieldReference(int16_t n, mosa::VString& out) const;
  void GetFieldReferencePString(int16_t n, uint8_t* buffer, int32_t size) const;
  void GetFieldNameClassic(int16_t n, VValue& out) const;
  void GetFieldReferenceClassic(int16_t n, VValue& out) const;
  mosa::VError SetFieldName(int16_t n, const mosa::VString& name, VZkDatabase* database,
                            dbmg::CDBZkBaseContext* context);
  // The engine field's kind is the subtable kind (asked live).
  bool IsSubtableField(int16_t n) const;
  // The view held by field n; the proxy itself for n = 0; null otherwise.
  VDBZkTableProxy* GetSubtableProxy(int16_t n);
  // The cached language type of field n (5 for none).
  uint8_t GetFieldKind(int16_t n) const;
  // The live language type of field n (the type map of its engine field).
  uint8_t GetFieldType(int16_t n, int32_t* alphaLength = nullptr, bool valueKind = false) const;
  bool IsFieldIndexed(int16_t n) const;
  void GetFieldStamps(std::vector<int32_t>& out) const;

  // ---- Catalogue properties of field n (an invalid number reads as a field without bag)
  // Indexed and the engine hands out its index.
  bool HasFieldIndex(int16_t n) const;
  bool IsFieldUnique(int16_t n) const;
  // The engine keeps no styled-text flag: always false.
  bool IsFieldStyledText(int16_t n) const;
  bool HasFieldRelation(int16_t n) const;
  // The field's extra properties (the caller releases), null when none.
  mosa::VValueBag* RetainFieldExtraProperties(int16_t n) const;
  bool IsFieldEnterable(int16_t n) const;
  bool IsFieldModifiable(int16_t n) const;
  bool IsFieldMandatory(int16_t n) const;
  bool IsFieldVisible(int16_t n) const;
  // "enumeration_id" (-1 for none) in id; true when a choice list is attached.
  bool GetFieldEnumerationID(int16_t n, int32_t* id) const;
  bool IsFieldMultiLine(int16_t n) const;
  // Bit 0 autofill, 8 not visible, 10 enterable, 11 modifiable, 12 choice list, 13 mandatory,
  // 14 unique, 15 indexed.
  uint16_t GetFieldAttributeFlags(int16_t n) const;
  // The "rtf" comment of the field or of the table; false and cleared text when missing.
  bool GetFieldComment(int16_t n, mosa::VString& text) const;
  bool GetComment(mosa::VString& text) const;
  // Writes both comment elements ("rtf" and "text"), replacing those present.
  void SetFieldComment(int16_t n, const mosa::VString& rtf, const mosa::VString& plain,
                       dbmg::CDBZkBaseContext* context);
  void SetComment(const mosa::VString& rtf, const mosa::VString& plain, dbmg::CDBZkBaseContext* context);
  bool GetFieldTip(int16_t n, mosa::VString& text) const;
  // False for an invisible or trashed table; withFields: also when no defined field is visible.
  bool IsTableShown(bool withFields) const;
  int16_t GetFirstVisibleField() const;
  // The many-to-one relation starting at field n (the caller releases), null when none.
  dbmg::CDBZkRelation* RetainFieldRelation(int16_t n) const;
  mosa::VValueBag* RetainRelationExtraProperties(int16_t n) const;
  bool IsRelationAutoFill(int16_t n) const;
  bool IsRelationAutoCreate(int16_t n) const;
  bool IsRelationWildcardEntry(int16_t n) const;
  // The destination ("one" side) of the relation of field n, in the current database.
  bool GetRelatedOneField(int16_t n, VDBZkTableProxy** proxy, int16_t* field) const;
  // The destination table and the relation's "choice_field" when it is a valid field.
  bool GetRelatedChoiceField(int16_t n, VDBZkTableProxy** proxy, int16_t* field) const;

  // ---- Life cycle (the database)
  // The new view of this top-level proxy held by a field of parent; null when this proxy is a
  // view or has one already.
  VDBZkTableProxy* MakeSubtableView(VDBZkTableProxy* parent);
  // Builds the views of every subtable field; false at the first failure.
  bool ResolveSubtables(VZkDatabase* database);
  // Brings the proxy in line with the engine: fields whose stamp changed are updated, new
  // fields added. changed tells whether anything changed; counter counts kind changes.
  void Synchronize(bool force, bool* changed, int32_t* counter);
  void UpdateField(dbmg::CDBZkField* field, int32_t* counter);
  void RemoveField(const mosa::VUUID::Bytes& uuid);
  bool RemoveTable(const mosa::VUUID::Bytes& uuid);
  bool DetachSubtableView(VDBZkTableProxy* parent);
  // Reads the trigger, visible and trashed attributes again (top-level proxies).
  void RefreshTableAttributes();
  bool SetTrashed(bool trashed, dbmg::CDBZkBaseContext* context);

 private:
  struct TableFieldEntry {
    uint8_t kind = kFieldUndefined;
    dbmg::CDBZkField* field = nullptr;  // retained
    VDBZkTableProxy* view = nullptr;
    bool ownsView = false;
    int32_t stamp = 0;
    bool defined = false;  // a field stands here
    mosa::VString name;    // of an engine-less proxy
  };
  void FillEntry(TableFieldEntry& e, dbmg::CDBZkField* field);
  void EmptyEntry(TableFieldEntry& e);
  // Detaches the entry's view (kept among the retired views); false when it stays attached.
  bool RetireView(TableFieldEntry& e);

  int16_t fTableNumber = 0;
  VFormList* fFormList = nullptr;
  bool fTriggers[4] = {false, false, false, false};  // insert, update, delete, load
  VDBZkTableProxy* fParent = nullptr;
  VDBZkTableProxy* fTwin = nullptr;
  dbmg::CDBZkTable* fTable = nullptr;  // retained
  int32_t fStamp = 0;
  std::vector<TableFieldEntry> fFields;
  bool fVisible = true;
  bool fTrashed = false;
  std::vector<VDBZkTableProxy*> fRetired;
  mosa::VString fName;
};

// The language type of an engine field (5 and length 0 for none); with valueKind the type of
// the value cell that holds its value.
uint8_t GetLanguageTypeOfEngineField(const dbmg::CDBZkField* field, int32_t* alphaLength, bool valueKind);
// The same from the engine's kind, the real kind it was defined with and its limiting length.
uint8_t LanguageTypeOfEngineKind(int32_t kind, int32_t realKind, int32_t limitingLength, int32_t* alphaLength,
                                 bool valueKind);
// The index of a type's name among the 13 localised names of "FieldType", -1 for none.
int32_t FieldTypeNameIndex(uint8_t type);
// The localised name of a type; out is left as it was without one.
void GetFieldTypeName(uint8_t type, mosa::VString& out);

// The choice field of a relation: the destination table's proxy and "choice_field" when valid.
bool GetRelationChoiceField(dbmg::CDBZkRelation* relation, VDBZkTableProxy** proxy, int16_t* field);
// Field n of the proxy is defined (1 to the field count, with an engine field or a name).
bool IsValidFieldOf(const VDBZkTableProxy* proxy, int16_t n);
// The ordered names of "FieldType" (installed by the database bridge).
using FieldTypeNamesLoader = bool (*)(std::vector<mosa::VString>& names);
void SetFieldTypeNamesLoader(FieldTypeNamesLoader loader);

// The form lists' owner: deletes a proxy's form list (installed by the database bridge).
using FormListDeleter = void (*)(VFormList* list);
void SetFormListDeleter(FormListDeleter deleter);

// Table n of the current database exists (1 to the table count, not deleted).
bool IsValidTableNumber(int16_t n);

// The tables of the open databases, installed by the database bridge. The default has no
// database: every number is 0 and every proxy null.
class IStructureProvider {
 public:
  virtual ~IStructureProvider() = default;
  virtual VZkDatabase* GetCurrentDatabase() { return nullptr; }
  // The current database has finished opening.
  virtual bool IsDatabaseOpen() { return false; }
  // First existing table, next existing table after n: 0 when none.
  virtual int16_t GetFirstTableNumber(VZkDatabase* database) { return 0; }
  virtual int16_t GetNextTableNumber(VZkDatabase* database, int16_t n) { return 0; }
  // Null for a number out of range or a deleted table.
  virtual VDBZkTableProxy* GetTableProxy(VZkDatabase* database, int16_t n) { return nullptr; }
  // The number of table slots (deleted tables included).
  virtual int16_t CountTables(VZkDatabase* database) { return 0; }
  // The database's engine base (not retained), null without one.
  virtual dbmg::CDBZkBase* GetEngineBase(VZkDatabase* database) { return nullptr; }
  // The database's virtual structure 0 or 1 (not retained), null without one.
  virtual VVirtualStructure* GetVirtualStructure(VZkDatabase* database, int16_t number) { return nullptr; }
};

// Installs the provider (not owned; null restores the default).
void SetStructureProvider(IStructureProvider* provider);
IStructureProvider* GetStructureProvider();

// The same services for the current database.
VDBZkTableProxy* GetTableProxy(int16_t n);
int16_t GetFirstTableNumber();
int16_t GetNextTableNumber(int16_t n);
int16_t CountTables();
// The same on a given database (0 or null for a null database).
int16_t CountTablesOf(VZkDatabase* database);
int16_t GetNextTableNumberOf(VZkDatabase* database, int16_t n);
VDBZkTableProxy* GetTableProxyOf(VZkDatabase* database, int16_t n);
// The lowest table number of the current database whose name matches (wildcard '@',
// diacritics ignored); 0 when none.
int16_t FindTableByName(const mosa::VString& name);
// The same from a length-prefixed name in the current Mac code page.
int16_t FindTableByPString(const uint8_t* name);
// The names of tables and fields compare with the '@' wildcard, diacritics ignored.
bool EqualToSameKind_Like(const mosa::VString& name, const mosa::VString& pattern);
// Always false: the plug-in service that names a table stores its negation as "visible".
bool TableStubQuery();

}  // namespace oldmosa
