// Conversions between framework pictures (mosa::VPicture) and the Mac picture material older
// parts of a database hold ('PICT' with a 'MASK', 'cicn' colour icons, raw handles), and the
// two picture file dialogs. The caller owns every picture, handle and file returned.
#pragma once

#include "platform/mac/MacTypes.h"
#include "platform/mac/quickdraw/QuickDraw.h"
#include "platform/mosa/graphics/VPicture.h"

namespace mosa {
class VPictureCodec;
}

namespace oldmosa {

class VFile;
class VFolder;

// The PICT image with the MASK as alpha (black in the mask is opaque); null unless both handles
// are given and both play.
mosa::VPicture* NewPictureFromPICTAndMask(Handle pict, Handle mask);

// A new, locked colour icon record (CIcon, native fields) of the bytes of a 'cicn' resource
// (big-endian, as stored; the resource is untouched), with its colour table and pixel data in
// handles of their own; null when the resource is damaged (its sizes, row bytes and colour
// count are checked against its length) or memory runs out. Free it with DisposeColorIconRecord.
Handle ExpandColorIconResource(Handle resource);
void DisposeColorIconRecord(Handle icon);

// A 32-bit picture with alpha of an expanded colour icon: indexed pixels of 1, 2, 4 or 8 bits
// take their colour-table colour (the high byte of each channel; opaque black for an index the
// table lacks), masked-out pixels are transparent, other pixel forms stay transparent black. An
// empty picture when the record is damaged.
mosa::VPicture* NewPictureFromColorIcon(Handle icon);

// Whether the picture holds a QuickDraw picture.
bool IsPICTPicture(const mosa::VPicture* picture);

// New handles with the picture's blob bytes: of the library's memory manager, or a Mac handle;
// null for no picture or when the handle cannot be made.
Handle NewMemoryHandleFromPicture(const mosa::VPicture* picture);
Handle NewMacHandleFromPicture(const mosa::VPicture* picture);

// The open dialog over every readable picture kind: the chosen file, or null when cancelled or
// when no codec reads the chosen file's data.
VFile* ChoosePictureFileToOpen(VFolder* defaultFolder);
// The save dialog over the kinds the picture can be written in (every writable kind without
// picture): a new file for the chosen folder and name, or null when cancelled. A source file
// name of the picture preselects the first kind of its extension and is proposed as the name.
// `outKind` gets the chosen kind (shared, not the caller's), or null.
VFile* ChoosePictureFileToSave(VFolder* defaultFolder, const mosa::VPictureCodec** outKind,
                               const mosa::VPicture* picture);

}  // namespace oldmosa
