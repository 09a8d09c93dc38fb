// The command routines of this library by number, ended by a zero number.
#pragma once

#include <cstdint>

#include "language/runtime/CommandDispatcher.h"

struct DocumentCommandEntry {
  int32_t number;
  CommandRoutine routine;
};
const DocumentCommandEntry* DocumentCommandTable();
const DocumentCommandEntry* FileCommandTable();
const DocumentCommandEntry* SystemInfoCommandTable();
const DocumentCommandEntry* FolderCommandTable();
const DocumentCommandEntry* PropertyCommandTable();
