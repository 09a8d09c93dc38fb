// What the internal dialogs share beside ADialZk: list variables (string lists, a table's
// forms, pictures), drag acceptance, the command-theme menu, table and field helpers, field
// trees for the field choosers, field description arrays and the extra-property readers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/system/StructureServices.h"
#include "core/base/system/ZkDialog.h"
#include "language/values/dialogs/ADialZk.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/ui/VMenu.h"

namespace mosa {
class VValueBag;
}
namespace oldmosa {
class VArrayString;
class VTree;
class VTreeItem;
}  // namespace oldmosa

// Language field types the field trees tell apart.
enum : int16_t {
  kDialogFieldText = 2,
  kDialogFieldPicture = 3,
  kDialogFieldSubtable = 7,
  kDialogFieldBlob = 30,
};

struct DialogFieldInfo {
  mosa::VString name;  // as the structure gives it
  int16_t type = 0;    // the language type
  bool indexed = false;
  bool visible = true;  // the "visible" extra property
};

struct DialogFormInfo {
  mosa::VString name;
  int16_t kind = 0;  // 1 detail, 2 list, 0 either
  bool selectable = true;
};

struct DialogCommandTheme {
  mosa::VString name;
  std::vector<std::pair<mosa::VString, int32_t>> commands;  // name and command number
};

// What the helpers read of the structure model, the virtual structure, the form lists and the
// language's command list. The runtime installs its own; the default knows nothing.
class IDialogStructure : public IRelationStructure {
 public:
  int16_t CountFields(int16_t table) override { return 0; }
  int16_t GetRelatedTable(int16_t table, int16_t field) override { return 0; }
  // The number of a table's proxy (0 unknown), the parent proxy of a subtable (null for a table).
  virtual int16_t GetTableNumber(const oldmosa::VDBZkTableProxy* table) { return 0; }
  virtual oldmosa::VDBZkTableProxy* GetParentTable(const oldmosa::VDBZkTableProxy* table) { return nullptr; }
  virtual bool GetFieldInfo(const oldmosa::VDBZkTableProxy* table, int16_t field, DialogFieldInfo& info) {
    return false;
  }
  // A table's name: plain, or as the virtual structure shows it.
  virtual void GetTableName(int16_t table, bool virtualName, mosa::VString& name) { name.Clear(); }
  // Shown in the structure and not hidden.
  virtual bool IsTableListed(int16_t table) { return true; }
  // The virtual structure keeps its own order (no sorting).
  virtual bool KeepsOwnOrder() { return false; }
  virtual int32_t GetFieldTypeIcon(int16_t type) { return 0; }
  // The virtual structure's list of a table's fields without the engine kinds given.
  virtual void BuildEngineFieldList(const oldmosa::VDBZkTableProxy* table, const std::vector<int16_t>& excludedKinds,
                                    bool virtualNames, oldmosa::VTree& tree) {}
  // The table's forms in list order (the project forms for a null table).
  virtual void GetForms(const oldmosa::VDBZkTableProxy* table, std::vector<DialogFormInfo>& forms) {}
  // The command list's themes in theme order.
  virtual void GetCommandThemes(std::vector<DialogCommandTheme>& themes) {}
  // The table's form list (the project forms for a null table) exists.
  virtual bool HasFormList(const oldmosa::VDBZkTableProxy* table) { return false; }
  // Appends a form under the resource id and name to that list.
  virtual bool AppendToFormList(const oldmosa::VDBZkTableProxy* table, int16_t id, const mosa::VString& name) {
    return false;
  }
};

// Stores a generated form description as pseudo-resource 'FOZk': into the existing resource of
// *id when it is not 0, else under a new unique id (answered in *id) appended to the table's
// form list; the stored form's 'LAYc' is removed. The handle is taken over in every case.
bool SaveGeneratedForm(const oldmosa::VDBZkTableProxy* table, const mosa::VString& name, Handle form, int16_t* id);

// Installs the structure (not owned; null restores the default).
void SetDialogStructure(IDialogStructure* structure);
IDialogStructure& GetDialogStructure();

// ---- List variables
// Entries 1 to 3 of string list 868 as a text array, with the selected element.
void FillStringListVariable(oldmosa::VDialogContext* context, const char* name, int32_t selected);
// The names of the table's selectable forms of that kind (or of kind 0), in list order; the
// selected element is the default form's position, 1 when it is not listed. Answers the count.
int32_t FillFormListVariable(oldmosa::VDialogContext* context, const char* name, const oldmosa::VDBZkTableProxy* table,
                             int16_t kind, const mosa::VString& defaultForm);
// The 'PICT' resources 652 to 676 present (found without loading their data): names into the
// text array, ids into ids; the selected element is the given id's position (0 when absent).
void FillPictureListVariable(oldmosa::VDialogContext* context, const char* name, std::vector<int16_t>& ids,
                             int16_t selectedId);

// ---- Dragging
struct DialogDragEvent {
  const char* objectName = nullptr;  // the object under the drag
  int16_t objectKind = 0;            // 3 field, 5 variable...
  int16_t objectType = 0;
  const char* draggedName = nullptr;  // the dragged object
  bool fromThisDialog = false;
};
// Kind 13 (drop on a named list): accepted with position -1 on the source list. Kind 16 (drag
// inside the dialog): accepted when the dragged object is the source or the target. Kinds 4
// and 17: a field or variable (kind 3 or 5) of type 8 or 127 that is the target list accepts
// with position -2. Answers the accepted flag.
bool AcceptDialogDrag(const ADialZk& dialog, const DialogDragEvent& drag, int32_t eventKind, const char* source,
                      const char* target, int32_t* position, bool* accepted);

// A menu with one submenu per theme of the command list; each item holds its command number
// as a long value. The caller owns it.
mosa::VMenu* BuildCommandThemeMenu();

// ---- Tables and fields
// The outermost parent of a subtable (the proxy itself for a table); null without a database.
oldmosa::VDBZkTableProxy* GetRootTableProxy(oldmosa::VDBZkTableProxy* table);
// Empties ids, then adds once, for every packed (table, field) of the lists whose table is not
// the target's, the relation field FindRelationField finds from that table to the target.
void CollectRelationFields(const std::vector<std::vector<uint32_t>>& fieldLists, const oldmosa::VDBZkTableProxy* target,
                           std::vector<int16_t>& ids);
// Appends the subtable fields' names (their numbers into numbers), then "[Table]" for every
// table with a field leading to the table's root (its number negated, once per table).
int32_t FillSubtableAndRelatedNames(oldmosa::VArrayString& names, const oldmosa::VDBZkTableProxy* table,
                                    std::vector<int32_t>& numbers);

// Field tree flags.
enum : int32_t {
  kFieldTreeSort = 1,
  kFieldTreeNoSubtables = 2,
  kFieldTreeNoBlobs = 4,
  kFieldTreeVirtual = 8,
  kFieldTreeNoTexts = 16,
  kFieldTreeNoPictures = 32,
};
void FillFieldTree(const oldmosa::VDBZkTableProxy* table, int32_t flags, oldmosa::VTree& tree);
// List type 1 fields, 2 the engine's list, 3 the tables (also without a table).
void FillTableFieldTree(const oldmosa::VDBZkTableProxy* table, int32_t listType, int32_t flags, oldmosa::VTree& tree);
// Moves the item at position (from 1) so that it stands at target (the end for -2); removed
// only when the tree is shorter than target. True when it went to the end.
bool MoveTreeItem(oldmosa::VTree& tree, int32_t position, int32_t target);
// The item before the given one in its tree (null for the first) and that tree's first item.
void GetNeighbourItems(const oldmosa::VTreeItem* item, oldmosa::VTreeItem** previous, oldmosa::VTreeItem** first);

// ---- Field description arrays: (table << 16) | field, ordered as unsigned numbers.
class AFieldDescArray {
 public:
  virtual ~AFieldDescArray() = default;
  // 1 when a is greater, -1 when smaller, 0 when equal.
  virtual int32_t CompareElements(uint32_t a, uint32_t b) const { return a > b ? 1 : a < b ? -1 : 0; }
  void Append(int16_t table, int16_t field) { fElements.push_back(uint32_t(uint16_t(table)) << 16 | uint16_t(field)); }
  // The pair at position (from 1): answers the table, field receives the field; 0 out of range.
  int16_t GetAt(int32_t position, int16_t* field) const;
  int32_t GetCount() const { return int32_t(fElements.size()); }
  const std::vector<uint32_t>& Elements() const { return fElements; }
  void Sort();

 private:
  std::vector<uint32_t> fElements;
};
// The pair at position of the array held at index (from 1) of an array of arrays.
int16_t GetFieldDescAt(const std::vector<AFieldDescArray>& arrays, int32_t index, int32_t position, int16_t* field);

// ---- A table's extra properties
// The record's text content; false without a record or content.
bool GetExtraPropertyText(const mosa::VValueBag* record, mosa::VString& out);
// A boolean attribute by key; false by default.
bool GetExtraPropertyBoolean(const mosa::VValueBag* record, const char* key);
