// 32-bit ids for the references a print record keeps in its fixed 32-bit fields (objects of the
// Printing Manager, handles, strings, windows). An id names one object of one kind; an unknown
// id, or one asked for as another kind, reads as null. Ids are never 0 and not reused while live.
#pragma once

#include <cstdint>

enum class PrintIdKind : uint8_t { kSettings = 1, kPageFormat, kPrinter, kHandle, kString, kWindow, kPort };

// A new id for the object; 0 for null (or when no id is left).
uint32_t PrintIdRegister(const void* object, PrintIdKind kind);
// The object, or null.
void* PrintIdLookup(uint32_t id, PrintIdKind kind);
// Forgets the id (not the object); 0 and unknown ids are ignored.
void PrintIdForget(uint32_t id);
// Live ids, for leak checks in tests.
int64_t PrintIdLiveCount();
