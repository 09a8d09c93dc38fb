// Language errors: classes, texts and raise operations.
#include "language/values/LanguageErrors.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/base/system/ToolboxHost.h"
#include "core/base/text-conversion/LocalizedStrings.h"
#include "core/base/text-conversion/PStringText.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VFile.h"
#include "language/values/LanguageErrorHandler.h"
#include "language/values/LanguageErrorHost.h"
#include "language/values/ValueText.h"

using mosa::VError;
using mosa::VString;

namespace {

// Item of a string list; false when the localisation has no such item (the text is then the
// "STR# list,item" placeholder).
bool ListItem(int16_t list, int32_t item, VString& out) {
  oldmosa::GetLocalizedSTRString(list, int16_t(item), out);
  std::string missing = "STR# " + std::to_string(list) + "," + std::to_string(int16_t(item));
  return !out.EqualToUSASCIICString(missing.c_str());
}

VString Item(int16_t list, int32_t item) {
  VString out;
  ListItem(list, item, out);
  return out;
}

int32_t OSMessageItem(int32_t c) {
  static const int32_t kTable[][2] = {
      {17, 21},  {27, 22},  {33, 2},   {34, 3},   {35, 49},   {36, 4},    {37, 5},    {38, 50},
      {39, 6},   {40, 7},   {42, 8},   {43, 9},   {44, 10},   {45, 11},   {46, 10},   {47, 12},
      {48, 13},  {49, 12},  {51, 51},  {54, 52},  {108, 23},  {120, 53},  {124, 54},  {128, 24},
      {200, 47}, {201, 48}, {1000, 19}, {4100, 25}, {4101, 26}, {8150, 27}, {8151, 28}};
  for (const auto& entry : kTable)
    if (entry[0] == c) return entry[1];
  return 0;
}

// The text the localiser gives for a code.
VString LanguageErrorText(int32_t code) {
  VString out;
  VErrorLocalizer().LocalizeErrorMessage(mosa::MakeVError(kCOMPONENT_LANGUAGE, code), out);
  return out;
}

VString Cut(const VString& text, int32_t maxChars) {
  VString out = text;
  if (out.GetLength() > maxChars) out.Truncate(maxChars);
  return out;
}

void SetLastError(int32_t code) { oldmosa::GetToolboxHost().SetLanguageLastError(int16_t(code)); }

VError RaiseGeneric(ILanguageCalcBlock* block, int32_t code, const VString& action, const VString& parameter,
                    const VString& second) {
  return ThrowLanguageError(block, new VErrorZk_generic(int16_t(code), action, parameter, second), false);
}

// Action from list 91, parameter from item n of list 92 followed by text (at most 255 characters).
VError RaiseWithParameter(ILanguageCalcBlock* block, int16_t item, int16_t code, int16_t prefixItem,
                          const VString& text, bool setError) {
  VString parameter = Item(92, prefixItem);
  parameter.AppendString(text);
  if (setError) SetLastError(code);
  return RaiseGeneric(block, code, Item(91, item), Cut(parameter, 255), VString());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Classes

VErrorZk_generic::VErrorZk_generic(int16_t code, const VString& action, const VString& parameter,
                                   const VString& secondAction)
    : mosa::VErrorBase(mosa::MakeVError(kCOMPONENT_LANGUAGE, code)),
      fAction(action),
      fParameter(parameter),
      fSecondAction(secondAction) {}

VString& VErrorZk_generic::GetErrorDescription(VString& out) const {
  out = LanguageErrorText(GetNumber());
  if (GetBag() != nullptr) out.Format(GetBag(), true);
  if (!fParameter.IsEmpty()) out.AppendCString(" (").AppendString(fParameter).AppendCString(")");
  return out;
}

VString& VErrorZk_generic::GetActionDescription(VString& out) const {
  out = fAction;
  if (!fSecondAction.IsEmpty()) out.AppendCString("\n").AppendString(fSecondAction);
  return out;
}

VErrorZk_formula::VErrorZk_formula(VError error, const VString& formula, bool hasFormula, int32_t start,
                                   int32_t end)
    : mosa::VErrorBase(error), fFormula(formula), fHasFormula(hasFormula), fStart(start), fEnd(end) {}

VErrorZk_formula::VErrorZk_formula(VError error, const std::string* markedCode, int32_t position, int32_t length)
    : mosa::VErrorBase(error) {
  if (markedCode == nullptr) return;
  std::string text = *markedCode;
  size_t before = text.find("\xCA\xA5");
  if (before != std::string::npos) text.replace(before, 2, "  ");
  size_t after = text.find("\xA5\xCA");
  if (after != std::string::npos) text.replace(after, 2, "  ");
  int64_t start = position;
  if (before != std::string::npos) start = std::min<int64_t>(int64_t(position) + 2, int64_t(text.size()));
  fStart = int32_t(start);
  fEnd = int32_t(start + length);
  BytesToVString(text.data(), int32_t(text.size()), fFormula);
  fHasFormula = true;
}

VSyntaxErrorZk::VSyntaxErrorZk(int16_t code, int16_t table, std::vector<uint8_t> expectedKinds,
                               const std::string* markedCode, int32_t position, int32_t length)
    : VErrorZk_formula(mosa::MakeVError(kCOMPONENT_LANGUAGE, code), markedCode, position, length),
      fTable(table),
      fExpected(std::move(expectedKinds)) {}

VString& VSyntaxErrorZk::GetErrorDescription(VString& out) const {
  out.Clear();
  int32_t code = GetNumber();
  if (!fExpected.empty()) {
    out = Item(142, 3);
    bool first = true;
    for (uint8_t kind : fExpected) {
      if (kind == 0) continue;
      if (!first) out.AppendString(Item(142, 5));
      out.AppendString(Item(143, kind));
      first = false;
    }
    out.AppendString(Item(142, 4));
    return out;
  }
  if (code < 1000) {
    if (!ListItem(29, code, out)) GetLanguageErrorMessage(code, out);
    return out;
  }
  out = Item(35, code - 1000);
  if (fTable != 0) {
    VString name;
    GetLanguageErrorHost().GetTableName(fTable, name);
    out.Exchange(VString("^"), name, 1, 1 << 30, true);
  }
  return out;
}

VString& VSyntaxErrorZk::GetActionDescription(VString& out) const {
  out.Clear();
  return out;
}

VErrorZk_SQL::VErrorZk_SQL(VError error, const VString& description, const VString& second, const VString* formula,
                           int32_t start, int32_t end)
    : VErrorZk_formula(error, formula != nullptr ? *formula : VString(), formula != nullptr, start, end),
      fDescription(description),
      fSecond(second) {}

VString& VErrorZk_SQL::GetErrorDescription(VString& out) const {
  out = fDescription;
  return out;
}

VErrorZk_odbc::VErrorZk_odbc(VError error, int32_t nativeCode, const VString& message, const VString& action)
    : mosa::VErrorBase(error), fNativeCode(nativeCode), fMessage(message), fAction(action) {}

VString& VErrorZk_odbc::GetErrorDescription(VString& out) const {
  out.FromCString(fNativeCode == 9918 ? "SQL error " : "ODBC error ");
  out.AppendLong(fNativeCode).AppendCString(". ").AppendString(fMessage);
  return out;
}

VString& VErrorZk_odbc::GetActionDescription(VString& out) const {
  out = fAction;
  return out;
}

VErrorZk_compiler_runtime::VErrorZk_compiler_runtime(int16_t code)
    : mosa::VErrorBase(mosa::MakeVError(kCOMPONENT_LANGUAGE, code)) {}

VString& VErrorZk_compiler_runtime::GetErrorDescription(VString& out) const {
  out = Item(159, -GetNumber() - 20000);
  return out;
}

VString& VErrorZk_compiler_runtime::GetActionDescription(VString& out) const {
  out.Clear();
  return out;
}

bool VErrorLocalizer::LocalizeErrorMessage(VError error, VString& out) const {
  int32_t code = int16_t(mosa::NumberFromVError(error));
  if (GetLanguageErrorMessage(code, out)) return true;
  if (code >= 1000)
    ListItem(35, code - 1000, out);
  else
    ListItem(29, code, out);
  return true;
}

void RegisterLanguageErrorLocalizer() {
  auto* localizer = new VErrorLocalizer();
  mosa::VErrorBase::RegisterLocalizer(kCOMPONENT_LANGUAGE, localizer);
  localizer->Release();
}

void UnregisterLanguageErrorLocalizer() { mosa::VErrorBase::RegisterLocalizer(kCOMPONENT_LANGUAGE, nullptr); }

// ---------------------------------------------------------------------------------------------
// Texts

bool GetLanguageErrorMessage(int32_t code, VString& out) {
  out.Clear();
  int32_t c = std::abs(code);
  if (c <= 9000) {
    if (int32_t item = OSMessageItem(c); item != 0) return ListItem(90, item, out);
  } else {
    VString key("Error");
    key.AppendLong(code);
    if (oldmosa::GetLocalizationManager() != nullptr &&
        oldmosa::GetLocalizationManager()->LocalizeStringWithKey(key, out) && !out.IsEmpty())
      return true;
    out.FromCString("Error ");
    out.AppendLong(code);
    return false;
  }
  bool found = ListItem(90, 1, out);
  out.AppendLong(code);
  return found;
}

int32_t VErrorToOSErr(int32_t code, mosa::OsType component) {
  const mosa::VErrorContext* context = mosa::VErrorTaskContext::GetCurrent()->GetLastContext();
  const auto& stack = context->GetErrorStack();
  for (auto it = stack.rbegin(); it != stack.rend(); ++it)
    if ((*it)->GetComponent() == component && (*it)->GetNumber() == code && (*it)->GetNativeError() != 0)
      return (*it)->GetNativeError();
  if (component != mosa::kCOMPONENT_MOSA) return 0;
  switch (code) {
    case 5: return -45;
    case 100: return -108;
    case 200: return -39;
    case 401: return -192;
    case 600: return -43;
    case 614: return -37;
    case 650: return -120;
    case 651: return -47;
    case 658: return -34;
    default: return 0;
  }
}

int32_t GetLanguageErrorCode(const mosa::VErrorContext* context) {
  if (context == nullptr || context->IsEmpty()) return 0;
  if (context->GetLast()->GetComponent() == kCOMPONENT_LANGUAGE) return context->GetLast()->GetNumber();
  if (context->GetFirst()->GetComponent() == kCOMPONENT_LANGUAGE) return context->GetFirst()->GetNumber();
  return -1;
}

bool CanShowErrorDialog(ILanguageCalcBlock* block) {
  ILanguageErrorContext* context = block != nullptr ? block->GetLanguageContext() : nullptr;
  if (context != nullptr && context->HasErrorMethodEnabled()) return false;
  return !GetLanguageErrorHost().CurrentProcessSuppressesErrors();
}

// ---------------------------------------------------------------------------------------------
// Raising

VError PushLanguageError(mosa::VErrorBase* error) {
  if (error == nullptr) return mosa::VE_OK;
  mosa::VErrorTaskContext* task = mosa::VErrorTaskContext::GetCurrent();
  task->IncrementPushNesting();
  task->PushRetainedError(error);
  task->DecrementPushNesting();
  return error->GetError();
}

VError ThrowLanguageError(ILanguageCalcBlock* block, mosa::VErrorBase* error, bool handleNow) {
  if (error == nullptr) return mosa::VE_OK;
  VError code = PushLanguageError(error);
  error->Release();
  if (block == nullptr)
    HandleLanguageErrors(nullptr);
  else if (handleNow)
    HandleLanguageErrors(GetLanguageErrorHost().GetCurrentLanguageContext());
  return code;
}

VError ThrowErrorFromSTRList(ILanguageCalcBlock* block, int16_t code, int16_t list, int16_t item,
                             const VString* parameter, const VString* secondAction) {
  return RaiseGeneric(block, code, Item(list, item), parameter != nullptr ? *parameter : VString(),
                      secondAction != nullptr ? *secondAction : VString());
}

VError ThrowErrorFromList(ILanguageCalcBlock* block, int16_t item, int16_t code) {
  return ThrowErrorFromSTRList(block, code, 91, item, nullptr, nullptr);
}

VError ThrowErrorFromListAndSetError(ILanguageCalcBlock* block, int16_t item, int16_t code) {
  SetLastError(code);
  return ThrowErrorFromList(block, item, code);
}

VError ThrowErrorFromListWithText(ILanguageCalcBlock* block, int16_t code, int16_t list, int16_t item,
                                  const VString& parameter) {
  return ThrowErrorFromSTRList(block, code, list, item, &parameter, nullptr);
}

VError ThrowErrorFromListWithTextAndSetError(ILanguageCalcBlock* block, int16_t item, int16_t code,
                                             const VString& parameter) {
  SetLastError(code);
  return ThrowErrorFromListWithText(block, code, 91, item, parameter);
}

VError ThrowErrorFromList93(ILanguageCalcBlock* block, int16_t item, int16_t code) {
  return ThrowErrorFromSTRList(block, code, 93, item, nullptr, nullptr);
}

VError ThrowErrorFromList93WithText(ILanguageCalcBlock* block, int16_t item, int16_t code, const VString& parameter) {
  return ThrowErrorFromSTRList(block, code, 93, item, &parameter, nullptr);
}

VError ThrowErrorWithMessage(ILanguageCalcBlock* block, int16_t code, const VString& action) {
  return RaiseGeneric(block, code, action, VString(), VString());
}

VError ThrowGenericError(ILanguageCalcBlock* block, int16_t code) {
  return RaiseGeneric(block, code, VString(), VString(), VString());
}

VError ThrowErrorWithBag(ILanguageCalcBlock* block, int16_t code, const mosa::VValueBag& bag) {
  auto* error = new VErrorZk_generic(code, VString(), VString(), VString());
  mosa::VValueBag attributes;
  for (int32_t i = 1; i <= bag.GetAttributesCount(); ++i) {
    VString name;
    const mosa::VValueSingle* value = bag.GetNthAttribute(i, &name);
    if (value != nullptr) attributes.SetAttribute(name, *value);
  }
  error->SetBag(&attributes);
  return ThrowLanguageError(block, error, false);
}

VError ThrowErrorWithFile(ILanguageCalcBlock* block, int16_t item, int16_t code, const VString& path) {
  return RaiseWithParameter(block, item, code, 1, path, true);
}

VError ThrowErrorWithFolder(ILanguageCalcBlock* block, int16_t item, int16_t code, const VString& path) {
  return RaiseWithParameter(block, item, code, 1, path, true);
}

VError ThrowErrorWithText(ILanguageCalcBlock* block, int16_t item, int16_t code, const VString& text) {
  return RaiseWithParameter(block, item, code, 1, text, true);
}

VError ThrowErrorWithNumber(ILanguageCalcBlock* block, int16_t item, int16_t code, int32_t number) {
  VString text;
  text.AppendLong(number);
  return RaiseWithParameter(block, item, code, 6, text, false);
}

VError ThrowRecordError(ILanguageCalcBlock* block, int16_t item, int16_t code, int16_t table, int32_t record) {
  VString name;
  GetLanguageErrorHost().GetTableName(table, name);
  VString parameter = Item(92, 7);
  parameter.AppendString(name);
  if (record >= 0) parameter.AppendString(Item(92, 8)).AppendLong(record);
  SetLastError(code);
  return RaiseGeneric(block, code, Item(91, item), parameter, VString());
}

VError ThrowOSError(ILanguageCalcBlock* block, int16_t item, int32_t frameworkCode, mosa::OsType component,
                    const VString& path) {
  int32_t os = VErrorToOSErr(frameworkCode, component);
  if (os == 0) return mosa::VE_OK;
  return RaiseWithParameter(block, item, int16_t(os), 1, path, true);
}

VError ThrowOSErrorWithFile(ILanguageCalcBlock* block, int16_t item, int32_t frameworkCode, mosa::OsType component,
                            const mosa::VFile* file) {
  VString path;
  if (file != nullptr) path.FromUTF8(file->GetPath().GetPosixPath());
  return ThrowOSError(block, item, frameworkCode, component, path);
}

VError ThrowOSErrorWithFolder(ILanguageCalcBlock* block, int16_t item, int32_t frameworkCode, mosa::OsType component,
                              const mosa::VFolder* folder) {
  VString path;
  if (folder != nullptr) path.FromUTF8(folder->GetPath().GetPosixPath());
  return ThrowOSError(block, item, frameworkCode, component, path);
}

VError ThrowSyntaxError(ILanguageCalcBlock* block, int16_t code, int16_t table) {
  std::string marked;
  int32_t position = -1;
  int32_t length = 0;
  bool hasCode = block != nullptr && block->GetMarkedCodeText(marked, position, length);
  return ThrowLanguageError(block, new VSyntaxErrorZk(code, table, {}, hasCode ? &marked : nullptr, position, length),
                            false);
}

VError ThrowSQLError(ILanguageCalcBlock* block, int32_t code, mosa::OsType component, const VString& description,
                     const VString* formula, int32_t start, int32_t end, bool handleNow) {
  return ThrowLanguageError(
      block, new VErrorZk_SQL(mosa::MakeVError(component, code), description, VString(), formula, start, end),
      handleNow);
}

VError ThrowODBCError(ILanguageCalcBlock* block, int32_t nativeCode, const VString& message, int32_t code,
                      mosa::OsType component, const VString& action) {
  return ThrowLanguageError(block, new VErrorZk_odbc(mosa::MakeVError(component, code), nativeCode, message, action),
                            false);
}

VError ThrowErrorWithPStrings(ILanguageCalcBlock* block, int16_t code, const uint8_t* action, const uint8_t* parameter,
                              const uint8_t* secondAction) {
  auto text = [](const uint8_t* p) { return p != nullptr ? oldmosa::PStringToVString(p) : VString(); };
  return RaiseGeneric(block, code, text(action), text(parameter), text(secondAction));
}

VError ThrowErrorWithPString(ILanguageCalcBlock* block, int16_t code, const uint8_t* action) {
  return ThrowErrorWithPStrings(block, code, action, nullptr, nullptr);
}

VError ThrowErrorWithBytes(ILanguageCalcBlock* block, int16_t item, int16_t code, const uint8_t* bytes, int32_t count,
                           Handle text) {
  constexpr size_t kMaxBytes = 255;
  VString action = Item(94, item);
  std::string mac = oldmosa::VStringToMacBytes(action, int32_t(kMaxBytes));
  mac += " : ";
  if (bytes != nullptr && count > 0) mac.append(reinterpret_cast<const char*>(bytes), size_t(count));
  if (mac.size() > kMaxBytes) mac.resize(kMaxBytes);
  if (text != nullptr) {
    SetHandleSize(text, Size(mac.size()));
    if (MemError() == noErr && !mac.empty()) std::memcpy(*text, mac.data(), mac.size());
  }
  VString parameter = oldmosa::MacBytesToVString(reinterpret_cast<const uint8_t*>(mac.data()), int32_t(mac.size()));
  return RaiseGeneric(block, code, action, parameter, VString());
}

void GetPluginErrorText(const PluginErrorInfo& plugin, VString& out) {
  out.Clear();
  if (plugin.loaded) return;
  std::string key = "ERR_PLUG_" + std::to_string(plugin.loadStatus);
  out = oldmosa::LocalizeXliffKeyCString(key.c_str());
}

VError ThrowPluginError(ILanguageCalcBlock* block, int16_t item, int16_t code, const PluginErrorInfo& plugin) {
  VString action;
  GetPluginErrorText(plugin, action);
  VString parameter = plugin.firstText;
  if (!plugin.secondText.IsEmpty()) parameter.AppendString(VString(" (")).AppendString(plugin.secondText).AppendString(VString(")"));
  return RaiseGeneric(block, code, action, parameter, Item(91, item));
}

VError ThrowErrorWithCString(ILanguageCalcBlock* block, int16_t code, const char* action) {
  VString text;
  if (action != nullptr) text.FromUTF8(action);
  return RaiseGeneric(block, code, text, VString(), VString());
}

VError ThrowXSLError(ILanguageCalcBlock* block, const VString* message, int16_t messageItem, int32_t line,
                     int32_t column) {
  VString text = message != nullptr ? *message : Item(1095, messageItem);
  if (line > 0) {
    std::string where = "Line : " + std::to_string(line) + ", Column : " + std::to_string(column);
    VString action(where.c_str());
    return RaiseGeneric(block, 9980, action, Cut(text, 255), action);
  }
  return RaiseGeneric(block, 9980, VString("XSL Error"), text, VString());
}
