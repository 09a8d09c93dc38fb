// Conversions between the older class library and the framework: files, folders, values,
// arrays, dates and colours; resource forks of framework files; texts of string lists with
// a default; the older alignment codes; pictures from BLOBs.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mac/MacTypes.h"
#include "platform/mac/files/FileManager.h"
#include "platform/mac/quickdraw/QuickDraw.h"
#include "platform/mosa/core/VBlob.h"
#include "platform/mosa/core/VFile.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VTime.h"
#include "platform/mosa/graphics/VGraphicTypes.h"
#include "platform/mosa/graphics/VPicture.h"

namespace oldmosa {
class VFile;
class VFolder;
class VValue;
class VArrayLong;
class VArrayString;
struct VDayMonthYear;
}  // namespace oldmosa

// ---- Resource forks of framework files
// 0 without file; -43 when the file does not exist; else the Resource Manager's answer for
// an empty resource map in the data fork (dataFork) or the resource fork.
OSErr CreateResourceFork(const mosa::VFile* file, bool dataFork);
// Opens the file's resources: the resource fork (unless already open and permission 0: then
// the open one), else its data fork as a resource file. Without file: reference -1 and -199;
// a missing file: -43. alreadyOpen (may be null) tells whether the fork was open before.
OSErr OpenResourceFork(const mosa::VFile* file, int8_t permission, int16_t* outRefNum, bool* outAlreadyOpen);
bool GetFileFSSpec(const mosa::VFile* file, FSSpec* outSpec);

// ---- Files and folders (new objects owned by the caller; null when there is nothing to give)
oldmosa::VFolder* FolderToOldFolder(const mosa::VFolder& folder);
oldmosa::VFile* FileToOldFile(const mosa::VFile& file);
mosa::VFolder* OldFolderToFolder(oldmosa::VFolder& folder);
mosa::VFile* OldFileToFile(oldmosa::VFile& file);

// ---- Values (new values owned by the caller; null for kinds that do not convert)
// Empty, boolean, word (as a long), long, real, time of day (seconds → a duration in ms),
// date (a UTC moment of its day), text and BLOB (a handle BLOB).
mosa::VValue* OldValueToValue(const oldmosa::VValue& value);
// Empty, boolean, word, long, 64-bit, real, moment → date (UTC; a null moment a zero date),
// duration → time of day (ms / 1000), string → text. Pictures are not converted here.
oldmosa::VValue* ValueToOldValue(const mosa::VValue& value, bool forPrinting);

// ---- Arrays: each empties the target unless appending, and answers the target's count.
int32_t CopyLongsToOldArray(const std::vector<int32_t>& values, oldmosa::VArrayLong& target, bool append);
int32_t CopyStringsToOldArray(const std::vector<mosa::VString>& values, oldmosa::VArrayString& target, bool append);
int32_t CopyOldArrayToStrings(const oldmosa::VArrayString& source, std::vector<mosa::VString>& target, bool append);

// The local day, month, year, hour, minute and second; milliseconds 0.
void DateAndTimeToTime(const oldmosa::VDayMonthYear& date, int32_t secondsOfDay, mosa::VTime& out);

// ---- Colours: the low byte of each 16-bit component, alpha 255; and back (byte × 257).
mosa::VColor RGBColorToVColor(const RGBColor& color);
RGBColor VColorToRGBColor(const mosa::VColor& color);

// Item of an indexed string list; the default (UTF-8) when the item is empty and a default is
// given.
void GetIndexedStringOrDefault(int16_t listId, int16_t item, mosa::VString& out, const char* defaultText);

// The older library's alignment codes: 8 and 10 → 0, 9 → 2, 11 → 1; other codes: 4 unless
// useDefault, else 2 for a right-to-left interface the application does not ignore, else 0.
int32_t OldAlignmentToFramework(int32_t code, bool useDefault);

// A new picture decoded from the BLOB's bytes; none when the BLOB is empty or no decoder
// accepts them.
mosa::VPicture* BlobToPicture(const mosa::VBlob& blob);
