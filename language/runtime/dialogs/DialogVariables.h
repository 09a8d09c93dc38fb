// Dialog variables, arrays and objects by name: the naming layer over a dialog context. All
// variables are process variables of the dialog context's language context; names arrive as
// zero-terminated strings. Missing variables read as 0 or empty; element numbers out of range
// append (reads give an empty value); object operations on names that match nothing do nothing.
#pragma once

#include <cstdint>

#include "language/runtime/dialogs/DialogContexts.h"
#include "language/values/ValueCell.h"
#include "platform/mac/MacTypes.h"

// ---- Scalar variables
bool GetDialogVariable(DialogContext* context, const char* name, ValueCell& out);
bool IsDialogVariableEnabled(DialogContext* context, const char* name);
void SetDialogVariableEnabled(DialogContext* context, const char* name, bool enable);
// With convert: stored with conversion (the cell's storage is taken over); else assigned.
int16_t StoreDialogVariable(DialogContext* context, const char* name, ValueCell& cell, bool convert);
void SetDialogLongVariable(DialogContext* context, const char* name, int32_t value);
int32_t GetDialogLongVariable(DialogContext* context, const char* name);
void GetDialogStringVariable(DialogContext* context, const char* name, uint8_t* pstringOut);
void GetDialogTextVariable(DialogContext* context, const char* name, mosa::VString& out);
void SetDialogStringVariable(DialogContext* context, const char* name, const uint8_t* pstring);
void SetDialogTextVariable(DialogContext* context, const char* name, const mosa::VString& text);
bool GetDialogRealVariable(DialogContext* context, const char* name, double* out);
void SetDialogRealVariable(DialogContext* context, const char* name, double value);
bool GetDialogBooleanVariable(DialogContext* context, const char* name);
void SetDialogBooleanVariable(DialogContext* context, const char* name, bool value);
int32_t GetDialogTimeVariable(DialogContext* context, const char* name);
void SetDialogTimeVariable(DialogContext* context, const char* name, int32_t seconds);

// ---- Making arrays (an empty array of the kind stored into the variable)
void NewDialogRealArray(DialogContext* context, const char* name);
void NewDialogLongArray(DialogContext* context, const char* name);
void NewDialogTextArray(DialogContext* context, const char* name);
void NewDialogStringArray(DialogContext* context, const char* name, int32_t width);
void NewDialogBooleanArray(DialogContext* context, const char* name);
void NewDialogUnicodeTextArray(DialogContext* context, const char* name);

// ---- Array elements: element n when within 0 to the count, else appended.
void SetDialogTextArrayElement(DialogContext* context, const char* name, int32_t n, const mosa::VString& text);
void SetDialogStringArrayElement(DialogContext* context, const char* name, int32_t n, const uint8_t* pstring);
void SetDialogLongArrayElement(DialogContext* context, const char* name, int32_t n, int32_t value);
void SetDialogRealArrayElement(DialogContext* context, const char* name, int32_t n, double value);
// Appends, or sets or clears bit n (bit n mod 8 of byte n div 8).
void SetDialogBooleanArrayElement(DialogContext* context, const char* name, int32_t n, bool on);
void GetDialogTextArrayElement(DialogContext* context, const char* name, int32_t n, mosa::VString& out);
void DeleteDialogArrayElements(DialogContext* context, const char* name, int32_t position, int32_t count);
int32_t GetDialogArraySelection(DialogContext* context, const char* name);
int32_t CountDialogArrayElements(DialogContext* context, const char* name);

// ---- Array fillers (the variable becomes an empty text array first)
// Mode 0 lines, 1 first field of each line, 2 one element per column, 3 the fields of the
// first line; elements of at most 255 characters.
void SetDialogTextArrayFromText(DialogContext* context, const char* name, Handle text, int16_t mode);
// The database's localised string list of that id; without items, the strings of the 'STR#'
// resource of that id until an empty one.
void SetDialogTextArrayFromStringList(DialogContext* context, const char* name, int16_t listId);
// The localised string list reader (installed by the database bridge; default: no items).
using DialogStringListReader = bool (*)(oldmosa::VZkDatabase* database, int16_t listId, int32_t item,
                                        mosa::VString& out);
void SetDialogStringListReader(DialogStringListReader reader);

// ---- Objects by name
void* FindDialogObject(DialogContext* context, const char* name);
void SetDialogObjectVisible(DialogContext* context, const char* name, bool visible);
void SetDialogObjectsVisibleByName(DialogContext* context, const char* name, bool visible);
void SetDialogObjectTitle(DialogContext* context, const char* name, bool byVariable, const mosa::VString& title);
bool GetDialogObjectRect(DialogContext* context, const char* name, Rect& rectOut);
