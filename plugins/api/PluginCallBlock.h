// The records that cross between the host and a plug-in (or the older class library) at a
// call-back: the older call block, the newer one that embeds it, the Unicode string record
// and the init block. Self-contained: plug-ins compile it on their own, the host and the
// class library include it, and it links nothing.
//
// Our 64-bit form of the blocks: fields keep their names and their order; every field that may
// hold a handle, a pointer or a host word is pointer-sized. A 32-bit number in such a field
// is stored sign-extended and read back from its low 32 bits (PluginWord32). Every field
// starts at 0 when a block is declared.
#pragma once

#include <cstddef>
#include <cstdint>

// A plug-in-side string unit.
using PA_Unichar = char16_t;

// The real field: an IEEE double in the first 8 bytes (every negative-selector call), or the
// legacy 80-bit extended form in all 10.
// The widest member comes first, so that an empty initialiser zeroes all 10 bytes.
union PluginReal {
  uint8_t extended[10];
  double native;
};

// The older call block.
struct PluginCallBlock {
  int16_t tableNumber = 0;     // table; for resource calls the resource-file reference
  int16_t fieldNumber = 0;
  int32_t recordNumber = 0;
  uint8_t flagA = 0;           // first option byte (also a one-byte result)
  uint8_t flagB = 0;           // second option byte
  uint8_t name[256] = {};      // length byte and up to 255 characters, Mac set
  intptr_t handle = 0;         // a handle or a pointer, in or out
  int16_t error = 0;           // 0 success; cleared by the host before the service runs
  intptr_t param1 = 0;         // four parameters or results (numbers, pointers, host words)
  intptr_t param2 = 0;
  intptr_t param3 = 0;
  intptr_t param4 = 0;
  PluginReal real = {};
  int16_t dateDay = 0;
  int16_t dateMonth = 0;
  int16_t dateYear = 0;
  int32_t longValue = 0;
  int16_t shortValue = 0;
  uint8_t string[81] = {};     // length byte and up to 80 characters, Mac set
  int16_t textLength = 0;      // length of the value in textHandle; -1 above 32000 bytes
  intptr_t textHandle = 0;     // handle of a text, BLOB or picture
  uint8_t clearOldValue = 0;   // setting a variable: clear its old value first
  uint8_t nativeReal = 0;      // set by the host: 1 when the selector arrived negative
  int16_t lineCount = 0;       // sort or query lines that follow the block
};

// Sort and query lines follow an older block: lineCount lines of 50 bytes from its end.
constexpr size_t kPluginCallLineSize = 50;
inline uint8_t* PluginCallLine(PluginCallBlock* block, int32_t index) {
  return reinterpret_cast<uint8_t*>(block + 1) + kPluginCallLineSize * size_t(index);
}

// The Unicode string record. A record whose fields are all 0 is the empty record.
struct PA_Unistring {
  int32_t length = 0;          // UTF-16 units, terminator not counted
  PA_Unichar* chars = nullptr; // the host's shared buffer
  intptr_t bufferInfo = 0;     // the host's bookkeeping word for the buffer
  int32_t tag = 0;             // serial number given by the host at creation
};

// The newer call block: two UTF-16 texts, a Unicode string record, host words and an older
// block whole at its end.
struct PluginCallBlockEx {
  PA_Unichar uName[256] = {};   // first text: up to 255 units and a 0 terminator
  PA_Unichar uString[256] = {}; // second text, same form
  PA_Unistring uniString;
  uint8_t reserved[16] = {};    // never read by the host
  intptr_t picture = 0;         // a host picture (or pasteboard) reference
  intptr_t pointer1 = 0;        // general pointer words
  intptr_t pointer2 = 0;
  intptr_t pointer3 = 0;
  PluginCallBlock oldBlock;
};

// A call-back entry: the selector (only its low 16 bits count; the libraries send it negated)
// and the block. The engine entries answer the language error raised during the call; the
// plug-in entries answer 0, which plug-ins do not read.
using PluginCallProc = int16_t (*)(int16_t selector, PluginCallBlock* block);
using PluginCallProcEx = int16_t (*)(int16_t selector, PluginCallBlockEx* block);

// The init block: seven words, the call-back entries pointer-sized.
struct PluginInitParams {
  int32_t hostVersion = 0;          // word 0: the host's version word
  int32_t blockSize = 28;           // word 1: 28
  int32_t blockVersion = 2;         // word 2: 2
  PluginCallProc callZk = nullptr;  // word 3: the older call-back entry
  int32_t apiVersion = 0;           // word 4: written by the plug-in (the libraries answer 0x660)
  PluginCallProcEx callZkEx = nullptr;  // word 5: the newer call-back entry
  int32_t pluginIndex = -1;         // word 6: position in the plug-in list; -1 for the class library
};

// A 32-bit number read from a pointer-sized field.
inline int32_t PluginWord32(intptr_t word) { return static_cast<int32_t>(static_cast<uint32_t>(word)); }

// Fields in order, pointer-sized where they may hold a handle, a pointer or a host word.
#define ZK_PLUGIN_BEFORE(type, a, b) (offsetof(type, a) < offsetof(type, b))
static_assert(ZK_PLUGIN_BEFORE(PluginCallBlock, tableNumber, fieldNumber) &&
              ZK_PLUGIN_BEFORE(PluginCallBlock, fieldNumber, recordNumber) &&
              ZK_PLUGIN_BEFORE(PluginCallBlock, recordNumber, flagA) && ZK_PLUGIN_BEFORE(PluginCallBlock, flagA, flagB) &&
              ZK_PLUGIN_BEFORE(PluginCallBlock, flagB, name) && ZK_PLUGIN_BEFORE(PluginCallBlock, name, handle) &&
              ZK_PLUGIN_BEFORE(PluginCallBlock, handle, error) && ZK_PLUGIN_BEFORE(PluginCallBlock, error, param1) &&
              ZK_PLUGIN_BEFORE(PluginCallBlock, param1, param2) && ZK_PLUGIN_BEFORE(PluginCallBlock, param2, param3) &&
              ZK_PLUGIN_BEFORE(PluginCallBlock, param3, param4) && ZK_PLUGIN_BEFORE(PluginCallBlock, param4, real) &&
              ZK_PLUGIN_BEFORE(PluginCallBlock, real, dateDay) && ZK_PLUGIN_BEFORE(PluginCallBlock, dateDay, dateMonth) &&
              ZK_PLUGIN_BEFORE(PluginCallBlock, dateMonth, dateYear) &&
              ZK_PLUGIN_BEFORE(PluginCallBlock, dateYear, longValue) &&
              ZK_PLUGIN_BEFORE(PluginCallBlock, longValue, shortValue) &&
              ZK_PLUGIN_BEFORE(PluginCallBlock, shortValue, string) &&
              ZK_PLUGIN_BEFORE(PluginCallBlock, string, textLength) &&
              ZK_PLUGIN_BEFORE(PluginCallBlock, textLength, textHandle) &&
              ZK_PLUGIN_BEFORE(PluginCallBlock, textHandle, clearOldValue) &&
              ZK_PLUGIN_BEFORE(PluginCallBlock, clearOldValue, nativeReal) &&
              ZK_PLUGIN_BEFORE(PluginCallBlock, nativeReal, lineCount),
              "older call block fields in order");
static_assert(ZK_PLUGIN_BEFORE(PluginCallBlockEx, uName, uString) &&
              ZK_PLUGIN_BEFORE(PluginCallBlockEx, uString, uniString) &&
              ZK_PLUGIN_BEFORE(PluginCallBlockEx, uniString, reserved) &&
              ZK_PLUGIN_BEFORE(PluginCallBlockEx, reserved, picture) &&
              ZK_PLUGIN_BEFORE(PluginCallBlockEx, picture, pointer1) &&
              ZK_PLUGIN_BEFORE(PluginCallBlockEx, pointer1, pointer2) &&
              ZK_PLUGIN_BEFORE(PluginCallBlockEx, pointer2, pointer3) &&
              ZK_PLUGIN_BEFORE(PluginCallBlockEx, pointer3, oldBlock),
              "newer call block fields in order");
#undef ZK_PLUGIN_BEFORE
static_assert(sizeof(PluginCallBlock::handle) == sizeof(void*) && sizeof(PluginCallBlock::param1) == sizeof(void*) &&
              sizeof(PluginCallBlock::param4) == sizeof(void*) && sizeof(PluginCallBlock::textHandle) == sizeof(void*) &&
              sizeof(PluginCallBlockEx::picture) == sizeof(void*) &&
              sizeof(PluginCallBlockEx::pointer3) == sizeof(void*) && sizeof(PA_Unistring::bufferInfo) == sizeof(void*),
              "handle, pointer and host-word fields are pointer-sized");
static_assert(sizeof(PluginCallBlock::name) == 256 && sizeof(PluginCallBlock::string) == 81 &&
                  sizeof(PluginReal) >= 10 && sizeof(PluginCallBlockEx::uName) == 512 &&
                  sizeof(PluginCallBlockEx::uString) == 512,
              "text areas keep their sizes");

// The host variable record: a variable's value as the host hands it to the class library and
// plug-ins. Our 64-bit form: the kind first, then one named field per payload; every handle,
// picture and pointer is pointer-sized. Arrays carry their element count and the handle of
// elements 0..count; the reader checks the count against the handle's size.
struct PluginVariable {
  uint8_t kind = 5;                // 5: undefined
  uint8_t spare = 0;
  int16_t current = 0;             // current element of an array
  uint8_t string[256] = {};        // kinds 0 and 24: length byte and characters, Mac set
  double real = 0;                 // kinds 1 and 28
  int16_t textLength = 0;          // kind 2, with textHandle
  intptr_t textHandle = 0;
  int16_t date[3] = {0, 0, 0};     // kind 4: day, month, year
  uint8_t boolean = 0;             // kind 6
  int16_t word = 0;                // kind 8
  int32_t longValue = 0;           // kinds 9 and 11
  intptr_t picture = 0;            // kind 10: host picture
  int32_t count = 0;               // arrays: element count; kind 30: byte size
  intptr_t arrayHandle = 0;        // arrays and kind 30: the handle of the elements or bytes
  intptr_t pointer = 0;            // kind 23: handle of the pointer record
  PA_Unistring uni;                // kind 33
};
static_assert(sizeof(PluginVariable::textHandle) == sizeof(void*) && sizeof(PluginVariable::arrayHandle) == sizeof(void*) &&
                  sizeof(PluginVariable::picture) == sizeof(void*) && sizeof(PluginVariable::pointer) == sizeof(void*),
              "variable record handles are pointer-sized");

// Element of a text array in a variable record (kind 18): the length and the handle of the text.
struct PluginTextElement {
  int16_t length = 0;
  intptr_t handle = 0;
};

// Where a plug-in finds the parts of the language's value cell, which it reads and fills in
// place (variables, variable parameters, array elements). The host's cell is checked against
// these numbers where it hands cells over.
namespace plugincell {
constexpr int32_t kSize = 264;          // bytes of a cell
constexpr int32_t kString = 2;          // kind 0: length byte and characters
constexpr int32_t kFixedSize = 2;       // kind 24: int16 declared size
constexpr int32_t kFixedString = 4;     // kind 24: length byte and up to 255 characters
constexpr int32_t kWord = 2;            // boolean byte, int16, date (three int16)
constexpr int32_t kLong = 4;            // kinds 9 and 11: int32
constexpr int32_t kReal = 8;            // kind 1: double
constexpr int32_t kTextLength = 2;      // kind 2: int16 length
constexpr int32_t kHandleSize = 4;      // kinds 10 and 30: int32 byte size
constexpr int32_t kHandle = 8;          // text, picture, BLOB and pointer handles
constexpr int32_t kCount = 4;           // arrays: int32 number of elements
constexpr int32_t kElements = 8;        // arrays: element handle
constexpr int32_t kCurrent = 16;        // arrays: int16 current element
constexpr int32_t kRowSize = 24;        // an array's head, one row of a two-dimensional array
constexpr int32_t kTextElementSize = 16;     // int16 length, then the handle at 8
constexpr int32_t kPictureElementSize = 8;   // a picture handle
constexpr int32_t kPointerRecordSize = 42;
}  // namespace plugincell
