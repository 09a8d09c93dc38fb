// Dialog variables, arrays and objects by name over a dialog context.
#include "language/runtime/dialogs/DialogVariables.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/base/system/LibraryHelpers.h"
#include "core/base/text-conversion/PStringText.h"
#include "language/runtime/DataSources.h"
#include "language/runtime/LanguageContexts.h"
#include "language/values/ArrayElements.h"
#include "language/values/ArrayValues.h"
#include "language/values/ValueStorage.h"
#include "language/values/ValueText.h"
#include "language/values/VariableTables.h"
#include "platform/bytes/BoundedReader.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/resources/ResourceManager.h"

using namespace oldmosa;

namespace {

constexpr uint8_t kProcessScope = 1;

bool NoStringList(oldmosa::VZkDatabase*, int16_t, int32_t, mosa::VString&) { return false; }
DialogStringListReader gStringListReader = NoStringList;

struct Name {
  uint8_t bytes[256] = {};
  explicit Name(const char* name) {
    if (name != nullptr) CStringToPString(bytes, name);
  }
};

VDBLanguageContext* LanguageOf(DialogContext* context) {
  return context != nullptr ? context->languageContext : nullptr;
}

// A copy of the variable's value (undefined when missing).
bool LoadValue(DialogContext* context, const char* name, ValueCell& out) {
  out = ValueCell();
  VDBLanguageContext* language = LanguageOf(context);
  if (language == nullptr || name == nullptr) return false;
  Name n(name);
  ValueCell view;
  if (!language->LookupVariable(kProcessScope, n.bytes, 0, &view, nullptr, nullptr, nullptr)) return false;
  if (!DuplicateValueCell(view, out)) {
    out = ValueCell();
    return false;
  }
  return true;
}

// Stores the cell (its storage taken over).
int16_t StoreValue(DialogContext* context, const char* name, ValueCell& cell) {
  VDBLanguageContext* language = LanguageOf(context);
  if (language == nullptr || name == nullptr) {
    ClearValueCell(cell);
    return -1;
  }
  Name n(name);
  int16_t status = language->StoreVariable(kProcessScope, n.bytes, 0, &cell, kStoreForceChange | kStoreHandOver,
                                           nullptr, nullptr);
  if (status != 0) ClearValueCell(cell);
  return status;
}

// A data source over the variable for one call.
struct Source {
  VDataSource_variable* source = nullptr;
  Source(DialogContext* context, const char* name, uint32_t options) {
    VDBLanguageContext* language = LanguageOf(context);
    if (language == nullptr || name == nullptr) return;
    Name n(name);
    source = new VDataSource_variable(language, kProcessScope, n.bytes, options);
  }
  ~Source() {
    if (source != nullptr) source->Release();
  }
  bool IsArray() {
    int16_t width = 0;
    return source != nullptr && IsArrayValueKind(source->GetKind(&width));
  }
};

void MarkChanged(DialogContext* context) {
  if (context != nullptr && context->dialog != nullptr) context->dialog->MarkVariablesChanged();
}

void NewArray(DialogContext* context, const char* name, uint8_t kind, int32_t width) {
  ValueCell cell;
  if (NewArrayValue(cell, kind, width, 0) != 0) return;
  StoreValue(context, name, cell);
}

// The element writers: element n of the array when within 0..count, else appended.
template <typename Write, typename Append>
void SetElement(DialogContext* context, const char* name, int32_t n, Write write, Append append) {
  ValueCell array;
  if (!LoadValue(context, name, array) || !IsArrayValueKind(array.Kind())) {
    ClearValueCell(array);
    return;
  }
  const int32_t count = GetArrayValueCount(array);
  if (n >= 0 && n <= count)
    write(array, n);
  else
    append(array);
  StoreValue(context, name, array);
  MarkChanged(context);
}

}  // namespace

// ---- Scalar variables

bool GetDialogVariable(DialogContext* context, const char* name, ValueCell& out) {
  return LoadValue(context, name, out);
}

bool IsDialogVariableEnabled(DialogContext* context, const char* name) {
  VDBLanguageContext* language = LanguageOf(context);
  if (language == nullptr || name == nullptr) return false;
  Name n(name);
  bool disabled = false;
  if (!language->LookupVariable(kProcessScope, n.bytes, 0, nullptr, nullptr, &disabled, nullptr)) return false;
  return !disabled;
}

void SetDialogVariableEnabled(DialogContext* context, const char* name, bool enable) {
  VDBLanguageContext* language = LanguageOf(context);
  if (language == nullptr || name == nullptr) return;
  Name n(name);
  bool disabled = false;
  if (language->LookupVariable(kProcessScope, n.bytes, 0, nullptr, nullptr, &disabled, nullptr) && disabled != enable)
    return;
  const bool flag = !enable;
  language->StoreVariable(kProcessScope, n.bytes, 0, nullptr, 0, &flag, nullptr);
}

int16_t StoreDialogVariable(DialogContext* context, const char* name, ValueCell& cell, bool convert) {
  VDBLanguageContext* language = LanguageOf(context);
  if (language == nullptr || name == nullptr) return -1;
  Name n(name);
  if (convert) return language->StoreVariable(kProcessScope, n.bytes, 0, &cell, 7, nullptr, nullptr);
  return language->AssignVariable(kProcessScope, n.bytes, 0, &cell);
}

void SetDialogLongVariable(DialogContext* context, const char* name, int32_t value) {
  Source s(context, name, kSourceCountChange | kSourceConvert);
  if (s.source == nullptr) return;
  if (s.IsArray()) {
    ValueCell array;
    if (LoadValue(context, name, array)) {
      SetArrayCurrentElement(array, int16_t(value));
      StoreValue(context, name, array);
    }
  } else {
    s.source->SetLong(value);
  }
  MarkChanged(context);
}

int32_t GetDialogLongVariable(DialogContext* context, const char* name) {
  Source s(context, name, kSourceConvert);
  if (s.source == nullptr) return 0;
  int32_t value = 0;
  if (s.source->GetLong(value) == kSourceWrongKind) {
    ValueCell array;
    if (LoadValue(context, name, array)) {
      value = IsArrayValueKind(array.Kind()) ? GetArrayCurrentElement(array) : 0;
      ClearValueCell(array);
    }
  }
  return value;
}

void GetDialogTextVariable(DialogContext* context, const char* name, mosa::VString& out) {
  out.Clear();
  Source s(context, name, kSourceConvert);
  if (s.source == nullptr) return;
  if (s.source->GetString(out) == kSourceWrongKind) {
    out.Clear();
    ValueCell array;
    if (LoadValue(context, name, array)) {
      if (IsArrayValueKind(array.Kind())) GetDialogTextArrayElement(context, name, GetArrayCurrentElement(array), out);
      ClearValueCell(array);
    }
  }
}

void GetDialogStringVariable(DialogContext* context, const char* name, uint8_t* pstringOut) {
  if (pstringOut == nullptr) return;
  mosa::VString text;
  GetDialogTextVariable(context, name, text);
  VStringToPString(text, pstringOut, 255);
}

void SetDialogStringVariable(DialogContext* context, const char* name, const uint8_t* pstring) {
  if (pstring == nullptr) return;
  ValueCell cell;
  InitValueCell(kValueString, 255, cell);
  SetTextFromPascalString(pstring, cell);
  if (StoreValue(context, name, cell) == 0) MarkChanged(context);
}

void SetDialogTextVariable(DialogContext* context, const char* name, const mosa::VString& text) {
  Source s(context, name, kSourceCountChange | kSourceConvert);
  if (s.source == nullptr) return;
  if (s.source->SetString(text) != kSourceOK) {
    ValueCell cell;
    if (SetUnicodeTextValue(text, cell) == 0) StoreValue(context, name, cell);
  }
  MarkChanged(context);
}

bool GetDialogRealVariable(DialogContext* context, const char* name, double* out) {
  double value = 0;
  Source s(context, name, kSourceConvert);
  bool ok = s.source != nullptr && s.source->GetReal(value) == kSourceOK;
  if (out != nullptr) *out = ok ? value : 0;
  return ok;
}

void SetDialogRealVariable(DialogContext* context, const char* name, double value) {
  Source s(context, name, kSourceCountChange | kSourceConvert);
  if (s.source == nullptr) return;
  s.source->SetReal(value);
  MarkChanged(context);
}

bool GetDialogBooleanVariable(DialogContext* context, const char* name) {
  bool value = false;
  Source s(context, name, kSourceConvert);
  if (s.source != nullptr && s.source->GetBoolean(value) != kSourceOK) value = false;
  return value;
}

void SetDialogBooleanVariable(DialogContext* context, const char* name, bool value) {
  Source s(context, name, kSourceConvert);
  if (s.source == nullptr) return;
  s.source->SetBoolean(value);
  MarkChanged(context);
}

int32_t GetDialogTimeVariable(DialogContext* context, const char* name) {
  int32_t value = 0;
  Source s(context, name, kSourceConvert);
  if (s.source == nullptr || s.source->GetTime(value) != kSourceOK) return 0;
  return value;
}

void SetDialogTimeVariable(DialogContext* context, const char* name, int32_t seconds) {
  Source s(context, name, kSourceConvert);
  if (s.source == nullptr) return;
  s.source->SetTime(seconds);
  MarkChanged(context);
}

// ---- Making arrays

void NewDialogRealArray(DialogContext* context, const char* name) { NewArray(context, name, kValueRealArray, 0); }
void NewDialogLongArray(DialogContext* context, const char* name) { NewArray(context, name, kValueLongArray, 0); }
void NewDialogTextArray(DialogContext* context, const char* name) { NewArray(context, name, kValueTextArray, 0); }
void NewDialogStringArray(DialogContext* context, const char* name, int32_t width) {
  NewArray(context, name, kValueStringArray, width);
}
void NewDialogBooleanArray(DialogContext* context, const char* name) {
  NewArray(context, name, kValueBooleanArray, 0);
}
void NewDialogUnicodeTextArray(DialogContext* context, const char* name) {
  NewArray(context, name, kValueUnicodeArray, 0);
}

// ---- Array elements

void SetDialogTextArrayElement(DialogContext* context, const char* name, int32_t n, const mosa::VString& text) {
  SetElement(
      context, name, n,
      [&](ValueCell& array, int32_t k) {
        ValueCell value;
        if (SetUnicodeTextValue(text, value) != 0) return;
        SetArrayElementValue(array, k, -1, value, kValueWriteMove | kValueWriteConvert);
      },
      [&](ValueCell& array) { AppendVStringToArrayValue(array, text); });
}

void SetDialogStringArrayElement(DialogContext* context, const char* name, int32_t n, const uint8_t* pstring) {
  if (pstring == nullptr) return;
  SetDialogTextArrayElement(context, name, n, PStringToVString(pstring));
}

void SetDialogLongArrayElement(DialogContext* context, const char* name, int32_t n, int32_t value) {
  SetElement(
      context, name, n,
      [&](ValueCell& array, int32_t k) {
        ValueCell cell;
        InitValueCell(kValueLong, 0, cell);
        cell.longint.value = value;
        SetArrayElementValue(array, k, -1, cell, kValueWriteMove | kValueWriteConvert | kValueWriteNumbers);
      },
      [&](ValueCell& array) { AppendInt32ToArrayValue(array, value); });
}

void SetDialogRealArrayElement(DialogContext* context, const char* name, int32_t n, double value) {
  SetElement(
      context, name, n,
      [&](ValueCell& array, int32_t k) {
        ValueCell cell;
        InitValueCell(kValueReal, 0, cell);
        cell.real.value = value;
        SetArrayElementValue(array, k, -1, cell, kValueWriteMove | kValueWriteConvert | kValueWriteNumbers);
      },
      [&](ValueCell& array) { AppendRealToArrayValue(array, value); });
}

void SetDialogBooleanArrayElement(DialogContext* context, const char* name, int32_t n, bool on) {
  ValueCell array;
  if (!LoadValue(context, name, array) || array.Kind() != kValueBooleanArray) {
    ClearValueCell(array);
    return;
  }
  const int32_t count = GetArrayValueCount(array);
  if (n < 0 || n > count)
    AppendBooleanToArrayValue(array, on);
  else
    SetBooleanBit(array.array.block, n, on);
  StoreValue(context, name, array);
  MarkChanged(context);
}

void GetDialogTextArrayElement(DialogContext* context, const char* name, int32_t n, mosa::VString& out) {
  out.Clear();
  ValueCell array;
  if (!LoadValue(context, name, array)) return;
  if (IsArrayValueKind(array.Kind()) && n >= 0 && n <= GetArrayValueCount(array)) {
    ValueCell element;
    bool owned = false;
    if (GetArrayElementValue(array, n, -1, element, &owned, false) == 0) {
      ValueCell text;
      if (ConvertValueCellToKind(element, text, kValueUnicode, 0, false)) {
        out = mosa::VString(text.uni.value);
        ClearValueCell(text);
      }
      if (owned) ClearValueCell(element);
    }
  }
  ClearValueCell(array);
}

void DeleteDialogArrayElements(DialogContext* context, const char* name, int32_t position, int32_t count) {
  ValueCell array;
  if (!LoadValue(context, name, array) || !IsArrayValueKind(array.Kind())) {
    ClearValueCell(array);
    return;
  }
  DeleteArrayElements(array, position, count);
  StoreValue(context, name, array);
  MarkChanged(context);
}

int32_t GetDialogArraySelection(DialogContext* context, const char* name) {
  ValueCell array;
  int32_t selected = 0;
  if (LoadValue(context, name, array) && IsArrayValueKind(array.Kind())) selected = GetArrayCurrentElement(array);
  ClearValueCell(array);
  return selected;
}

int32_t CountDialogArrayElements(DialogContext* context, const char* name) {
  ValueCell array;
  int32_t count = 0;
  if (LoadValue(context, name, array) && IsArrayValueKind(array.Kind())) count = GetArrayValueCount(array);
  ClearValueCell(array);
  return count;
}

// ---- Array fillers

using namespace oldmosa;

namespace {

// Cuts the text into elements; each element holds at most 255 bytes.
std::vector<std::string> CutText(const uint8_t* bytes, int32_t size, int16_t mode) {
  std::vector<std::string> out;
  int32_t i = 0;
  auto skipControls = [&] {
    while (i < size && bytes[i] < 32) ++i;
  };
  switch (mode) {
    case 0:
      while (i < size) {
        std::string element;
        while (i < size && bytes[i] != '\r' && element.size() < 255) element.push_back(char(bytes[i++]));
        out.push_back(element);
        skipControls();
      }
      break;
    case 1:
      while (i < size) {
        std::string element;
        while (i < size && bytes[i] != '\t' && bytes[i] >= 32 && element.size() < 255)
          element.push_back(char(bytes[i++]));
        out.push_back(element);
        while (i < size && bytes[i] != '\r') ++i;
        skipControls();
      }
      break;
    case 2: {
      int32_t columns = 1;
      for (int32_t k = 0; k < size && bytes[k] != '\r'; ++k)
        if (bytes[k] == '\t') ++columns;
      out.assign(size_t(columns), std::string());
      while (i < size) {
        for (int32_t column = 0; column < columns && i < size; ++column) {
          std::string& element = out[size_t(column)];
          while (i < size && bytes[i] != '\t' && bytes[i] >= 32) {
            if (element.size() < 255) element.push_back(char(bytes[i]));
            ++i;
          }
          if (element.size() < 255) element.push_back('\t');
          if (i < size && bytes[i] == '\t') ++i;
          else break;
        }
        while (i < size && bytes[i] != '\r') ++i;
        skipControls();
      }
      break;
    }
    case 3:
      while (i < size && bytes[i] != '\r') {
        std::string element;
        while (i < size && bytes[i] != '\t' && bytes[i] >= 32) {
          if (element.size() < 255) element.push_back(char(bytes[i]));
          ++i;
        }
        out.push_back(element);
        if (i < size && bytes[i] == '\t') ++i;
        else break;
      }
      break;
    default:
      break;
  }
  return out;
}

// The variable as a new, empty text array; false when it cannot be made.
bool EmptyTextArray(DialogContext* context, const char* name, ValueCell& array) {
  return NewTextArrayValue(array, 0) == 0 && context != nullptr && name != nullptr;
}

}  // namespace

void SetDialogTextArrayFromText(DialogContext* context, const char* name, Handle text, int16_t mode) {
  ValueCell array;
  if (!EmptyTextArray(context, name, array)) {
    ClearValueCell(array);
    return;
  }
  if (text != nullptr && *text != nullptr) {
    const int32_t size = int32_t(GetHandleSize(text));
    const int8_t state = HGetState(text);
    HLock(text);
    for (const std::string& element : CutText(reinterpret_cast<const uint8_t*>(*text), size, mode))
      AppendBytesToTextArray(array, element.data(), int32_t(element.size()));
    HSetState(text, state);
  }
  StoreValue(context, name, array);
  MarkChanged(context);
}

void SetDialogStringListReader(DialogStringListReader reader) {
  gStringListReader = reader != nullptr ? reader : NoStringList;
}

void SetDialogTextArrayFromStringList(DialogContext* context, const char* name, int16_t listId) {
  ValueCell array;
  if (!EmptyTextArray(context, name, array)) {
    ClearValueCell(array);
    return;
  }
  int32_t items = 0;
  mosa::VString item;
  for (int32_t n = 1; gStringListReader(context->database, listId, n, item); ++n) {
    AppendVStringToArrayValue(array, item);
    ++items;
  }
  if (items == 0) {
    // The 'STR#' resource: a 16-bit count, then length-prefixed strings.
    Handle resource = GetResource('STR#', listId);
    if (resource != nullptr && *resource != nullptr) {
      zk::BoundedReader reader(reinterpret_cast<const uint8_t*>(*resource), size_t(GetHandleSize(resource)));
      const uint16_t count = reader.BE16();
      for (uint16_t n = 0; reader.ok() && n < count; ++n) {
        const uint8_t length = reader.U8();
        if (!reader.Has(length)) break;
        if (length == 0) break;
        const uint8_t* bytes = reader.data() + reader.offset();
        AppendBytesToTextArray(array, bytes, length);
        reader.Skip(length);
      }
    }
  }
  StoreValue(context, name, array);
  MarkChanged(context);
}

// ---- Objects by name

void* FindDialogObject(DialogContext* context, const char* name) {
  if (context == nullptr || context->formContext == nullptr || name == nullptr) return nullptr;
  return context->formContext->FindObject(mosa::VString(name), false);
}

void SetDialogObjectVisible(DialogContext* context, const char* name, bool visible) {
  if (context == nullptr || context->formContext == nullptr || name == nullptr) return;
  context->formContext->SetObjectsVisible(mosa::VString(name), true, visible);
  MarkChanged(context);
}

void SetDialogObjectsVisibleByName(DialogContext* context, const char* name, bool visible) {
  if (context == nullptr || context->formContext == nullptr || name == nullptr) return;
  context->formContext->SetObjectsVisible(mosa::VString(name), false, visible);
  MarkChanged(context);
}

void SetDialogObjectTitle(DialogContext* context, const char* name, bool byVariable, const mosa::VString& title) {
  if (context == nullptr || context->formContext == nullptr || name == nullptr) return;
  context->formContext->SetObjectsTitle(mosa::VString(name), byVariable, title);
  MarkChanged(context);
}

bool GetDialogObjectRect(DialogContext* context, const char* name, Rect& rectOut) {
  rectOut = Rect{};
  if (context == nullptr || context->formContext == nullptr || name == nullptr) return false;
  return context->formContext->GetObjectRect(mosa::VString(name), rectOut);
}
