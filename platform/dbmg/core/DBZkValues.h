// Framework values of fields: made from and written back to the engine's storage cells.
#pragma once

#include "platform/dbmg/core/DBZkTypes.h"

namespace dbmg {

// A new empty value for a field of this kind (text as a string, picture as a BLOB); null when the
// framework has no value class for the kind (arbitrary-precision float here).
mosa::VValue* NewValueForKind(DBZkValueKind kind);
// Sets the value from the cell (same kind family).
void CellIntoValue(const DBZkCell& cell, mosa::VValue* value);
// Sets the cell from any framework value, converted to the cell's kind; 1001 for a value that is
// not a single value.
VError ValueIntoCell(const mosa::VValue* value, DBZkCell* cell);

}  // namespace dbmg
