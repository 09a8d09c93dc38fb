// The test plug-in that the test build puts into the package's "Plugins" folder, built on the
// older library: command 1 doubles its long parameter, command 2 returns a text, command 3
// works on the records of table 1 and runs a project method.
#include <cstring>

#include "plugins/api/older/OlderLibrary.h"

namespace {

PluginCallBlock TableBlock(int16_t table, int16_t field) {
  PluginCallBlock block;
  block.tableNumber = table;
  block.fieldNumber = field;
  return block;
}

void SetPString(uint8_t* target, const char* text) {
  target[0] = uint8_t(std::strlen(text));
  std::memcpy(target + 1, text, target[0]);
}

// A new record of table 1 with the id and the name, saved.
void AddCustomer(int32_t id, const char* name) {
  PluginCallBlock block = TableBlock(1, 0);
  olderlib::CallHost(1, block);  // create
  block = TableBlock(1, 1);
  block.longValue = id;
  olderlib::CallHost(18, block);
  block = TableBlock(1, 2);
  SetPString(block.string, name);
  olderlib::CallHost(18, block);
  block = TableBlock(1, 0);
  olderlib::CallHost(2, block);  // save
}

// Runs the method for its result, 2.5, in a cell: a native caller gets a double, a legacy one
// (positive selector) an 80-bit extended (host-order words 0x4000, 0xA000). 1 when both hold.
int32_t RealResults(intptr_t method) {
  PA_Handle cells = PA_NewHandle(int32_t(sizeof(ValueCell)));
  if (cells == nullptr) return 0;
  auto* cell = reinterpret_cast<ValueCell*>(*cells);
  *cell = ValueCell();
  PluginCallBlock block;
  block.param1 = method;
  block.handle = reinterpret_cast<intptr_t>(cells);
  olderlib::CallHost(118, block);
  double native = 0;
  std::memcpy(&native, cell->raw + 8, sizeof native);
  const bool nativeOk = cell->raw[0] == kKindReal && native == 2.5;
  *cell = ValueCell();
  block.error = 0;
  olderlib::gCallZk(118, &block);
  uint16_t words[2] = {};
  std::memcpy(words, cell->raw + 8, sizeof words);
  const bool legacyOk = cell->raw[0] == kKindReal && words[0] == 0x4000 && words[1] == 0xA000;
  PA_DisposeHandle(cells);
  return nativeOk && legacyOk ? 1 : 0;
}

// The method list: an empty entry numbered 0, then the one method. 1 when so.
int32_t MethodList() {
  PluginCallBlock block;
  olderlib::CallHost(442, block);
  auto names = reinterpret_cast<PA_Handle>(block.handle);
  auto numbers = reinterpret_cast<PA_Handle>(block.param1);
  if (names == nullptr || numbers == nullptr || block.error != 0) return 0;
  const auto* entries = reinterpret_cast<const uint8_t*>(*names) + 2;
  int16_t first = -1;
  std::memcpy(&first, *numbers, sizeof first);
  const bool ok = block.param2 == 1 && entries[0] == 0 && first == 0 && entries[32] == 13 &&
                  std::memcmp(entries + 33, "ZkTest_Method", 13) == 0;
  PA_DisposeHandle(names);
  PA_DisposeHandle(numbers);
  return ok ? 1 : 0;
}

// Adds two customers, queries the one named "Bob", reads its id and name from the current
// record and runs the project method "ZkTest_Method". Answers the id + 100 x the records
// found + 1000 when the name read is "Bob"; the error of a failed step negated.
int32_t RecordsAndMethod() {
  AddCustomer(7, "Ada");
  AddCustomer(8, "Bob");
  struct {
    PluginCallBlock block;
    uint8_t line[kPluginCallLineSize];
  } query{};
  query.block.tableNumber = 1;
  query.block.lineCount = 1;
  const int16_t nameField = 2;
  std::memcpy(query.line + 2, &nameField, sizeof nameField);  // table 0: the block's
  query.line[6] = 1;                                           // equal
  SetPString(query.line + 8, "Bob");
  olderlib::CallHost(14, query.block);
  if (query.block.error != 0) return -query.block.error;
  PluginCallBlock block = TableBlock(1, 0);
  olderlib::CallHost(6, block);
  const int32_t found = int32_t(block.param1);
  block = TableBlock(1, 0);
  block.recordNumber = 0;
  olderlib::CallHost(5, block);
  if (block.error != 0) return -block.error;
  block = TableBlock(1, 1);
  olderlib::CallHost(17, block);
  if (block.error != 0) return -block.error;
  const int32_t id = block.longValue;
  block = TableBlock(1, 2);
  olderlib::CallHost(17, block);
  const bool named = block.string[0] == 3 && std::memcmp(block.string + 1, "Bob", 3) == 0;
  block = PluginCallBlock();
  SetPString(block.name, "ZkTest_Method");
  olderlib::CallHost(117, block);
  const intptr_t method = block.param1;
  block = PluginCallBlock();
  block.param1 = method;
  olderlib::CallHost(118, block);  // no handle: no parameters
  return id + 100 * found + (named ? 1000 : 0) + 10000 * RealResults(method) + 100000 * MethodList();
}

}  // namespace

void PluginMain(int32_t selector, PA_CallParams* params) {
  switch (selector) {
    case 1:
      PA_ReturnLong(params, PA_GetLongParameter(params, 1) * 2);
      break;
    case 2: {
      static const char kText[] = "text of the test plug-in";
      PA_ReturnText(params, kText, int32_t(sizeof(kText) - 1));
      break;
    }
    case 3:
      PA_ReturnLong(params, RecordsAndMethod());
      break;
    default:
      break;
  }
}
