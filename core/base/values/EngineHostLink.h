// The host call-back path of the library's engine: the two host entries, the call blocks as
// the library fills them, and the engine services the values and the clipboard call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/mac/MacTypes.h"

namespace oldmosa {

class VString;

// Older call block as the library fills and reads it. Numbers are native; handles, pointers
// and host objects are pointer-sized (the 64-bit form of the plug-in call blocks).
struct VHostCallBlock {
  int16_t tableNumber = 0;
  int16_t fieldNumber = 0;
  int32_t recordNumber = 0;
  uint8_t flagA = 0;
  uint8_t flagB = 0;
  uint8_t name[256] = {};      // length-prefixed, Mac set
  intptr_t handle = 0;         // a handle or pointer, in or out
  int16_t error = 0;           // written by the host
  int32_t param1 = 0;
  int32_t param2 = 0;
  int32_t param3 = 0;
  int32_t param4 = 0;
  double real = 0.0;
  int16_t dateDay = 0;
  int16_t dateMonth = 0;
  int16_t dateYear = 0;
  int32_t longValue = 0;
  int16_t shortValue = 0;
  uint8_t string[81] = {};     // length-prefixed, at most 80 characters, Mac set
  uint8_t clearOldValue = 0;
};

// Newer call block: UTF-16 strings, host objects and the older block.
struct VHostCallBlockEx {
  char16_t value[255] = {};    // zero-terminated, at most 254 units
  char16_t name[255] = {};
  intptr_t unistring[4] = {};
  intptr_t hostObject = 0;     // a host picture or pasteboard
  intptr_t word1060 = 0;
  intptr_t word1064 = 0;
  intptr_t word1068 = 0;
  VHostCallBlock older;
};

// A host entry: the selector (the library sends most of them negative; the entry takes the
// number without its sign) and the block. Answers the language error raised during the call.
using VHostEntry = int16_t (*)(int16_t selector, void* block);

// Installed by the application at start-up from words 3 and 5 of its init block; null clears.
void SetHostEntries(VHostEntry older, VHostEntry newer);
VHostEntry GetOlderHostEntry();
VHostEntry GetNewerHostEntry();

// Sends a zeroed-by-the-caller block through an entry; false when the entry is not installed.
bool CallOlderHost(int16_t selector, VHostCallBlock& block);
bool CallNewerHost(int16_t selector, VHostCallBlockEx& block);

// The engine's time parser (request 61, kind 11): seconds since midnight, 0 when the host
// does not answer. The context is the engine's and is not read here.
int32_t ParseTimeText(void* context, const VString& text);
// The century setting (request 531): pivot year 0..99 (0: none) and base century.
void GetCenturySettings(void* context, int32_t* pivot, int32_t* baseCentury);

// Clipboard services of the engine. A pasteboard reference is the host's object.
// The application's delegate may give the public clipboard in place of the host entry.
using VPublicScrapProvider = intptr_t (*)();
void SetPublicScrapProvider(VPublicScrapProvider provider);
bool EngineScrapCreate(intptr_t* reference);
bool EngineScrapHasKind(intptr_t reference, const VString& kind);
// A handle owned by the caller, null when absent.
Handle EngineScrapGetData(intptr_t reference, const VString& kind);
int32_t EngineScrapGetDataSize(intptr_t reference, const VString& kind);
bool EngineScrapPutData(intptr_t reference, const VString& kind, const void* data, int32_t length);
// Host picture of a picture data of kind 109 (null for any other); true when stored.
bool EngineScrapPutPicture(intptr_t reference, intptr_t hostPicture);
// The clipboard's host picture, null when none; the caller owns it.
intptr_t EngineScrapGetPicture(intptr_t reference);

// Services of the engine around the system's file dialogs.
// Free stack of the running process in bytes: the host's answer (request -255 with the bytes
// needed), or, without a host, what is left of this thread's stack.
int32_t EngineCheckFreeStack(int32_t bytes);
// The host's bracket around a system dialog (requests -147 and -148); each enter is left once.
void EnterDialogBracket();
void LeaveDialogBracket();
// Runs the procedure with its data in the main process (request -663); without a host the
// caller is the main process and it runs at once.
void EngineRunInMainProcess(void (*procedure)(void*), void* data);
// The current process number (request -91); 0 without a host.
int32_t EngineGetCurrentProcess();
// Lets a process (0: the current one) sleep for ticks (request -89); without a host the
// virtual clock moves on.
void EnginePutProcessToSleep(int32_t ticks, int32_t process);
// The engine delegate's busy steps: step once per count, or other(count) for a count <= 0.
struct VEngineBusyDelegate {
  void (*step)(void* data) = nullptr;
  void (*other)(void* data, int32_t count) = nullptr;
  void* data = nullptr;
};
// Null removes the delegate; the record is copied.
void SetEngineBusyDelegate(const VEngineBusyDelegate* delegate);
void EngineBusyHook(int32_t count);

}  // namespace oldmosa
