// Plug-in commands called from interpreted code: each parameter is bound to a data source,
// converted to the argument form that the command's prototype asks for, the plug-in is called
// through the plug-in host, the result is converted and the variables passed are written back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "language/values/PointerRecord.h"
#include "language/values/TokenizedCode.h"
#include "language/values/ValueCell.h"
#include "plugins/api/PluginCallBlock.h"

class calcblock;
class calculLink;
namespace mosa {
class VPicture;
}

// Argument and result type codes of a plug-in command's prototype.
enum : uint8_t {
  kPluginArgNone = 0,
  kPluginArgWord = 1,       // 16-bit integer
  kPluginArgLong = 2,       // 32-bit integer
  kPluginArgExtended = 3,   // 10-byte extended real
  kPluginArgString = 4,     // newer: PA_Unistring; older: length-prefixed string of up to 255 bytes
  kPluginArgText = 5,       // newer: PA_Unistring; older: PluginTextArgument
  kPluginArgDate = 6,       // DateValue
  kPluginArgPicture = 9,    // newer: mosa::VPicture*; older: native picture handle
  kPluginArgArray = 10,     // a value cell (real arrays keep 8-byte doubles)
  kPluginArgPointer = 11,   // PointerRecord
  kPluginArgLong8 = 12,     // 64-bit integer
  kPluginArgExtended13 = 13,
  kPluginArgDouble = 14,    // double
  kPluginArgValue = 15,     // a value cell
  kPluginArgBlob = 16,      // BLOB handle
  kPluginArgTime = 17,      // 32-bit seconds
};

// The older form of a text argument: its length (-1 for 32768 bytes or more) and its handle.
struct PluginTextArgument {
  int16_t length;
  Handle handle;
};
static_assert(sizeof(PluginTextArgument) == plugincell::kTextElementSize &&
              offsetof(PluginTextArgument, handle) == plugincell::kHandle);

// One argument (or result) area, large enough for every form. Areas start zeroed; a result
// area of codes 1, 2, 9, 16 and 17 starts with the word 1 (code 1) or 2 (the others) in its
// pointer-sized slot.
struct PluginArgument {
  alignas(16) uint8_t bytes[272];

  template <typename T>
  T& As() {
    static_assert(sizeof(T) <= sizeof(bytes));
    return *reinterpret_cast<T*>(bytes);
  }
  intptr_t& Slot() { return As<intptr_t>(); }
};
static_assert(sizeof(ValueCell) <= sizeof(PluginArgument::bytes) && sizeof(PointerRecord) <= 272 &&
              sizeof(PA_Unistring) <= 272);

// Plug-ins read and fill value cells, text records and pointer records in place, at the
// places their libraries know (plugincell).
static_assert(sizeof(ValueCell) == plugincell::kSize && offsetof(ValueCell, str.chars) == plugincell::kString &&
              offsetof(ValueCell, fixed.maxLength) == plugincell::kFixedSize &&
              offsetof(ValueCell, fixed.chars) == plugincell::kFixedString &&
              offsetof(ValueCell, boolean.value) == plugincell::kWord &&
              offsetof(ValueCell, date.value) == plugincell::kWord &&
              offsetof(ValueCell, longint.value) == plugincell::kLong &&
              offsetof(ValueCell, real.value) == plugincell::kReal &&
              offsetof(ValueCell, text.length) == plugincell::kTextLength &&
              offsetof(ValueCell, text.handle) == plugincell::kHandle &&
              offsetof(ValueCell, macPicture.size) == plugincell::kHandleSize &&
              offsetof(ValueCell, macPicture.handle) == plugincell::kHandle &&
              offsetof(ValueCell, blob.size) == plugincell::kHandleSize &&
              offsetof(ValueCell, blob.handle) == plugincell::kHandle &&
              offsetof(ValueCell, pointer.handle) == plugincell::kHandle &&
              offsetof(ValueCell, array.count) == plugincell::kCount &&
              offsetof(ValueCell, array.block) == plugincell::kElements &&
              offsetof(ValueCell, array.current) == plugincell::kCurrent &&
              sizeof(ArrayHeader) == plugincell::kRowSize && sizeof(TextElement) == plugincell::kTextElementSize &&
              sizeof(PointerRecord) == plugincell::kPointerRecordSize && sizeof(Handle) == plugincell::kPictureElementSize,
              "value cells as plug-ins read them");

// The host's Unicode string records: the host owns the buffer of every record it fills. A
// plug-in that replaces a string asks the host (SetPluginUnistring) so that the host frees it.
void SetPluginUnistring(PA_Unistring& record, const char16_t* chars, int32_t length);
void ClearPluginUnistring(PA_Unistring& record);

// What the calls need of the plug-in host.
class IPluginCommandHost {
 public:
  virtual ~IPluginCommandHost() = default;
  // The global number (from 1) of the plug-in command that the item names; 0 when none.
  virtual int32_t FindPluginCommand(const TokenItem& item) { return 0; }
  // The count of parameters the command declares.
  virtual int32_t CountCommandParameters(int32_t command) { return 0; }
  // The type code of parameter index (from 1), and of the result (0: no result).
  virtual uint8_t GetCommandParamKind(int32_t command, int32_t index) { return kPluginArgNone; }
  virtual uint8_t GetCommandResultKind(int32_t command) { return kPluginArgNone; }
  // Whether the plug-in that owns the command uses the newer API (Unicode strings, picture objects).
  virtual bool UsesNewerApi(int32_t command) { return true; }
  // The plug-in that owns the command, the command's index within it (its selector) and name.
  virtual int32_t GetCommandPlugin(int32_t command) { return 0; }
  virtual int32_t GetCommandSelector(int32_t command) { return 0; }
  virtual std::string GetCommandName(int32_t command) { return {}; }
  // A plug-in's name and the global number of its first command (0 when none).
  virtual std::string GetPluginName(int32_t plugin) { return {}; }
  virtual int32_t GetFirstCommand(int32_t plugin) { return 0; }
  // Calls the plug-in's entry with the command's selector. arguments holds one entry per
  // declared parameter; count is the number of parameters the call gave.
  virtual void CallPluginCommandByNumber(calcblock* block, int32_t command, PluginArgument** arguments, int32_t count,
                                         PluginArgument* result) {}
};
// Installs the host (not owned; null: no plug-in, every plug-in command raises 21).
void SetPluginCommandHost(IPluginCommandHost* host);
IPluginCommandHost& GetPluginCommandHost();

// Error numbers of plug-in calls.
constexpr int16_t kErrPluginCommandNotFound = 21;
constexpr int16_t kErrPluginCommandWithoutResult = 40;

// Reads the parameters after a plug-in command item, calls the plug-in and sets
// LanguageErrorNumber. With a result cell, the command must have a result (error 40).
void CallPluginFromEvaluator(calculLink& link, const TokenItem& item, ValueCell* result);
