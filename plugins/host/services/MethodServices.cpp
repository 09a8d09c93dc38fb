// Project methods for plug-ins: numbers and names, the method list, running a method with
// parameters (selectors 117, 118, 442, 508, 509; 670 of the newer table); values through
// display formats (47).
#include "plugins/host/services/PluginServices.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/text-conversion/DisplayFormats.h"
#include "core/base/text-conversion/ValueToText.h"
#include "database/VMethodList.h"
#include "database/VZkDatabase.h"
#include "design/structure/MethodInfo.h"
#include "language/runtime/LanguageContexts.h"
#include "language/runtime/MethodExecution.h"
#include "language/values/ArrayElements.h"
#include "language/values/ExecutionBlock.h"
#include "language/values/ValueNumbers.h"
#include "language/values/ValueStorage.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VString.h"

namespace {

constexpr int16_t kErrMethodMemory = -108;
constexpr int32_t kMethodNameEntrySize = 32;

oldmosa::VZkDatabase* MethodDatabase(const PluginCallbackCall& call) {
  VDBLanguageContext* language = PluginServiceLanguageContext(call);
  VDBBaseContext* base = language != nullptr ? language->GetBaseContext() : nullptr;
  return base != nullptr ? base->GetDatabase() : nullptr;
}

oldmosa::VMethodList* MethodListOf(const PluginCallbackCall& call) {
  oldmosa::VZkDatabase* database = MethodDatabase(call);
  return database != nullptr ? database->GetMethodList() : nullptr;
}

mosa::VString MethodNameOfBlock(const PluginCallBlock& block) {
  return mosa::VString(reinterpret_cast<const char*>(block.name + 1), block.name[0], mosa::VTC_SystemCharSet);
}

void ServeMethodNumber(PluginCallbackCall& call) {
  PluginCallBlock& block = *static_cast<PluginCallBlock*>(call.block);
  oldmosa::VZkDatabase* database = MethodDatabase(call);
  block.param1 = database != nullptr ? database->FindMethodNumber(MethodNameOfBlock(block)) : -1;
  block.error = 0;
}

void ServeMethodName(PluginCallbackCall& call) {
  PluginCallBlockEx& block = *static_cast<PluginCallBlockEx*>(call.block);
  oldmosa::VMethodList* list = MethodListOf(call);
  mosa::VString found;
  if (list != nullptr) list->GetMethodName(block.oldBlock.shortValue, found);
  const std::u16string name(found.View());
  const size_t n = std::min<size_t>(name.size(), 255);
  std::memcpy(block.uString, name.data(), n * sizeof(PA_Unichar));
  block.uString[n] = 0;
}

// The method list: an empty entry numbered 0 first, then every method in list order.
void ServeMethodNames(PluginCallbackCall& call) {
  PluginCallBlock& block = *static_cast<PluginCallBlock*>(call.block);
  oldmosa::VMethodList* list = MethodListOf(call);
  std::vector<mosa::VRefPtr<VMethodInfo>> methods;
  for (int32_t i = 1, count = list != nullptr ? list->Count() : 0; i <= count; ++i)
    if (VMethodInfo* method = list->GetMethodAt(i)) {
      mosa::VRefPtr<VMethodInfo> adopted(method);
      if (method->IsAvailable(true)) methods.push_back(adopted);
    }
  const size_t entries = methods.size() + 1;
  Handle names = NewHandleClear(Size(sizeof(int16_t) + kMethodNameEntrySize * entries));
  Handle numbers = names != nullptr ? NewHandleClear(Size(sizeof(int16_t) * entries)) : nullptr;
  if (numbers == nullptr) {
    if (names != nullptr) DisposeHandle(names);
    block.handle = block.param1 = block.param2 = 0;
    block.error = kErrMethodMemory;
    return;
  }
  const int16_t entrySize = kMethodNameEntrySize;
  std::memcpy(*names, &entrySize, sizeof entrySize);
  for (size_t i = 0; i < methods.size(); ++i) {
    uint8_t* entry = reinterpret_cast<uint8_t*>(*names) + sizeof(int16_t) + kMethodNameEntrySize * (i + 1);
    std::string bytes;
    methods[i]->GetName().ToBlock(bytes, mosa::VTC_SystemCharSet);
    entry[0] = uint8_t(std::min<size_t>(bytes.size(), kMethodNameEntrySize - 1));
    std::memcpy(entry + 1, bytes.data(), entry[0]);
    const int16_t number = int16_t(methods[i]->GetID());
    std::memcpy(*numbers + sizeof(int16_t) * (i + 1), &number, sizeof number);
  }
  block.handle = reinterpret_cast<intptr_t>(names);
  block.param1 = reinterpret_cast<intptr_t>(numbers);
  block.param2 = intptr_t(methods.size());
  block.error = 0;
}

// Runs a method with the plug-in's cells: cell 0 the result, cells 1..count the parameters.
void RunMethodForPlugin(PluginCallbackCall& call, PluginCallBlock& block, VMethodInfo* found) {
  const mosa::VRefPtr<VMethodInfo> method(found);  // a new object: adopted
  VDBLanguageContext* language = PluginServiceLanguageContext(call);
  if (!method || language == nullptr) return;
  Handle cellsHandle = reinterpret_cast<Handle>(block.handle);
  const int32_t count = cellsHandle != nullptr ? std::max<int32_t>(PluginWord32(block.param2), 0) : -1;
  if (cellsHandle != nullptr && GetHandleSize(cellsHandle) < Size(sizeof(ValueCell) * size_t(count + 1))) return;
  auto* pluginCells = cellsHandle != nullptr ? reinterpret_cast<ValueCell*>(*cellsHandle) : nullptr;
  const bool legacyReals = block.nativeReal == 0;
  const bool unicode = language->GetRoot() != nullptr && language->GetRoot()->IsUnicodeMode();
  // The host works on copies; those a conversion replaced are its own and cleared afterwards.
  std::vector<ValueCell> cells(size_t(std::max(count, 0) + 1));
  std::vector<bool> converted(cells.size(), false);
  for (int32_t i = 0; i <= count && pluginCells != nullptr; ++i) {
    cells[size_t(i)] = pluginCells[i];
    if (legacyReals && cells[size_t(i)].Kind() == kValueReal)
      Extended80ToDouble(&pluginCells[i].raw[8], &cells[size_t(i)].real.value);
    if (i == 0) continue;
    cells[size_t(i)].head.spare = 0;
    bool changed = false;
    ConvertValueCellText(unicode, cells[size_t(i)], false, &changed);
    converted[size_t(i)] = changed;
  }
  calcblock* caller = static_cast<calcblock*>(call.calcblock);
  ExecuteProjectMethod(language, method.Get(), std::max(count, 0), cells.data(),
                       caller != nullptr ? caller->fDefaultTable : nullptr,
                       caller != nullptr ? caller->GetOwnFormContext() : nullptr,
                       caller != nullptr ? caller->fTableNumber : int16_t(0), 0);
  for (size_t i = 1; i < cells.size(); ++i)
    if (converted[i]) ClearValueCell(cells[i]);
  if (pluginCells == nullptr) {
    ClearValueCell(cells[0]);
    return;
  }
  ValueCell& result = cells[0];
  bool changed = false;
  ConvertValueCellText(false, result, true, &changed);
  const bool realResult = result.Kind() == kValueReal;
  const double real = result.real.value;
  pluginCells[0] = result;
  if (legacyReals && realResult) DoubleToExtended80(real, &pluginCells[0].raw[8]);
}

void ServeMethodByNumber(PluginCallbackCall& call) {
  PluginCallBlock& block = *static_cast<PluginCallBlock*>(call.block);
  oldmosa::VMethodList* list = MethodListOf(call);
  RunMethodForPlugin(call, block, list != nullptr ? list->GetMethodByID(PluginWord32(block.param1)) : nullptr);
}

void ServeMethodByName(PluginCallbackCall& call) {
  PluginCallBlockEx& block = *static_cast<PluginCallBlockEx*>(call.block);
  size_t n = 0;
  while (n < 255 && block.uName[n] != 0) ++n;
  const mosa::VString name(std::u16string(block.uName, n).c_str());
  oldmosa::VMethodList* list = MethodListOf(call);
  RunMethodForPlugin(call, block.oldBlock, list != nullptr ? list->GetMethodByName(name) : nullptr);
}

void SetBlockString(PluginCallBlock& block, const uint8_t* text) {
  block.string[0] = std::min<uint8_t>(text[0], 80);
  std::memcpy(block.string + 1, text + 1, block.string[0]);
}

// A number written as the language writes it, then through the format in string (named formats
// of the calling context resolved first).
void FormatNumberForPlugin(PluginCallbackCall& call, PluginCallBlock& block, int32_t kind, double value) {
  mosa::VString text;
  if (kind == 1) oldmosa::RealToStringForDatabase(0, value, text, false);
  else text.FromLong(int32_t(value));
  mosa::VString format(reinterpret_cast<const char*>(block.string + 1), block.string[0], mosa::VTC_SystemCharSet);
  VDBLanguageContext* language = PluginServiceLanguageContext(call);
  oldmosa::ResolveFormatText(language, format, kind);
  oldmosa::ApplyNumericFormat(language, text, format, &value);
  std::string bytes;
  text.ToBlock(bytes, mosa::VTC_SystemCharSet);
  uint8_t out[256] = {};
  out[0] = uint8_t(std::min<size_t>(bytes.size(), 255));
  std::memcpy(out + 1, bytes.data(), out[0]);
  SetBlockString(block, out);
}

// Values of the kind in param1 through a format, into string (at most 80 characters): alpha
// (format in name, "|" naming a stored one), real, integer and long (format in string), date
// (format number in param2; 4 reads as 7) and time (seconds in longValue). Other kinds: nothing.
void ServeFormat(PluginCallbackCall& call) {
  PluginCallBlock& block = *static_cast<PluginCallBlock*>(call.block);
  uint8_t text[256] = {};
  const int32_t kind = PluginWord32(block.param1);
  const int16_t format = int16_t(PluginWord32(block.param2));
  switch (kind) {
    case 0: {
      uint8_t mask[256] = {};
      mask[0] = std::min<uint8_t>(block.name[0], 80);
      std::memcpy(mask + 1, block.name + 1, mask[0]);
      if (mask[0] > 0 && mask[1] == '|') oldmosa::ResolveFormatPString(PluginServiceLanguageContext(call), mask, 0);
      std::memcpy(text, block.string, size_t(block.string[0]) + 1);
      oldmosa::ApplyTextFormatPString(text, mask);
      break;
    }
    case 1: FormatNumberForPlugin(call, block, kind, block.real.native); return;
    case 8: FormatNumberForPlugin(call, block, kind, block.shortValue); return;
    case 9: FormatNumberForPlugin(call, block, kind, block.longValue); return;
    case 4:
      oldmosa::DateToPString(oldmosa::VDayMonthYear{block.dateDay, block.dateMonth, block.dateYear}, text,
                             format == 4 ? int16_t(7) : format);
      break;
    case 11: oldmosa::TimeToPString(block.longValue, text, format); break;
    default: return;
  }
  SetBlockString(block, text);
}

}  // namespace

void InstallMethodServices() {
  SetPluginCallbackService(47, &ServeFormat);
  SetPluginCallbackService(117, &ServeMethodNumber);
  SetPluginCallbackService(508, &ServeMethodNumber);
  SetPluginCallbackService(118, &ServeMethodByNumber);
  SetPluginCallbackService(442, &ServeMethodNames);
  SetPluginCallbackServiceEx(509, &ServeMethodName);
  SetPluginCallbackServiceEx(670, &ServeMethodByName);
}
