// Inside the older plug-in library: its state (one set per plug-in), the host call, the
// string, text, data and picture converters that every family uses, and cell access.
#pragma once

#include <cstdint>
#include <cstring>

#include "plugins/api/older/OlderPluginAPI.h"

namespace olderlib {

extern PluginCallProc gCallZk;        // the host's call-back, from the init block
extern int16_t sErrorCode;            // the last error
extern int32_t sUserCharSet;          // kUserCharSetMac or kUserCharSetAnsi
extern int32_t sUserStringKind;       // kUserCString or kUserPString
extern uint8_t sReturnNullTerminatedText;

// Selectors and sub-codes used across the families.
constexpr int16_t kSelHandles = 434;
constexpr int16_t kSelConvert = 424;
constexpr int16_t kSelHostInfo = 56;
constexpr int16_t kSelClearVariable = 410;
constexpr int16_t kSelGetVariable = 19;
constexpr int16_t kSelSetVariable = 20;
constexpr int16_t kSelGetInterprocessVariable = 125;
constexpr int16_t kSelSetInterprocessVariable = 126;
constexpr int16_t kSelGetPointerValue = 585;
constexpr int16_t kSelSetPointerValue = 586;

// Library errors.
constexpr int16_t kErrNotVariablePointer = 4012;

// Sends the negated selector with the block. Without a call-back (before init) nothing is
// called and the block's error word says -1.
void CallHost(int16_t selector, PluginCallBlock& block);

// The handle services (selector 434) for the library's own use: they leave the last error alone.
PluginCallBlock HandleCall(int32_t subCode, PA_Handle handle, intptr_t param2);
PA_Handle NewHostHandle(int32_t size);
void DisposeHostHandle(PA_Handle handle);  // nothing for null
int32_t HostHandleSize(PA_Handle handle);
bool SetHostHandleSize(PA_Handle handle, int32_t size);
char* LockHostHandle(PA_Handle handle);
void UnlockHostHandle(PA_Handle handle);

// String kinds of the converters.
constexpr int32_t kCString = kUserCString;
constexpr int32_t kPString = kUserPString;
void ConvertStrings(const void* source, int32_t sourceKind, int32_t sourceCharSet, void* destination,
                    int32_t destinationKind, int32_t destinationCharSet);

// Host string (length byte, Mac) to the plug-in's buffer in its kind and set.
void ToUserString(const uint8_t* hostString, char* userBuffer);
// The plug-in's string to a host string of at most capacity - 1 characters (length byte
// first); a longer string is cut to fit.
void FromUserString(const char* userString, uint8_t* hostBuffer, int32_t capacity);
// The plug-in's string as a zero-terminated Mac variable name for the dialog calls.
void ToDialVarName(const char* userString, char* buffer);
int32_t ToUserText(PA_Handle text, char* buffer);
// length is the caller's length, cut and then set to what the host stored.
PA_Handle FromUserText(const char* text, int32_t* length);
int32_t ToUserData(PA_Handle handle, void* buffer);
PA_Handle FromUserData(const void* data, int32_t length);
void GetPictureInfo(PA_Handle picture, PA_PictureInfo* info);
int32_t ToUserPicture(PA_Handle picture, void* buffer, PA_PictureInfo* info);
PA_Handle FromUserPictureHandle(PA_Handle handle, PA_PictureInfo info);
PA_Handle FromUserPicture(const void* data, int32_t length, PA_PictureInfo info);
// Removes the interprocess prefix (lozenge or "<>") of a length-prefixed name: 0, 1 or 2.
int32_t StripInterprocessVariableName(uint8_t* name);

// The int16 length word of a text record: -1 above 32767 bytes.
inline int16_t TextLengthWord(int32_t length) { return length > 32767 ? int16_t(-1) : int16_t(length); }

// Cell and record access at byte offsets.
template <typename T>
T CellGet(const void* base, int32_t at) {
  T value;
  std::memcpy(&value, static_cast<const uint8_t*>(base) + at, sizeof(T));
  return value;
}
template <typename T>
void CellSet(void* base, int32_t at, T value) {
  std::memcpy(static_cast<uint8_t*>(base) + at, &value, sizeof(T));
}
inline PA_Handle CellHandle(const ValueCell& cell) { return CellGet<PA_Handle>(cell.raw, plugincell::kHandle); }
inline void SetCellHandle(ValueCell& cell, PA_Handle h) { CellSet(cell.raw, plugincell::kHandle, h); }

// Kinds whose cell holds a text, picture or BLOB handle of its own.
inline bool HoldsHandle(uint8_t kind) { return kind == kKindText || kind == kKindPicture || kind == kKindBlob; }

// Array cells: kinds 13 to 22.
inline bool IsArrayKind(uint8_t kind) { return kind >= kKindArray2D && kind <= kKindBooleanArray; }
// Bytes of one element of kinds 13 to 20 (0 for the others).
int32_t ElementBytes(uint8_t kind);

}  // namespace olderlib
