// Pictures of values in the older plug-in form: picture objects become Mac picture handles
// before a value goes out to such a plug-in, and picture objects again when it comes back.
//
// Plug-in form: a picture cell holds the picture's byte size and a Mac picture handle
// (ValueCell::macPicture); a picture array holds a handle (or none) in every element slot.
#pragma once

#include "language/values/ValueCell.h"

// Picture values, picture arrays and two-dimensional arrays of picture rows to Mac handles;
// with release the picture objects are freed. converted (optional) tells whether the cell was
// one of those. 0, or -3 when a new element block cannot be made (the cell then undefined).
int16_t PictureValuesToMacHandles(ValueCell& cell, bool release, bool* converted);
// The reverse; the import flags go to the picture's import of a single picture, and with
// dispose the Mac handles (and old blocks) are freed.
int16_t PictureValuesFromMacHandles(ValueCell& cell, bool firstImportFlag, bool secondImportFlag, bool dispose,
                                    bool* converted);
