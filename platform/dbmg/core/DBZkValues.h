// Framework values of fields: made from and written back to the engine's storage cells.
#pragma once

#include <vector>

#include "platform/dbmg/core/DBZkCatalogue.h"
#include "platform/dbmg/core/DBZkTypes.h"

namespace dbmg {

// A new empty value for a field of this kind (text as a string, picture as a BLOB); null when the
// framework has no value class for the kind (arbitrary-precision float here).
mosa::VValue* NewValueForKind(DBZkValueKind kind);
// The same, from the calling thread's pool of values that released records gave back (scalars and
// strings only); the value's state is unspecified until CellIntoValue sets it.
mosa::VValue* TakeValueForKind(DBZkValueKind kind);
// Cells for a row of this table, null, from the calling thread's pool of rows that released records
// gave back (their text and byte capacity is reused), or new.
void TakeRowCells(const DBZkTableDef& t, std::vector<DBZkCell>* cells);
// Gives the cells and values of a released record back to the pools (small rows only), or frees them.
void GiveBackRecord(std::vector<DBZkCell>&& cells, const std::vector<mosa::VValue*>& values);
// The kind of the framework value class a field of this kind is read into; VK_EMPTY when the
// framework has none (arbitrary-precision float, subtable).
DBZkValueKind ValueClassKind(int16_t kind);
// Sets the value from the cell (same kind family), null state included.
void CellIntoValue(const DBZkCell& cell, mosa::VValue* value);
// Sets the cell from any framework value, converted to the cell's kind; 1001 for a value that is
// not a single value.
VError ValueIntoCell(const mosa::VValue* value, DBZkCell* cell);

}  // namespace dbmg
