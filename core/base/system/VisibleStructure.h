// What users may see of the structure: visible tables and fields, through the current
// database's virtual structures or the real structure, and the field trees of the field
// choosers (subtables and many-to-one relations followed a few levels deep).
#pragma once

#include <cstdint>
#include <vector>

#include "core/base/system/StructureServices.h"
#include "core/base/system/VirtualStructure.h"

namespace oldmosa {

class VTree;
class VZkPictureProxy;

// The application's designated process sees every table and field (-1: none designated).
void SetDesignatedProcessNumber(int32_t process);
int32_t GetDesignatedProcessNumber();
// The current process is the designated one.
bool IsDesignatedProcessCurrent();

// Virtual structure 0 or 1 of the current database, null without one.
VVirtualStructure* GetCurrentVirtualStructure(int16_t number);

// A valid table (of the current database, not trashed), not marked invisible, and titled in a
// defined structure; with needsVisibleField, one of the fields the structure shows is visible.
bool IsTableVisible(VVirtualStructure* structure, VDBZkTableProxy* table, bool needsVisibleField);
// The same through structure 0 of the current database.
bool IsTableVisibleInDatabase(VDBZkTableProxy* table, bool needsVisibleField);

// The tables in shown order (structure 0 when useVirtual, else the real structure): all of them
// for the designated process, else the valid ones not marked invisible. The numbers are the
// tables' own.
void CollectVisibleTables(std::vector<VDBZkTableProxy*>& tables, bool useVirtual);
void CollectVisibleTableNumbers(std::vector<int16_t>& numbers, bool useVirtual);
// The real numbers of the table's fields in shown order: all for the designated process, else
// those whose "visible" property is on.
void CollectVisibleFields(VDBZkTableProxy* table, std::vector<int16_t>& fields, bool useVirtual);

// The icon of a language field type (a new proxy for the caller, null for none); installed by
// the owner of the field type pictures.
using FieldTypeIconLoader = VZkPictureProxy* (*)(uint8_t type);
void SetFieldTypeIconLoader(FieldTypeIconLoader loader);

// Style bits of field tree items.
enum : int32_t { kFieldTreeIndexedStyle = 1, kFieldTreeSubtableStyle = 2 };

// Fills the tree with one item per shown field of the table (the field's shown name, the table as
// user data, the real field number under "X"), four levels deep: a subtable field holds the
// subtable's fields, a field with a many-to-one relation the related table's fields. A table
// already on the path is not entered again. excludedTypes: zero-terminated bytes of field type
// + 1 to leave out (null: none). counter (may be null) numbers the items and advances.
void BuildFieldTree(VDBZkTableProxy* table, VTree* tree, bool followSubtables, bool followRelations, bool useVirtual,
                    bool withIcons, const uint8_t* excludedTypes, int32_t* counter, int16_t structureNumber);

}  // namespace oldmosa
