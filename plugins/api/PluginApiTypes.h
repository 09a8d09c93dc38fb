// Types that both plug-in libraries give their plug-ins: the call parameters of the entry, the
// value cell and pointer record read in place, handles, picture information and the text
// record of command parameters. Included by plug-ins and the libraries only, never by the
// host, whose own cell and record carry the same layout (plugincell in PluginCallBlock.h).
#pragma once

#include <cstdint>

#include "plugins/api/PluginCallBlock.h"

// The exported entries of a plug-in.
#define ZK_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

// A host memory handle: the address of its master pointer.
using PA_Handle = char**;

// What the entry hands to PluginMain: the host's parameters (for a command, one pointer per
// parameter; for init, the init block), the result area and the plug-in's data word.
struct PA_CallParams {
  void* parameters = nullptr;
  void* result = nullptr;
  void* data = nullptr;
};

// The three words that follow the data of a host picture handle.
struct PA_PictureInfo {
  int16_t words[3] = {0, 0, 0};
};

// A text parameter or result: its length (-1 above 32767 bytes) and its handle.
struct PA_TextRecord {
  int16_t length = 0;
  PA_Handle handle = nullptr;
};
static_assert(sizeof(PA_TextRecord) == plugincell::kTextElementSize, "text record as the host's");

// Kinds of value cells.
enum ValueKind : uint8_t {
  kKindString = 0,
  kKindReal = 1,
  kKindText = 2,
  kKindDate = 4,
  kKindUndefined = 5,
  kKindBoolean = 6,
  kKindLongint = 9,
  kKindPicture = 10,
  kKindTime = 11,
  kKindArray2D = 13,
  kKindRealArray = 14,
  kKindIntegerArray = 15,
  kKindLongintArray = 16,
  kKindDateArray = 17,
  kKindTextArray = 18,
  kKindPictureArray = 19,
  kKindPointerArray = 20,
  kKindStringArray = 21,
  kKindBooleanArray = 22,
  kKindPointer = 23,
  kKindFixedString = 24,
  kKindBlob = 30,
};

// The language's typed value, laid out as described by plugincell. A new cell is undefined.
struct alignas(8) ValueCell {
  uint8_t raw[plugincell::kSize] = {kKindUndefined};
};

// What a language pointer designates: byte 0 is 1 for a variable (byte 1: 2 interprocess),
// name at 2, element at 34; else a table (field 0) or field: field at 2, table at 4.
struct PointerRecord {
  uint8_t bytes[plugincell::kPointerRecordSize] = {};
};
static_assert(sizeof(PointerRecord) == plugincell::kPointerRecordSize);

// Every plug-in defines it: it receives every call of the host, init included.
void PluginMain(int32_t selector, PA_CallParams* params);
