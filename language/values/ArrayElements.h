// Array elements and value conversion: reading and writing single elements, appending,
// converting values between kinds, the language's assignment, the classic and Unicode forms
// of texts, typed element accessors and the older plug-in forms of picture and real arrays.
#pragma once

#include "language/values/ValueCell.h"

// Flags of the write and conversion operations.
enum : int32_t {
  kValueWriteMove = 2,        // the value cell's storage is given away (consumed even on failure)
  kValueWriteConvert = 4,     // a value of another kind is converted
  kValueWriteNumbers = 8,     // booleans and numbers convert into each other
  kValueWriteBlobPicture = 16 // a BLOB converts to a picture
};

// out becomes element i (row i for a two-dimensional array; column -1: the whole row, as a
// view). owned is set when out holds new storage the caller frees (pointer elements); other
// elements are views of the array's storage. 0, -2, -3, -7.
int16_t GetArrayElementValue(const ValueCell& array, int32_t i, int32_t column, ValueCell& out, bool* owned,
                             bool integerFlag);
// Writes value into element i (row i, column). With kValueWriteMove the value cell is consumed
// whatever the result: it is left undefined. 0, -2, -3, -7.
int16_t SetArrayElementValue(ValueCell& array, int32_t i, int32_t column, ValueCell& value, int32_t flags);

// target (uninitialised) becomes source converted to kind; false leaves it undefined.
bool ConvertValueCellToKind(const ValueCell& source, ValueCell& target, uint8_t kind, int32_t maxLength,
                            int32_t flags);
// Converts source into target's own kind (an undefined target takes a deep copy).
bool ConvertIntoTypedCell(const ValueCell& source, ValueCell& target, bool numbersAndBooleans, bool cut);
// Elements 0..n of source written into target's kind: 0 or the first failing status.
int16_t CopyArrayConverting(const ValueCell& source, ValueCell& target);
// The language's assignment of source to target: 0, -2, -3. With kValueWriteMove the source
// is consumed (left undefined) whatever the result.
int16_t AssignValueCell(ValueCell& target, ValueCell& source, bool retype, int32_t flags);
// Texts of the cell to Unicode (toUnicode) or to classic kinds.
int16_t ConvertValueCellText(bool toUnicode, ValueCell& cell, bool freeOld, bool* changed);

// Appending at the end of arrays: 0, -2 (array kind does not take the value), -3.
int16_t AppendValueCellToArray(ValueCell& array, const ValueCell& value);
int16_t AppendTextToArrayValue(ValueCell& array, const uint8_t* pstring);
int16_t AppendBytesToArrayValue(ValueCell& array, const void* bytes, int32_t count);
int16_t AppendHandleToArrayValue(ValueCell& array, Handle bytes);
int16_t AppendVStringToArrayValue(ValueCell& array, const mosa::VString& text);
int16_t AppendBytesToTextArray(ValueCell& array, const void* bytes, int32_t count);
// Takes the handle (freed when it cannot be appended).
int16_t AppendTextHandleToTextArray(ValueCell& array, Handle text);
int16_t AppendBytesToStringArray(ValueCell& array, const void* bytes, int32_t count);
int16_t AppendVStringToUnicodeArray(ValueCell& array, const mosa::VString& text);
int16_t AppendRealToArrayValue(ValueCell& array, double value);
int16_t AppendLongToArrayValue(ValueCell& array, int16_t value);
int16_t AppendInt32ToArrayValue(ValueCell& array, int32_t value);
int16_t AppendLong8ToArrayValue(ValueCell& array, int64_t value);
int16_t AppendBooleanToArrayValue(ValueCell& array, bool value);
int16_t AppendBooleanOrNumberToArrayValue(ValueCell& array, bool value);
int16_t AppendDateToArrayValue(ValueCell& array, DateValue value);
int16_t AppendTimeToArrayValue(ValueCell& array, int32_t seconds);
// The 42-byte record in the handle (null: a cleared record).
int16_t AppendPointerToArrayValue(ValueCell& array, Handle record);
int16_t AppendPictureToArrayValue(ValueCell& array, const mosa::VPicture* picture);
int16_t AppendPicHandleToArrayValue(ValueCell& array, Handle pict);
int16_t AppendPictureCellToArrayValue(ValueCell& array, const ValueCell& picture);

// Typed element access; a wrong kind or number gives 0 / false.
int32_t GetNumericArrayElementAsLong(const ValueCell& array, int32_t i);
double GetNumericArrayElementAsReal(const ValueCell& array, int32_t i);
int16_t GetIntegerArrayElement(const ValueCell& array, int32_t i);
bool GetBooleanArrayElement(const ValueCell& array, int32_t i);
int16_t GetTextArrayElement(const ValueCell& array, int32_t i, mosa::VString& out);
int16_t GetTextArrayElementBytes(const ValueCell& array, int32_t i, uint8_t* out, int32_t size);
int16_t GetStringArrayElement(const ValueCell& array, int32_t i, uint8_t* out, int32_t size);
int16_t GetTextArrayElementHandle(const ValueCell& array, int32_t i, Handle handle);
bool SetTextArrayElementFromVString(ValueCell& array, int32_t i, const mosa::VString& text);
bool SetTextArrayElementFromHandle(ValueCell& array, int32_t i, Handle text);
bool SetTextArrayElementFromPString(ValueCell& array, int32_t i, const uint8_t* pstring);
bool SetPictureArrayElement(ValueCell& array, int32_t i, const mosa::VPicture* picture);
bool SetPictureArrayElementFromPicHandle(ValueCell& array, int32_t i, Handle pict);

// Picture arrays between picture objects and Mac picture handles (the older plug-in form).
// source holds the array's fields (it may be a copy of target's); 0 or -3 (target undefined).
int16_t PictureArrayToPicHandleArray(ValueCell& source, ValueCell& target, bool disposeSource);
int16_t PicHandleArrayToPictureArray(ValueCell& source, ValueCell& target, bool disposeSource);
// Blocks of doubles and of 10-byte extended reals (at most 32767 elements); the old block is
// the caller's. 0 or the memory manager's error.
int16_t RealArrayToExtended80(Handle& block);
int16_t Extended80ToRealArray(Handle& block);
// The same for every row of a two-dimensional array whose row 0 is a real array: rows
// refers to a new row block.
int16_t RealRowsToExtended80(Handle& rows, int32_t count);
int16_t Extended80RowsToRealArray(Handle& rows, int32_t count);
