// The host call-back path of the library's engine: the two host entries, the call blocks as
// the library fills them, and the engine services the values, the clipboard and the file
// dialogs call. The engine (core/views/VEngine) offers the same services as its operations
// over this code; the busy hook is the engine delegate's yield once the engine is made.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/mac/MacTypes.h"
#include "plugins/api/PluginCallBlock.h"

namespace oldmosa {

class VString;

// The library calls the host with the plug-in call blocks (plugins/api/PluginCallBlock.h)
// through the two entries of its init block: words 3 (older block) and 5 (newer block).
// The entry takes the selector without its sign and answers the language error raised during
// the call.

// Installed by the application at start-up from words 3 and 5 of its init block; null clears.
void SetHostEntries(PluginCallProc older, PluginCallProcEx newer);
PluginCallProc GetOlderHostEntry();
PluginCallProcEx GetNewerHostEntry();

// Sends a block, zeroed by the caller save the fields the request names, through an entry;
// false when the entry is not installed.
bool CallOlderHost(int16_t selector, PluginCallBlock& block);
bool CallNewerHost(int16_t selector, PluginCallBlockEx& block);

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
