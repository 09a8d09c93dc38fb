// The language's commands on the current user, installed into the dispatcher at start-up.
#pragma once

#include <cstdint>

#include "platform/mosa/core/VString.h"

// Installs every command of this file; false when a number has no slot in the dispatcher.
bool InstallUserCommands();

// The user of the current process as the current database's users and groups know it: the
// process's token, else (password system off) the Designer, else the first process's token;
// 0 without a database or users and groups.
int32_t GetCurrentProcessUserID();
// That user's name; empty when there is none.
void GetCurrentProcessUserName(mosa::VString& name);
