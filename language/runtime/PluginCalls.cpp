#include "language/runtime/PluginCalls.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "language/runtime/CommandCalls.h"
#include "language/runtime/DataSources.h"
#include "language/runtime/DebugLog.h"
#include "language/runtime/LanguageContexts.h"
#include "language/runtime/RuntimeHost.h"
#include "language/values/ArrayElements.h"
#include "language/values/ArrayValues.h"
#include "language/values/LanguageErrors.h"
#include "language/values/ValueNumbers.h"
#include "language/values/ValueStorage.h"
#include "language/values/eval/Evaluator.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/graphics/VPicture.h"

namespace {

IPluginCommandHost gDefaultHost;
IPluginCommandHost* gHost = nullptr;

// The mark of a buffer the host allocated for a Unicode string record.
constexpr intptr_t kHostUnistringBuffer = 0x5A4B;

bool IsVariableItemType(uint8_t t) {
  return t == kTokenProcessVariable || t == kTokenLocalVariable || t == kTokenInterprocessVariable;
}
uint8_t ScopeOfItemType(uint8_t t) {
  return t == kTokenLocalVariable ? kScopeLocal : t == kTokenInterprocessVariable ? kScopeInterprocess : kScopeProcess;
}

struct ArgumentSlot {
  VDataSource* source = nullptr;
  ValueCell cell;          // the evaluated value of a temporary argument
  bool temporary = false;  // the source is over a value computed for the call
  bool present = false;
  PluginArgument area{};
};

mosa::VString UnistringText(const PA_Unistring& record) {
  if (record.chars == nullptr || record.length <= 0) return mosa::VString();
  return mosa::VString(reinterpret_cast<const UniChar*>(record.chars), size_t(record.length));
}

void SetUnistringFromVString(PA_Unistring& record, const mosa::VString& text) {
  SetPluginUnistring(record, reinterpret_cast<const char16_t*>(text.GetCPointer()), text.GetLength());
}

// Reads one argument from its data source into its area.
void FillArgument(ArgumentSlot& slot, uint8_t code, bool newer) {
  VDataSource& source = *slot.source;
  PluginArgument& area = slot.area;
  switch (code) {
    case kPluginArgWord: source.GetWord(area.As<int16_t>()); break;
    case kPluginArgLong: source.GetLong(area.As<int32_t>()); break;
    case kPluginArgExtended:
    case kPluginArgExtended13: {
      double d = 0;
      source.GetReal(d);
      DoubleToExtended80(d, area.bytes);
      break;
    }
    case kPluginArgString:
    case kPluginArgText:
      if (newer) {
        mosa::VString text;
        source.GetString(text);
        SetUnistringFromVString(area.As<PA_Unistring>(), text);
      } else if (code == kPluginArgString) {
        source.GetPascalString(area.bytes, 256);
      } else {
        Handle handle = nullptr;
        source.GetTextHandle(handle);
        Size size = handle != nullptr ? GetHandleSize(handle) : 0;
        area.As<PluginTextArgument>() = {int16_t(size >= 32768 ? -1 : int16_t(size)), handle};
      }
      break;
    case kPluginArgDate: source.GetDate(area.As<DateValue>()); break;
    case kPluginArgPicture:
      if (newer) {
        auto* picture = new mosa::VPicture();
        source.GetPicture(*picture);
        area.As<mosa::VPicture*>() = picture;
      } else {
        // Older plug-ins take a native picture handle, a copy that the host disposes.
        mosa::VPicture picture;
        source.GetPicture(picture);
        area.As<Handle>() = reinterpret_cast<Handle>(picture.GetPicHandle(true));
      }
      break;
    case kPluginArgArray:
    case kPluginArgValue: {
      ValueCell view;
      ValueCell& cell = area.As<ValueCell>();
      cell = ValueCell();
      if (source.GetValue(view) == kSourceOK && !DuplicateValueCell(view, cell)) cell = ValueCell();
      cell.raw[1] = 0;
      // Real arrays keep their 8-byte doubles: the plug-in libraries read them so.
      if (code == kPluginArgArray) ConvertValueCellText(newer, cell, true, nullptr);
      break;
    }
    case kPluginArgPointer: source.GetPointer(area.As<PointerRecord>()); break;
    case kPluginArgLong8: source.GetLong8(area.As<int64_t>()); break;
    case kPluginArgDouble: source.GetReal(area.As<double>()); break;
    case kPluginArgBlob: {
      // A copy: the plug-in never holds the variable's own storage.
      Handle handle = nullptr;
      source.CopyBlobHandle(handle);
      area.As<Handle>() = handle;
      break;
    }
    case kPluginArgTime: source.GetTime(area.As<int32_t>()); break;
    default: break;
  }
}

// Writes an argument back into its source (writeBack) and frees what its area holds.
void FinishArgument(ArgumentSlot& slot, uint8_t code, bool newer, bool writeBack) {
  VDataSource* source = writeBack ? slot.source : nullptr;
  PluginArgument& area = slot.area;
  switch (code) {
    case kPluginArgWord: if (source) source->SetLong(area.As<int16_t>()); break;
    case kPluginArgLong: if (source) source->SetLong(area.As<int32_t>()); break;
    case kPluginArgExtended:
    case kPluginArgExtended13:
      if (source) {
        double d = 0;
        Extended80ToDouble(area.bytes, &d);
        source->SetReal(d);
      }
      break;
    case kPluginArgString:
    case kPluginArgText:
      if (newer) {
        PA_Unistring& record = area.As<PA_Unistring>();
        if (source) source->SetString(UnistringText(record));
        ClearPluginUnistring(record);
      } else if (code == kPluginArgString) {
        if (source) {
          uint8_t pstring[256];
          std::memcpy(pstring, area.bytes, 256);
          source->SetPascalString(pstring);
        }
      } else {
        Handle handle = area.As<PluginTextArgument>().handle;
        if (source && handle != nullptr) source->SetTextFromHandle(handle);  // the value takes it over
        else if (handle != nullptr) DisposeHandle(handle);
        else if (source) source->SetString(mosa::VString());
      }
      break;
    case kPluginArgDate: if (source) source->SetDate(area.As<DateValue>()); break;
    case kPluginArgPicture:
      if (newer) {
        mosa::VPicture* picture = area.As<mosa::VPicture*>();
        if (source) {
          if (picture != nullptr && !picture->IsEmpty()) source->SetPicture(*picture);
          else source->ClearPicture();
        }
        delete picture;
      } else {
        Handle handle = area.As<Handle>();
        if (source) {
          mosa::VPicture picture;
          if (handle != nullptr && picture.FromMacHandle(handle)) source->SetPicture(picture);
          else source->ClearPicture();
        }
        if (handle != nullptr) DisposeHandle(handle);
      }
      break;
    case kPluginArgArray:
    case kPluginArgValue: {
      ValueCell& cell = area.As<ValueCell>();
      if (code == kPluginArgArray) {
        if (slot.source != nullptr && slot.source->GetLanguageContext() != nullptr) {
          ConvertValueCellText(GetLanguageRuntimeHost().IsUnicodeMode(
                                   slot.source->GetLanguageContext()->GetRoot()->GetDatabase()),
                               cell, true, nullptr);
        }
      }
      if (source && source->SetValue(cell, kSourceHandOver) == kSourceOK) cell.MarkUndefined();
      ClearValueCell(cell);
      break;
    }
    case kPluginArgPointer: if (source) source->SetPointer(area.As<PointerRecord>()); break;
    case kPluginArgLong8: if (source) source->SetLong8(area.As<int64_t>()); break;
    case kPluginArgDouble: if (source) source->SetReal(area.As<double>()); break;
    case kPluginArgBlob: {
      Handle handle = area.As<Handle>();
      if (source) source->SetBlobHandle(handle);  // takes the handle over
      else if (handle != nullptr) DisposeHandle(handle);
      break;
    }
    case kPluginArgTime: if (source) source->SetTime(area.As<int32_t>()); break;
    default: break;
  }
}

// The result area before the call.
void PrepareResult(PluginArgument& result, uint8_t code) {
  std::memset(result.bytes, 0, sizeof result.bytes);
  switch (code) {
    case kPluginArgWord: result.Slot() = 1; break;
    case kPluginArgLong: case kPluginArgPicture: case kPluginArgBlob: case kPluginArgTime: result.Slot() = 2; break;
    default: break;
  }
}

// Converts the returned result into the cell (left undefined for no result).
void TakeResult(PluginArgument& area, uint8_t code, bool newer, ValueCell* out) {
  ValueCell scratch;
  ValueCell& cell = out != nullptr ? *out : scratch;
  ClearValueCell(cell);
  VDataSource_value target(&cell, kSourceConvert, true);
  switch (code) {
    case kPluginArgWord: target.SetReal(area.As<int16_t>()); break;
    case kPluginArgLong: target.SetReal(area.As<int32_t>()); break;
    case kPluginArgExtended:
    case kPluginArgExtended13: {
      double d = 0;
      Extended80ToDouble(area.bytes, &d);
      target.SetReal(d);
      break;
    }
    case kPluginArgDouble: target.SetReal(area.As<double>()); break;
    case kPluginArgString:
    case kPluginArgText:
      if (newer) {
        target.SetString(UnistringText(area.As<PA_Unistring>()));
        ClearPluginUnistring(area.As<PA_Unistring>());
      } else if (code == kPluginArgString) {
        target.SetTextFromBytes(area.bytes + 1, area.bytes[0]);
      } else {
        PluginTextArgument returned = area.As<PluginTextArgument>();
        if (returned.handle != nullptr) target.SetTextFromHandle(returned.handle);
        else target.SetTextFromBytes("", 0);
      }
      break;
    case kPluginArgDate: target.SetDate(area.As<DateValue>()); break;
    case kPluginArgPicture:
      if (area.Slot() == 2 || area.Slot() == 0) {
        target.ClearPicture();  // nothing returned
      } else if (newer) {
        mosa::VPicture* picture = reinterpret_cast<mosa::VPicture*>(area.Slot());
        target.SetPicture(*picture);
        delete picture;
      } else {
        Handle handle = reinterpret_cast<Handle>(area.Slot());
        mosa::VPicture picture;
        picture.FromMacHandle(handle);
        target.SetPicture(picture);
        DisposeHandle(handle);
      }
      break;
    case kPluginArgLong8: target.SetLong8(area.As<int64_t>()); break;
    case kPluginArgBlob: {
      intptr_t slot = area.Slot();
      target.SetBlobHandle(slot != 2 ? reinterpret_cast<Handle>(slot) : nullptr);
      break;
    }
    case kPluginArgTime: target.SetTime(area.As<int32_t>()); break;
    default: break;
  }
  if (out == nullptr) ClearValueCell(scratch);
}

// A data source for a plain variable, method parameter or field followed by a separator or the
// closing parenthesis (consumed); null (position put back) for anything else.
VDataSource* ReadArgumentReference(calculLink& link) {
  int16_t start = link.position;
  TokenItem item;
  PeekEvalItem(item, link);
  uint8_t type = item.Type();
  if (!IsVariableItemType(type) && type != kTokenParameter && type != kTokenField) return nullptr;
  ReadEvalItem(item, link);
  int32_t element = -1;
  if (type != kTokenParameter) {
    ReadBracedIndex(kTokenOpenBrace, element, link);
    if (LanguageErrorNumber != 0) return nullptr;
  }
  TokenItem next;
  PeekEvalItem(next, link);
  if (next.Type() != kTokenSeparator && next.Type() != kTokenCloseParen) {
    link.position = start;
    return nullptr;
  }
  VDataSource* source = nullptr;
  if (IsVariableItemType(type)) {
    TokenItem variable = item;
    variable.SetType(kTokenProcessVariable);
    variable.SetScope(ScopeOfItemType(type));
    variable.SetElementIndex(element);
    source = new VDataSource_variable(link.Context(), variable, kSourceConvert);
  } else if (type == kTokenParameter) {
    int32_t n = std::abs(int32_t(item.Number()));
    calcblock* block = link.block;
    if (block != nullptr && block->fParameters != nullptr && n >= 1 && n <= block->fParameterCount)
      source = new VDataSource_parameter(block, n, kSourceConvert);
  } else if (element == -1) {
    if (CommandFieldSourceMaker maker = GetCommandFieldSourceMaker()) source = maker(link.block, item, kSourceConvert);
  }
  if (source == nullptr) {
    link.position = start;
    return nullptr;
  }
  ReadEvalItem(next, link);
  link.endedBySemicolon = next.Type() == kTokenSeparator;
  link.endedByCloseParen = next.Type() == kTokenCloseParen;
  return source;
}

}  // namespace

void SetPluginUnistring(PA_Unistring& record, const char16_t* chars, int32_t length) {
  ClearPluginUnistring(record);
  length = std::max(length, 0);
  auto* buffer = new char16_t[size_t(length) + 1];
  if (length > 0 && chars != nullptr) std::memcpy(buffer, chars, size_t(length) * sizeof(char16_t));
  buffer[length] = 0;
  record.chars = buffer;
  record.length = length;
  record.bufferInfo = kHostUnistringBuffer;
  record.tag = NextInlineStringTag();
}

void ClearPluginUnistring(PA_Unistring& record) {
  if (record.bufferInfo == kHostUnistringBuffer) delete[] record.chars;
  record = PA_Unistring{};
}

void SetPluginCommandHost(IPluginCommandHost* host) { gHost = host; }
IPluginCommandHost& GetPluginCommandHost() { return gHost != nullptr ? *gHost : gDefaultHost; }

void CallPluginFromEvaluator(calculLink& link, const TokenItem& item, ValueCell* result) {
  IPluginCommandHost& host = GetPluginCommandHost();
  int32_t command = host.FindPluginCommand(item);
  if (command == 0) {
    RaiseEvalSyntaxError(kErrPluginCommandNotFound, &link);
    return;
  }
  uint8_t resultCode = host.GetCommandResultKind(command);
  if (result != nullptr && resultCode == kPluginArgNone) {
    ClearValueCell(*result);
    RaiseEvalSyntaxError(kErrPluginCommandWithoutResult, &link);
    return;
  }
  int32_t declared = std::max(host.CountCommandParameters(command), 0);
  bool newer = host.UsesNewerApi(command);
  std::vector<std::unique_ptr<ArgumentSlot>> slots;
  for (int32_t i = 0; i < declared; ++i) slots.push_back(std::make_unique<ArgumentSlot>());

  TokenItem next;
  PeekEvalItem(next, link);
  int32_t given = 0;
  if (next.Type() == kTokenOpenParen) {
    ReadEvalItem(next, link);
    PeekEvalItem(next, link);
    bool closed = next.Type() == kTokenCloseParen;  // empty parentheses give nothing
    if (closed) ReadEvalItem(next, link);
    for (int32_t i = 0; i < declared && !closed && LanguageErrorNumber == 0; ++i) {
      ArgumentSlot& slot = *slots[size_t(i)];
      link.endedBySemicolon = link.endedByCloseParen = 0;
      slot.source = ReadArgumentReference(link);
      if (slot.source == nullptr && LanguageErrorNumber == 0) {
        EvaluateExpression(slot.cell, link, false);
        slot.source = new VDataSource_value(&slot.cell, kSourceConvert, true);
        slot.temporary = true;
      }
      slot.present = LanguageErrorNumber == 0;
      if (slot.present) ++given;
      closed = link.endedByCloseParen != 0 || link.endedBySemicolon == 0;
    }
    if (!closed && LanguageErrorNumber == 0) {
      // A list without parameters, or one as long as the declaration: its closing parenthesis.
      PeekEvalItem(next, link);
      if (next.Type() == kTokenCloseParen) ReadEvalItem(next, link);
    }
  }

  std::vector<PluginArgument*> arguments;
  if (LanguageErrorNumber == 0) {
    for (int32_t i = 0; i < declared; ++i) {
      ArgumentSlot& slot = *slots[size_t(i)];
      if (slot.present) FillArgument(slot, host.GetCommandParamKind(command, i + 1), newer);
      arguments.push_back(&slot.area);  // an absent argument is a zeroed area
    }
    PluginArgument resultArea;
    PrepareResult(resultArea, resultCode);
    GetLanguageRuntimeHost().ProcessPendingDebugRequest();
    DebugLogPluginCall(link.Context(), host.GetCommandPlugin(command), host.GetCommandSelector(command),
                       arguments.data(), given);
    host.CallPluginCommandByNumber(link.block, command, arguments.data(), given, &resultArea);
    DebugLogPluginCallEnd(link.Context());
    TakeResult(resultArea, resultCode, newer, result);
  }
  for (int32_t i = 0; i < declared; ++i) {
    ArgumentSlot& slot = *slots[size_t(i)];
    if (slot.present && !arguments.empty())
      FinishArgument(slot, host.GetCommandParamKind(command, i + 1), newer, !slot.temporary);
    if (slot.source != nullptr) slot.source->Release();
    ClearValueCell(slot.cell);
  }
  if (LanguageErrorNumber == 0) LanguageErrorNumber = ResolvePendingErrors(link.block);
}
