// The newer plug-in library: UTF-16 strings and the newer call block, which carries the older
// one whole. A plug-in includes this header, links plugins_api_newer and defines PluginMain;
// the library exports "ZephPackex" and nothing else.
#pragma once

#include <cstdint>

#include "plugins/api/PluginApiTypes.h"

// The entry the host calls: selector, parameters, the plug-in's data word and the result.
ZK_PLUGIN_EXPORT void ZephPackex(int32_t selector, void* parameters, void* data, void* result);

// The last error of a host call, widened with its sign.
int32_t PA_GetLastError();

// Unicode string records. A record returned by PA_CreateUnistring belongs to the caller, who
// releases it once with PA_DisposeUnistring; disposing leaves the record all zero.
PA_Unichar* PA_GetUnistring(PA_Unistring* record);
int32_t PA_GetUnistringLength(PA_Unistring* record);
PA_Unistring PA_CreateUnistring(const PA_Unichar* text);
void PA_SetUnistring(PA_Unistring* record, const PA_Unichar* text);
void PA_DisposeUnistring(PA_Unistring* record);

// Zero-terminated UTF-16 texts: the units before the terminator; a copy into a buffer of
// capacity bytes, always terminated, answering the terminator's address.
int32_t PA_GetUnicharsLength(const PA_Unichar* text);
PA_Unichar* PA_CopyUnichars(const PA_Unichar* source, PA_Unichar* destination, int32_t capacity);

// Comparisons by the host: negative, 0 or positive as text 1 sorts before, with or after
// text 2. option is passed to the host's comparison; a non-zero pattern compares with
// wildcards.
int8_t PA_CompareUniBuffers(const PA_Unichar* text1, int32_t length1, const PA_Unichar* text2, int32_t length2,
                            char option, char pattern);
int8_t PA_CompareUnistrings(PA_Unistring* record1, PA_Unistring* record2, char option, char pattern);
int8_t PA_CompareUnichars(const PA_Unichar* text1, const PA_Unichar* text2, char option, char pattern);
int8_t PA_CompareMacStrings(const char* text1, int32_t length1, const char* text2, int32_t length2, char option);

// Alerts: the message (at most 255 units; PA_Confirm 127) and a value passed along with it.
void PA_Alert(const PA_Unichar* message, int32_t value);
// A zero-terminated 8-bit message, each byte widened with its sign to one unit.
void PA_CharAlert(const char* message, int32_t value);
// Non-zero when the user confirmed.
char PA_Confirm(const PA_Unichar* message, int32_t value);
