// The older plug-in library: 8-bit strings in the plug-in's own kind and character set, the
// older call block, host handles, command parameters and results, variables and arrays.
// A plug-in includes this header, links plugins_api_older and defines PluginMain; the library
// exports "ZephPack" and nothing else.
#pragma once

#include <cstdint>

#include "plugins/api/PluginApiTypes.h"

// The entry the host calls: selector, parameters, the plug-in's data word and the result.
ZK_PLUGIN_EXPORT void ZephPack(int32_t selector, void* parameters, void* data, void* result);

// The last error of a host call, widened with its sign.
int32_t PA_GetLastError();

// Host handles.
PA_Handle PA_NewHandle(int32_t size);
void PA_DisposeHandle(PA_Handle handle);
bool PA_SetHandleSize(PA_Handle handle, int32_t size);
int32_t PA_GetHandleSize(PA_Handle handle);
char* PA_LockHandle(PA_Handle handle);
void PA_UnlockHandle(PA_Handle handle);
int8_t PA_GetHandleState(PA_Handle handle);
void PA_SetHandleState(PA_Handle handle, int8_t state);
// Copies bytes forward one at a time; nothing when either address is null.
void PA_MoveBlock(const void* source, void* destination, int32_t length);

// The kind and character set of the plug-in's strings and texts (default: zero-terminated,
// Mac), and whether texts handed to it get a terminating zero byte.
enum : int32_t { kUserCharSetMac = 0, kUserCharSetAnsi = 1 };
enum : int32_t { kUserCString = 0, kUserPString = 1 };
void PA_UseMacCharacters();
void PA_UseAnsiCharacters();
int32_t PA_GetUserCharSet();
void PA_UsePStrings();
void PA_UseCStrings();
int32_t PA_GetUserStringKind();
void PA_ReturnNullTerminatedText(char flag);
char PA_IsReturningNullTerminatedText();
void PA_ConvertStrings(const void* source, int32_t sourceKind, int32_t sourceCharSet, void* destination,
                       int32_t destinationKind, int32_t destinationCharSet);

// Whether the host runs compiled code.
char PA_IsCompiled();

// Command parameters (index from 1).
int16_t PA_GetShortParameter(PA_CallParams* params, int16_t index);
int32_t PA_GetLongParameter(PA_CallParams* params, int16_t index);
int32_t PA_GetTimeParameter(PA_CallParams* params, int16_t index);
double PA_GetDoubleParameter(PA_CallParams* params, int16_t index);
void PA_GetStringParameter(PA_CallParams* params, int16_t index, char* buffer);
int32_t PA_GetTextParameter(PA_CallParams* params, int16_t index, char* buffer);
int32_t PA_GetPictureParameter(PA_CallParams* params, int16_t index, void* buffer, PA_PictureInfo* info);
PA_Handle PA_GetPictureHandleParameter(PA_CallParams* params, int16_t index, PA_PictureInfo* info);
int32_t PA_GetBlobParameter(PA_CallParams* params, int16_t index, void* buffer);
PA_Handle PA_GetBlobHandleParameter(PA_CallParams* params, int16_t index);
void PA_GetDateParameter(PA_CallParams* params, int16_t index, int16_t* day, int16_t* month, int16_t* year);
ValueCell PA_GetVariableParameter(PA_CallParams* params, int16_t index);
PointerRecord* PA_GetPointerParameter(PA_CallParams* params, int16_t index);
void PA_SetShortParameter(PA_CallParams* params, int16_t index, int16_t value);
void PA_SetLongParameter(PA_CallParams* params, int16_t index, int32_t value);
void PA_SetTimeParameter(PA_CallParams* params, int16_t index, int32_t value);
void PA_SetDoubleParameter(PA_CallParams* params, int16_t index, double value);
void PA_SetStringParameter(PA_CallParams* params, int16_t index, const char* string);
void PA_SetTextParameter(PA_CallParams* params, int16_t index, const char* text, int32_t length);
void PA_SetPictureParameter(PA_CallParams* params, int16_t index, const void* data, int32_t length,
                            PA_PictureInfo info);
void PA_SetPictureHandleParameter(PA_CallParams* params, int16_t index, PA_Handle handle, PA_PictureInfo info);
void PA_SetBlobParameter(PA_CallParams* params, int16_t index, const void* data, int32_t length);
void PA_SetBlobHandleParameter(PA_CallParams* params, int16_t index, PA_Handle handle);
void PA_SetDateParameter(PA_CallParams* params, int16_t index, int16_t day, int16_t month, int16_t year);
void PA_SetVariableParameter(PA_CallParams* params, int16_t index, ValueCell variable, char clearOldValue);

// Command results.
void PA_ReturnShort(PA_CallParams* params, int16_t value);
void PA_ReturnLong(PA_CallParams* params, int32_t value);
void PA_ReturnTime(PA_CallParams* params, int32_t value);
void PA_ReturnBlobHandle(PA_CallParams* params, PA_Handle handle);
void PA_ReturnDouble(PA_CallParams* params, double value);
void PA_ReturnString(PA_CallParams* params, const char* string);
void PA_ReturnText(PA_CallParams* params, const char* text, int32_t length);
void PA_ReturnPicture(PA_CallParams* params, const void* data, int32_t length, PA_PictureInfo info);
void PA_ReturnPictureHandle(PA_CallParams* params, PA_Handle handle, PA_PictureInfo info);
void PA_ReturnBlob(PA_CallParams* params, const void* data, int32_t length);
void PA_ReturnDate(PA_CallParams* params, int16_t day, int16_t month, int16_t year);

// Pointers: -1 null, 0 variable, 1 table, 2 field.
int16_t PA_GetPointerKind(const PointerRecord* pointer);
void PA_GetPointerTableField(const PointerRecord* pointer, int16_t* table, int16_t* field);
// Copies the record; a null destination gets a malloc'd copy (released with free).
PointerRecord* PA_GetPointer(const PointerRecord* source, PointerRecord* destination);
ValueCell PA_GetPointerVariable(const PointerRecord* pointer, int32_t* element);
void PA_SetPointerVariable(const PointerRecord* pointer, ValueCell* variable);
ValueCell PA_GetPointerValue(const PointerRecord* pointer);
void PA_SetPointerValue(const PointerRecord* pointer, ValueCell variable);
int16_t PA_GetPointerValueKind(const PointerRecord* pointer);

// Variables by name, and value cells.
ValueCell PA_GetVariable(const char* name);
void PA_SetVariable(const char* name, ValueCell variable, char clearOldValue);
void PA_ClearVariable(ValueCell* variable);
ValueCell PA_CreateVariable(uint8_t kind, int16_t stringSize);
int16_t PA_GetVariableKind(ValueCell variable);
void PA_GetStringVariable(ValueCell variable, char* buffer);
int32_t PA_GetTextVariable(ValueCell variable, char* buffer);
int32_t PA_GetBlobVariable(ValueCell variable, void* buffer);
PA_Handle PA_GetBlobHandleVariable(ValueCell variable);
int32_t PA_GetPictureVariable(ValueCell variable, void* buffer, PA_PictureInfo* info);
PA_Handle PA_GetPictureHandleVariable(ValueCell variable, PA_PictureInfo* info);
double PA_GetRealVariable(ValueCell variable);
int32_t PA_GetLongintVariable(ValueCell variable);
int32_t PA_GetTimeVariable(ValueCell variable);
char PA_GetBooleanVariable(ValueCell variable);
void PA_GetDateVariable(ValueCell variable, int16_t* day, int16_t* month, int16_t* year);
void PA_SetStringVariable(ValueCell* variable, const char* string);
void PA_SetTextVariable(ValueCell* variable, const char* text, int32_t length);
void PA_SetBlobVariable(ValueCell* variable, const void* data, int32_t length);
void PA_SetBlobHandleVariable(ValueCell* variable, PA_Handle handle);
void PA_SetPictureVariable(ValueCell* variable, const void* data, int32_t length, PA_PictureInfo info);
void PA_SetPictureHandleVariable(ValueCell* variable, PA_Handle handle, PA_PictureInfo info);
void PA_SetRealVariable(ValueCell* variable, double value);
void PA_SetLongintVariable(ValueCell* variable, int32_t value);
void PA_SetTimeVariable(ValueCell* variable, int32_t value);
void PA_SetBooleanVariable(ValueCell* variable, char value);
void PA_SetDateVariable(ValueCell* variable, int16_t day, int16_t month, int16_t year);

// Arrays: elements 0 to the number of elements.
int32_t PA_GetArrayNbElements(ValueCell array);
int16_t PA_GetArrayCurrent(ValueCell array);
void PA_SetArrayCurrent(ValueCell* array, int16_t current);
int16_t PA_GetArrayStringSize(ValueCell array);
void PA_ResizeArray(ValueCell* array, int32_t count);
int16_t PA_GetIntegerInArray(ValueCell array, int32_t index);
int32_t PA_GetLongintInArray(ValueCell array, int32_t index);
double PA_GetRealInArray(ValueCell array, int32_t index);
void PA_GetDateInArray(ValueCell array, int32_t index, int16_t* day, int16_t* month, int16_t* year);
void PA_GetStringInArray(ValueCell array, int32_t index, char* buffer);
int32_t PA_GetTextInArray(ValueCell array, int32_t index, char* buffer);
int32_t PA_GetPictureInArray(ValueCell array, int32_t index, void* buffer, PA_PictureInfo* info);
PA_Handle PA_GetPictureHandleInArray(ValueCell array, int32_t index, PA_PictureInfo* info);
char PA_GetBooleanInArray(ValueCell array, int32_t index);
ValueCell PA_GetArrayInArray(ValueCell array, int32_t index);
PointerRecord PA_GetPointerInArray(ValueCell array, int32_t index);
void PA_SetIntegerInArray(ValueCell array, int32_t index, int16_t value);
void PA_SetLongintInArray(ValueCell array, int32_t index, int32_t value);
void PA_SetRealInArray(ValueCell array, int32_t index, double value);
void PA_SetDateInArray(ValueCell array, int32_t index, int16_t day, int16_t month, int16_t year);
void PA_SetStringInArray(ValueCell array, int32_t index, const char* string);
void PA_SetTextInArray(ValueCell array, int32_t index, const char* text, int32_t length);
void PA_SetPictureInArray(ValueCell array, int32_t index, const void* data, int32_t length, PA_PictureInfo info);
void PA_SetPictureHandleInArray(ValueCell array, int32_t index, PA_Handle handle, PA_PictureInfo info);
void PA_SetBooleanInArray(ValueCell array, int32_t index, char value);
void PA_SetArrayInArray(ValueCell array, int32_t index, ValueCell row);
void PA_SetPointerInArray(ValueCell array, int32_t index, PointerRecord pointer);
