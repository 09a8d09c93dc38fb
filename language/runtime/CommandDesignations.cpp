#include "language/runtime/CommandDesignations.h"

#include <cstring>

#include "core/base/system/Alerts.h"
#include "core/base/system/StructureServices.h"
#include "language/runtime/LanguageContexts.h"
#include "language/values/LanguageErrors.h"
#include "language/values/PointerRecord.h"
#include "language/values/text/FormulaChecks.h"
#include "platform/mac/memory/MacMemory.h"

using oldmosa::VDBZkTableProxy;

namespace {

PointerFieldResolver gPointerFieldResolver = &ResolvePointerRecordField;
IFormDesignationServices gDefaultFormServices;
IFormDesignationServices* gFormServices = &gDefaultFormServices;
ResourceFileChecker gResourceFileChecker = nullptr;

int16_t CallerTable(const CommandCallBlock& call) { return call.block != nullptr ? call.block->fTableNumber : int16_t(0); }

oldmosa::VZkDatabase* CallerDatabase(const CommandCallBlock& call) {
  return call.block != nullptr ? call.block->GetDatabase() : nullptr;
}

VDBZkTableProxy* ProxyOfTable(const CommandCallBlock& call, int16_t table) {
  if (oldmosa::VZkDatabase* database = CallerDatabase(call)) return oldmosa::GetTableProxyOf(database, table);
  return oldmosa::GetTableProxy(table);
}

bool IsTableReferenceParameter(const CommandCallBlock& call, int32_t n) {
  TokenItem item;
  return GetReferenceItem(call, n, item) && item.Type() == kTokenField && item.Field() == 0;
}

}  // namespace

bool GetReferenceItem(const CommandCallBlock& call, int32_t n, TokenItem& out) {
  const ValueCell* cell = call.Parameter(n);
  if (cell == nullptr || GetAccessMark(*cell) != kParameterReference) return false;
  static_assert(sizeof out.bytes <= sizeof cell->raw, "a reference item fits its cell");
  std::memcpy(out.bytes, cell->raw, sizeof out.bytes);
  return true;
}

bool IsOperatorSymbolParameter(const CommandCallBlock& call, int32_t n, uint8_t code) {
  TokenItem item;
  return GetReferenceItem(call, n, item) && item.Type() == kTokenOperator && item.OperatorCode() == code;
}

// ---- Tables and fields

bool ReadFieldReference(const CommandCallBlock& call, int32_t n, VDBZkTableProxy*& proxy, int16_t& field) {
  proxy = nullptr;
  field = 0;
  TokenItem item;
  if (!GetReferenceItem(call, n, item) || item.Type() != kTokenField) return false;
  int16_t table = item.Table();
  if (table == 0) table = CallerTable(call);
  if (table <= 0) return false;
  proxy = ProxyOfTable(call, table);
  if (proxy == nullptr) return false;
  field = item.Field();
  const int32_t levels = item.LevelCount();
  if (levels < 0 || levels > kTokenMaxLevels) return false;
  for (int32_t i = 0; i < levels; ++i) {
    if (!proxy->IsSubtableField(field)) return false;
    VDBZkTableProxy* sub = proxy->GetSubtableProxy(field);
    if (sub == nullptr) return false;
    proxy = sub;
    field = item.Level(i);
  }
  return true;
}

bool GetFieldOrTableParameter(const CommandCallBlock& call, int32_t n, VDBZkTableProxy*& proxy, int16_t& field,
                              bool required) {
  if (ReadFieldReference(call, n, proxy, field)) return true;
  if (required) call.RaiseError(kErrTableRequired);
  return false;
}

bool GetFieldParameter(const CommandCallBlock& call, int32_t n, VDBZkTableProxy*& proxy, int16_t& field,
                       bool required) {
  if (ReadFieldReference(call, n, proxy, field) && field != 0) return true;
  if (required) call.RaiseError(kErrFieldRequired);
  return false;
}

bool GetTableOrSubtableParameter(const CommandCallBlock& call, int32_t n, VDBZkTableProxy*& proxy, bool required) {
  int16_t field = 0;
  VDBZkTableProxy* reached = nullptr;
  if (!ReadFieldReference(call, n, reached, field)) {
    proxy = nullptr;
    if (required) call.RaiseError(reached != nullptr ? kErrSubtableFieldRequired : kErrTableRequired);
    return false;
  }
  if (field == 0) {
    proxy = reached;
    return true;
  }
  proxy = reached->IsSubtableField(field) ? reached->GetSubtableProxy(field) : nullptr;
  if (proxy != nullptr) return true;
  if (required) call.RaiseError(kErrSubtableFieldRequired);
  return false;
}

VDBZkTableProxy* GetSubtableFieldParameter(const CommandCallBlock& call, int32_t n) {
  VDBZkTableProxy* proxy = nullptr;
  int16_t field = 0;
  if (ReadFieldReference(call, n, proxy, field) && field != 0 && proxy->IsSubtableField(field)) {
    if (VDBZkTableProxy* sub = proxy->GetSubtableProxy(field)) return sub;
  }
  call.RaiseError(kErrSubtableFieldRequired);
  return nullptr;
}

bool GetTableNumberParameter(const CommandCallBlock& call, int32_t n, int16_t& table, bool required) {
  table = 0;
  TokenItem item;
  if (GetReferenceItem(call, n, item) && item.Type() == kTokenField) {
    table = item.Table() != 0 ? item.Table() : CallerTable(call);
  }
  if (table > 0) return true;
  table = 0;
  if (required) call.RaiseError(kErrTableNumberRequired);
  return false;
}

int32_t GetOptionalTableNumberParameter(const CommandCallBlock& call, int32_t n, int16_t& table, bool required) {
  int32_t next = n;
  table = 0;
  TokenItem item;
  if (IsTableReferenceParameter(call, n) && GetReferenceItem(call, n, item)) {
    table = item.Table();
    next = n + 1;
  }
  if (table != 0 && !oldmosa::IsValidTableNumber(table)) table = 0;
  if (table == 0) {
    if (VDBLanguageContext* context = call.GetLanguageContext()) table = context->GetDefaultTable();
    if (table != 0 && !oldmosa::IsValidTableNumber(table)) table = 0;
  }
  if (table == 0 && required) call.RaiseError(kErrTableRequired);
  return next;
}

bool ResolvePointerRecordField(const PointerRecord& pointer, VDBZkTableProxy*& proxy, int16_t& field) {
  proxy = nullptr;
  field = 0;
  const int32_t steps = pointer.PathLength();
  if (pointer.PointerKind() != 0 || pointer.Table() <= 0 || steps < 0 || steps > kPointerPathSteps) return false;
  int16_t path[kPointerPathSteps] = {};
  for (int32_t i = 0; i < steps; ++i) path[i] = pointer.PathStep(i);
  return ResolveFieldReference(pointer.Table(), pointer.Field(), path, steps, &proxy, &field);
}

void SetPointerFieldResolver(PointerFieldResolver resolver) {
  gPointerFieldResolver = resolver != nullptr ? resolver : &ResolvePointerRecordField;
}

int32_t GetTableByNumberOrPointer(const CommandCallBlock& call, int32_t n, VDBZkTableProxy*& proxy) {
  proxy = nullptr;
  if (call.IsNumericParameter(n)) {
    proxy = ProxyOfTable(call, call.GetWordParameter(n));
  } else {
    PointerRecord pointer{};
    call.GetPointerParameter(n, pointer);
    int16_t field = 0;
    if (gPointerFieldResolver == nullptr || !gPointerFieldResolver(pointer, proxy, field)) proxy = nullptr;
  }
  return n + 1;
}

int32_t GetFieldByNumbersOrPointer(const CommandCallBlock& call, int32_t n, VDBZkTableProxy*& proxy,
                                   int16_t& field) {
  proxy = nullptr;
  field = 0;
  if (call.IsNumericParameter(n)) {
    proxy = ProxyOfTable(call, call.GetWordParameter(n));
    field = call.GetWordParameter(n + 1);
    return n + 2;
  }
  PointerRecord pointer{};
  call.GetPointerParameter(n, pointer);
  if (gPointerFieldResolver == nullptr || !gPointerFieldResolver(pointer, proxy, field)) {
    proxy = nullptr;
    field = 0;
  }
  return n + 1;
}

// ---- Forms

void SetFormDesignationServices(IFormDesignationServices* services) {
  gFormServices = services != nullptr ? services : &gDefaultFormServices;
}

namespace {

// Designates the form unless the user may not use it (the access alert then sets the error).
void DesignateForm(FormDesignation& out, oldmosa::VZkDatabase* database, VDBZkTableProxy* table, int32_t form,
                   const mosa::VString& secondName) {
  if (!gFormServices->IsFormAccessible(database, table, form)) {
    oldmosa::AlertAccessDenied();
    return;
  }
  out.database = database;
  out.table = table;
  out.form = form;
  out.secondName = secondName;
}

}  // namespace

int32_t GetFormParameter(const CommandCallBlock& call, int32_t n, bool required, bool withSecondName,
                         FormDesignation& out) {
  int16_t tableNumber = 0;
  const int32_t nameIndex = GetOptionalTableNumberParameter(call, n, tableNumber, required);
  const bool tableGiven = nameIndex > n;
  out = FormDesignation();
  if (tableNumber == 0 && required) return nameIndex;
  mosa::VString name;
  if (!call.GetTextParameter(nameIndex, name)) return nameIndex;
  VDBZkTableProxy* table = tableNumber != 0 ? ProxyOfTable(call, tableNumber) : nullptr;
  oldmosa::VZkDatabase* database = table != nullptr ? table->GetDatabase() : CallerDatabase(call);
  if (database == nullptr) database = CallerDatabase(call);
  int32_t form = gFormServices->GetFormIDByName(database, table, name);
  int32_t next = nameIndex + 1;
  if (form == 0 && table != nullptr && !tableGiven && !required) {
    database = CallerDatabase(call);
    table = nullptr;
    form = gFormServices->GetFormIDByName(database, nullptr, name);
  }
  if (form == 0) {
    call.RaiseError(kErrNoSuchForm);
    return next;
  }
  mosa::VString secondName;
  if (withSecondName && call.IsTextParameter(next) && call.GetOptionalTextParameter(next, secondName)) ++next;
  DesignateForm(out, database, table, form, secondName);
  return next;
}

bool GetProjectFormParameter(const CommandCallBlock& call, int32_t n, FormDesignation& out) {
  out = FormDesignation();
  mosa::VString name;
  if (!call.GetTextParameter(n, name)) return false;
  oldmosa::VZkDatabase* database = CallerDatabase(call);
  if (database == nullptr) return false;
  const int32_t form = gFormServices->GetFormIDByName(database, nullptr, name);
  if (form == 0) {
    call.RaiseError(kErrNoSuchForm);
    return false;
  }
  DesignateForm(out, database, nullptr, form, mosa::VString());
  return out.IsDefined();
}

// ---- Sort orders

bool GetSortParameters(const CommandCallBlock& call, int32_t first, ISortLineSink& lines, bool* star) {
  if (star != nullptr) *star = false;
  int32_t i = first;
  while (i <= call.count) {
    VDBZkTableProxy* proxy = nullptr;
    int16_t field = 0;
    if (!GetFieldParameter(call, i, proxy, field, false)) {
      if (star != nullptr && i == call.count && IsOperatorSymbolParameter(call, i, kSymbolStar)) {
        *star = true;
        return true;
      }
      call.RaiseError(kErrBadSortParameter);
      return false;
    }
    ++i;
    bool ascending = true;
    if (IsOperatorSymbolParameter(call, i, kSymbolLess)) {
      ascending = false;
      ++i;
    } else if (IsOperatorSymbolParameter(call, i, kSymbolGreater)) {
      ++i;
    }
    if (lines.CountLines() >= kMaxSortParameterLines) {
      call.RaiseError(kErrTooManySortLines);
      return false;
    }
    if (!lines.AddFieldLine(proxy, field, ascending)) {
      call.RaiseError(kErrSortLineRefused);
      return false;
    }
  }
  return true;
}

// ---- Resource files

void SetResourceFileChecker(ResourceFileChecker checker) { gResourceFileChecker = checker; }

bool GetResourceFileParameter(const CommandCallBlock& call, int32_t n, int32_t& reference) {
  if (n > call.count) {
    reference = -1;
    return true;
  }
  const int32_t value = call.GetTimeParameter(n);
  const bool inRange = value >= -32768 && value <= 32767;
  const bool known = inRange && (value == -1 || value == 0 ||
                                 (gResourceFileChecker != nullptr &&
                                  gResourceFileChecker(CallerDatabase(call), int16_t(value))));
  if (!known) {
    ThrowErrorFromList(call.block, 110, -38);
    reference = -1;
    return false;
  }
  reference = value;
  return true;
}

// ---- Formulas

void SetFormulaParameterEntries(ValueCell** entries, TokenizedCode code, int16_t position) {
  entries[0] = reinterpret_cast<ValueCell*>(code);
  entries[1] = reinterpret_cast<ValueCell*>(static_cast<intptr_t>(position));
  entries[2] = nullptr;
}

void SetCompiledFormulaParameterEntries(ValueCell** entries, void* formula, void* environment) {
  entries[0] = static_cast<ValueCell*>(formula);
  entries[1] = reinterpret_cast<ValueCell*>(static_cast<intptr_t>(-1));
  entries[2] = static_cast<ValueCell*>(environment);
}

bool IsCompiledFormulaHandle(TokenizedCode code) {
  if (code == nullptr || *code == nullptr || GetHandleSize(code) < kCompiledFormulaHandleSize) return false;
  int16_t used = 0;
  std::memcpy(&used, *code + 2, sizeof used);
  return used == -1;
}

void* GetCompiledFormula(TokenizedCode code) {
  void* p = nullptr;
  if (IsCompiledFormulaHandle(code)) std::memcpy(&p, *code + kCompiledFormulaFormulaOffset, sizeof p);
  return p;
}

void* GetCompiledFormulaEnvironment(TokenizedCode code) {
  void* p = nullptr;
  if (IsCompiledFormulaHandle(code)) std::memcpy(&p, *code + kCompiledFormulaEnvironmentOffset, sizeof p);
  return p;
}

TokenizedCode ExtractParameterTokens(TokenizedCode code, int16_t& position, int32_t* count) {
  if (count != nullptr) *count = 0;
  if (code == nullptr) return nullptr;
  TokenizedCode out = NewTokenizedCode();
  if (out == nullptr) return nullptr;
  int32_t depth = 0;
  int32_t copied = 0;
  bool failed = false;
  const int32_t limit = TokenizedCodeReadable(code) + 1;  // every read moves forward or ends
  for (int32_t guard = 0; guard < limit && !failed; ++guard) {
    const int16_t before = position;
    TokenItem item;
    ReadTokenItem(code, item, position);
    bool stop = false;
    switch (item.Type()) {
      case kTokenOpenParen:
      case kTokenOpenBrace:
      case kTokenOpenBracket:
        ++depth;
        break;
      case kTokenCloseParen:
      case kTokenCloseBrace:
      case kTokenCloseBracket:
        if (depth > 0) {
          --depth;
        } else {
          stop = true;
          if (item.Type() == kTokenCloseParen) position = before;
        }
        break;
      case kTokenSeparator:
        stop = depth == 0;
        break;
      case kTokenEnd:
        stop = true;
        break;
      default:
        break;
    }
    if (stop) break;
    if (AppendTokenItem(out, item) != noErr) failed = true;
    else ++copied;
  }
  if (copied == 0 || failed) {
    DisposeHandle(out);
    return nullptr;
  }
  if (count != nullptr) *count = copied;
  return out;
}

TokenizedCode GetFormulaParameter(const CommandCallBlock& call, int32_t n, bool* compiled) {
  if (n < 1 || n > call.count || call.parameters == nullptr) return nullptr;
  ValueCell* first = call.parameters[n - 1];
  const auto second = static_cast<int16_t>(reinterpret_cast<intptr_t>(call.parameters[n]));
  if (second == -1) {
    if (first == nullptr) return nullptr;
    Handle h = NewHandleClear(kCompiledFormulaHandleSize);
    if (h == nullptr) return nullptr;
    const int16_t used = -1;
    std::memcpy(*h + 2, &used, sizeof used);
    void* formula = first;
    void* environment = call.parameters[n + 1];
    std::memcpy(*h + kCompiledFormulaFormulaOffset, &formula, sizeof formula);
    std::memcpy(*h + kCompiledFormulaEnvironmentOffset, &environment, sizeof environment);
    if (compiled != nullptr) *compiled = true;
    return h;
  }
  if (compiled != nullptr) *compiled = false;
  int16_t position = second;
  return ExtractParameterTokens(reinterpret_cast<TokenizedCode>(first), position, nullptr);
}
