// The host's call-back services that reach the language and the database, installed into the
// selector tables of the call-back switches.
#pragma once

#include <cstdint>

#include "platform/mac/MacTypes.h"
#include "plugins/host/PluginCallbacks.h"

class calcblock;
class VDBLanguageContext;
class VDBTableContext;

// Installs every service of this library (memory handles, variables, records, fields, sets and queries,
// methods). Idempotent.
void InstallPluginServices();

// Memory handles (selector 434, sub-code in param1).
void PluginCallback_MemoryHandle(PluginCallbackCall& call);

// Texts in handles, unchanged (selector 424 with string kind 0: sub-code 4 handle to buffer,
// 5 buffer to a new handle).
void PluginCallback_TextHandle(PluginCallbackCall& call);

// The language context a service runs in: the calling method's, else the current process's.
VDBLanguageContext* PluginServiceLanguageContext(const PluginCallbackCall& call);
// The calling process's table context of a table (made when missing), null without one.
VDBTableContext* PluginServiceTableContext(const PluginCallbackCall& call, int16_t table);

// The older block of a call (the embedded one for a newer block) and whether the newer API sent it.
PluginCallBlock& PluginServiceOlderBlock(const PluginCallbackCall& call, bool newer);

// The host's last field handle (text, picture or BLOB of the last field read); disposed of at
// the next read. Test hook: the handle held now.
Handle PluginLastFieldHandle();
