// Who frees what: releasing, clearing, copying and comparing the storage of value cells,
// lists of cells, BLOB sizes and the Unicode buffers of values.
#pragma once

#include "language/values/ValueCell.h"

// Frees what the cell owns and leaves its fields as they were.
void ReleaseValueStorage(ValueCell& cell);
// Releases, empties the owning fields and makes the cell undefined.
void ClearValueCell(ValueCell& cell);
// Gives the cell the empty value of its own kind, freeing what the value owned; the kind stays
// (a fixed string keeps its maximum, an array keeps element 0 except where it owns storage).
void EmptyValueCell(ValueCell& cell);
// Sets the target's kind and value fields from the source, duplicating nothing (a move or a
// borrowed view); what the target held is not released.
void CopyValueCellFields(const ValueCell& source, ValueCell& target);
// Both cells of one kind share their storage (null equals null; Unicode by tag).
bool IsSameValueStorage(const ValueCell& a, const ValueCell& b);
// Clears cells 0..last of the list, frees the handle; handle null, last -1.
void DisposeValueCellList(Handle& list, int32_t& last);
// Resizes a BLOB's bytes: 0, -2 (not a BLOB), -3 (memory).
int16_t SetBlobSize(ValueCell& cell, int32_t newSize, bool fill, uint8_t fillByte);
void ZeroTerminateUnicodeText(mosa::VInlineString& text);
// Gives every Unicode text of the value a private buffer of exactly its length.
bool MakeUnicodeStoragePrivate(ValueCell& cell);

// Copies a value cell held in size bytes of tokenised code (any alignment) field by field.
void CopyValueCellBytes(const uint8_t* source, uint8_t* destination, int32_t size);
// Installs the language values' services into the lower layers (the toolbox host's value-cell
// copier). Called at start-up and by tests.
void InstallValueCellServices();
