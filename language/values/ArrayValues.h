// Array values: making, declaring, counting, inserting and deleting elements, trimming,
// two-dimensional arrays, deep copies and same-kind assignment.
#pragma once

#include "language/values/ValueCell.h"

// Block bytes of a boolean array of n elements: 2 x ((n + 16) div 16), at least 4.
int32_t BooleanArrayBlockSize(int32_t n);
// Grows a block to hold size bytes by the rounding rule (64, 1024 or 8192-byte steps); never
// shrinks. Answers the memory error (0 or negative).
int16_t GrowArrayHandle(Handle block, int32_t size);

// An empty array of n elements (cell undefined or cleared): 0, -2, -3, -5; kind 5 on failure.
int16_t NewArrayValue(ValueCell& cell, uint8_t arrayKind, int32_t maxLength, int32_t n);
int16_t NewRealArrayValue(ValueCell& cell, int32_t n);
int16_t NewIntegerArrayValue(ValueCell& cell, int32_t n);
int16_t NewLongArrayValue(ValueCell& cell, int32_t n);
int16_t NewDateArrayValue(ValueCell& cell, int32_t n);
int16_t NewTextArrayValue(ValueCell& cell, int32_t n);
int16_t NewPictureArrayValue(ValueCell& cell, int32_t n);
int16_t NewPointerArrayValue(ValueCell& cell, int32_t n);
int16_t NewStringArrayValue(ValueCell& cell, int32_t maxLength, int32_t n);
int16_t NewBooleanArrayValue(ValueCell& cell, int32_t n);
int16_t NewUnicodeTextArrayValue(ValueCell& cell, int32_t n);
int16_t NewTwoDimensionalArrayValue(ValueCell& cell, uint8_t rowKind, int32_t maxLength);

int16_t DeclareArrayValue(ValueCell& cell, uint8_t askedKind, int32_t maxLength, int32_t n, bool clear);
int32_t GetArrayValueCount(const ValueCell& cell);
bool GetArrayCountAndCurrent(const ValueCell& cell, int32_t* count, int16_t* current);
void SetArrayCurrentElement(ValueCell& cell, int16_t current);
int16_t GetArrayCurrentElement(const ValueCell& cell);
bool ArrayAcceptsValueKind(const ValueCell& array, uint8_t valueKind);
int16_t InsertArrayElements(ValueCell& array, int32_t position, int32_t count);
int16_t DeleteArrayElements(ValueCell& array, int32_t position, int32_t count);
void TrimArrayHandle(ValueCell& array);
void SetBooleanBit(Handle block, int32_t element, bool value);
bool GetBooleanBit(Handle block, int32_t element);
bool DuplicateValueCell(const ValueCell& source, ValueCell& target);
bool AssignSameKindValue(const ValueCell& source, ValueCell& target);

// Address of element i (0..count) of a one-dimensional array other than a boolean one, or of
// row i of a two-dimensional array; null without a block. Valid until the block moves.
uint8_t* ArrayElementAddress(const ValueCell& array, int32_t i);
// Row i of a two-dimensional array as a cell (a view: nothing duplicated), and back.
ValueCell GetArrayRowCell(const ValueCell& array, int32_t i);
void SetArrayRowCell(ValueCell& array, int32_t i, const ValueCell& row);
// Bytes of a block of header + elementSize x elements, or -1 beyond 32 bits.
int32_t ArrayBlockBytes(int32_t header, int32_t elementSize, int64_t elements);

// Element width of a string array block (its first two bytes), 0 without a block.
int16_t StringArrayWidth(Handle block);
