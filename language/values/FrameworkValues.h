// The one mapping between value cells and the framework's values (record fields, bags,
// preferences, SQL parameters): reading, making and assigning.
#pragma once

#include "language/values/ValueCell.h"

namespace mosa {
class VValueSingle;
}

// Fills an emptied cell from the framework value: 0; -2 (cell undefined) for a kind without a
// cell kind; -3 when a BLOB's handle cannot be made; -4 when the BLOB's data cannot be read.
int16_t ValueCellFromVValue(const mosa::VValueSingle& value, ValueCell& cell);
// A new framework value from the cell (the caller deletes it): 0; -2 and none; -4 when the
// framework BLOB refuses the data (the empty BLOB is still given).
int16_t NewVValueFromValueCell(const ValueCell& cell, mosa::VValueSingle** out);
// Assigns the cell to a framework value of a fixed kind: 0; -2 (kind mismatch, target
// unchanged); -4 when the target BLOB refuses the data.
int16_t AssignValueCellToVValue(const ValueCell& cell, mosa::VValueSingle& target);
