// Formula checks, quiet evaluation and field designations.
#include "language/values/text/FormulaChecks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/base/system/StructureServices.h"
#include "core/base/text-conversion/LocalizedStrings.h"
#include "core/base/text-conversion/PStringText.h"
#include "language/values/PointerRecord.h"
#include "language/values/ValueCell.h"
#include "platform/mosa/core/VStream.h"

namespace {

using oldmosa::VDBZkTableProxy;

constexpr int16_t kBalanceMessages = 872;
constexpr int32_t kMaxDesignationPath = 5;

// Commands a side-effect-free formula may call, as ranges.
constexpr int16_t kAllowedCommands[][2] = {
    {7, 25},    {29, 37},   {76, 76},   {82, 83},   {90, 91},   {94, 95},   {98, 102},  {112, 114},
    {147, 147}, {152, 152}, {178, 180}, {182, 182}, {187, 188}, {191, 191}, {195, 195}, {198, 199},
    {214, 215}, {230, 230}, {243, 244}, {246, 246}, {252, 257}, {259, 259}, {273, 276}, {278, 278},
    {294, 295}, {304, 304}, {308, 308}, {314, 315}, {322, 322}, {327, 328}, {330, 330}, {335, 335},
    {338, 338}, {342, 343}, {346, 347}, {356, 356}, {360, 360}, {362, 363}, {369, 369}, {372, 372},
    {379, 380}, {388, 388}, {390, 390}, {393, 393}, {397, 398}, {400, 400}, {404, 405}, {422, 422},
    {424, 424}, {426, 426}, {428, 428}, {430, 430}, {437, 437}, {440, 441}, {445, 447}, {449, 450},
    {458, 459}, {461, 464}, {470, 470}, {476, 476}, {479, 479}, {481, 481}, {483, 486}, {488, 495},
    {538, 539}, {543, 547}, {562, 563}, {605, 605}, {608, 608}, {616, 616}, {621, 621}, {627, 627},
    {629, 629}, {633, 633},
};

bool IsAllowedCommand(int16_t command) {
  for (const auto& range : kAllowedCommands)
    if (command >= range[0] && command <= range[1]) return true;
  return false;
}

bool IsAllowedItemType(uint8_t type) {
  switch (type) {
    case 0: case 2: case 3: case 4: case 5: case 6: case 8: case 9: case 12: case 13:
    case 23: case 24: case 25: case 26: case 27: case 28: case 33: case 34: case 35: case 36:
      return true;
    default:
      return false;
  }
}

bool IsKeywordType(uint8_t type) { return (type >= 14 && type <= 21) || (type >= 29 && type <= 32); }

bool IsVariableType(uint8_t type) {
  return type == kTokenProcessVariable || type == kTokenLocalVariable || type == kTokenInterprocessVariable;
}

// A closing item: its count goes up, and the opening count is made hopeless once it is passed.
void CountClosing(int32_t& opens, int32_t& closes) {
  ++closes;
  if (closes > opens) opens = -99999;
}

// The integer of a real literal item (cut toward zero); false for any other item.
bool RealLiteralIndex(const TokenItem& item, int32_t* index) {
  if (item.Type() != kTokenLiteral) return false;
  ValueCell cell;
  if (!GetTokenLiteral(item, cell) || cell.Kind() != kValueReal) return false;
  double v = std::trunc(cell.real.value);
  if (!(v >= -2147483648.0 && v <= 2147483647.0)) return false;
  *index = int32_t(v);
  return true;
}

bool SameVariable(const TokenItem& a, const TokenItem& b) {
  if (a.Type() != b.Type()) return false;
  mosa::VString first = oldmosa::PStringToVString(a.Name()), second = oldmosa::PStringToVString(b.Name());
  return first.EqualToString(second, false);
}

class NoHost : public IQuietEvaluationHost {};
NoHost gNoHost;
IQuietEvaluationHost* gHost = &gNoHost;
IDataSourceMaker gNoMaker;
IDataSourceMaker* gMaker = &gNoMaker;

}  // namespace

bool CodeCallsCommand(TokenizedCode code, int16_t command, bool* noCommand) {
  bool calls = false, anyCommand = false;
  TokenItem item;
  int16_t position = 0;
  for (ReadTokenItem(code, item, position); item.Type() != kTokenEnd; ReadTokenItem(code, item, position)) {
    if (item.Type() != kTokenCommand) continue;
    anyCommand = true;
    if (item.Number() == command) calls = true;
  }
  if (noCommand != nullptr) *noCommand = !anyCommand;
  return calls;
}

bool IsSideEffectFreeFormula(TokenizedCode code) {
  TokenItem item;
  int16_t position = 0;
  for (ReadTokenItem(code, item, position); item.Type() != kTokenEnd; ReadTokenItem(code, item, position)) {
    if (item.Type() == kTokenCommand) {
      if (!IsAllowedCommand(item.Number())) return false;
    } else if (!IsAllowedItemType(item.Type())) {
      return false;
    }
  }
  return true;
}

bool CheckFormulaBalance(TokenizedCode code, bool assignmentForbidden, uint8_t* message) {
  int32_t parenOpens = 0, parenCloses = 0, braceOpens = 0, braceCloses = 0, bracketOpens = 0, bracketCloses = 0;
  bool assignment = false, keyword = false, comment = false, rejected = false;
  TokenItem item;
  int16_t position = 0;
  for (ReadTokenItem(code, item, position); item.Type() != kTokenEnd; ReadTokenItem(code, item, position)) {
    uint8_t type = item.Type();
    switch (type) {
      case kTokenOpenParen: ++parenOpens; break;
      case kTokenCloseParen: CountClosing(parenOpens, parenCloses); break;
      case kTokenOpenBrace: ++braceOpens; break;
      case kTokenCloseBrace: CountClosing(braceOpens, braceCloses); break;
      case kTokenOpenBracket: ++bracketOpens; break;
      case kTokenCloseBracket: CountClosing(bracketOpens, bracketCloses); break;
      case kTokenAssign: assignment = true; break;
      case kTokenComment: comment = true; break;
      case kTokenInvalidText: rejected = true; break;
      default:
        if (IsKeywordType(type)) keyword = true;
        break;
    }
  }
  int16_t entry = 0;
  if (rejected) entry = 8;
  else if (assignment && assignmentForbidden) entry = 9;
  else if (keyword) entry = 10;
  else if (parenOpens < parenCloses) entry = 3;
  else if (parenOpens > parenCloses) entry = 4;
  else if (braceOpens < braceCloses) entry = 1;
  else if (braceOpens > braceCloses) entry = 2;
  else if (bracketOpens < bracketCloses) entry = 5;
  else if (bracketOpens > bracketCloses) entry = 6;
  else if (comment) entry = 7;
  if (message != nullptr) {
    message[0] = 0;
    if (entry != 0) oldmosa::GetIndexedPString(message, kBalanceMessages, entry);
  }
  return entry == 0;
}

bool ParseVariableIndexes(TokenizedCode code, int16_t& position, int32_t* first, int32_t* second,
                          const TokenItem* variable) {
  int32_t a = -1, b = -1;
  auto answer = [&](bool ok) {
    if (!ok) a = b = -1;
    if (first != nullptr) *first = a;
    if (second != nullptr) *second = b;
    return ok;
  };
  TokenItem item;
  ReadTokenItem(code, item, position);
  if (item.Type() == kTokenEnd) return answer(true);
  if (item.Type() != kTokenOpenBrace) return answer(false);
  ReadTokenItem(code, item, position);
  if (RealLiteralIndex(item, &a)) {
  } else if (variable != nullptr && IsVariableType(variable->Type()) && SameVariable(item, *variable)) {
    a = -2;
  } else {
    return answer(false);
  }
  ReadTokenItem(code, item, position);
  if (item.Type() != kTokenCloseBrace) return answer(false);
  ReadTokenItem(code, item, position);
  if (item.Type() == kTokenEnd) return answer(true);
  if (item.Type() != kTokenOpenBrace) return answer(false);
  ReadTokenItem(code, item, position);
  if (!RealLiteralIndex(item, &b)) return answer(false);
  ReadTokenItem(code, item, position);
  if (item.Type() != kTokenCloseBrace) return answer(false);
  ReadTokenItem(code, item, position);
  return answer(item.Type() == kTokenEnd);
}

void SetQuietEvaluationHost(IQuietEvaluationHost* host) { gHost = host != nullptr ? host : &gNoHost; }

int16_t EvaluateQuietly(void* context, void* stackEntry, void* formContext, TokenizedCode code, ValueCell* result) {
  if (result != nullptr) {
    *result = ValueCell();
  }
  IQuietEvaluationHost::State saved;
  gHost->GetState(context, saved);
  IQuietEvaluationHost::State quiet = saved;
  quiet.traceable = false;
  quiet.quietDepth = saved.quietDepth + 1;
  quiet.errorMethod.Clear();
  quiet.errorMethodEnabled = true;
  quiet.lastError = 0;
  gHost->SetState(context, quiet);
  int16_t status = stackEntry != nullptr ? gHost->EvaluateInFrame(context, stackEntry, code, result)
                                         : gHost->ExecuteCode(context, formContext, code, result);
  saved.lastError = 0;
  gHost->SetState(context, saved);
  return status;
}

int16_t EvaluateInFormQuietly(void* context, void* formContext, TokenizedCode code, ValueCell* result) {
  return EvaluateQuietly(context, nullptr, formContext, code, result);
}

int16_t EvaluateInFrameQuietly(void* stackEntry, TokenizedCode code, ValueCell* result) {
  return EvaluateQuietly(gHost->ContextOfStackEntry(stackEntry), stackEntry, nullptr, code, result);
}

void SetDataSourceMaker(IDataSourceMaker* maker) { gMaker = maker != nullptr ? maker : &gNoMaker; }

VDataSource* NewDataSourceFromPointer(void* context, const PointerRecord& record) {
  if (context == nullptr) return nullptr;
  if (record.PointerKind() != 0) {
    if (record.Name()[0] == 0) return nullptr;
    return gMaker->NewVariableSource(context, record, kPointerSourceOptions);
  }
  if (!oldmosa::IsValidTableNumber(record.Table()) || record.Field() == 0) return nullptr;
  void* tableContext = gMaker->GetTableContextRetained(context, record.Table());
  if (tableContext == nullptr) return nullptr;
  VDataSource* source = gMaker->NewFieldSource(tableContext, record.Field(), kPointerSourceOptions);
  gMaker->ReleaseTableContext(tableContext);
  return source;
}

VDataSource* NewDataSourceFromFormula(void* context, void* formContext, TokenizedCode code, int32_t evaluationOption,
                                      int32_t options) {
  if (code == nullptr) return nullptr;
  TokenItem item;
  int16_t position = 0;
  ReadTokenItem(code, item, position);
  VDataSource* source = nullptr;
  if (item.Type() == kTokenField) {
    TokenItem next;
    int16_t after = position;
    ReadTokenItem(code, next, after);
    int32_t levels = std::clamp<int32_t>(item.LevelCount(), 0, kTokenMaxLevels);
    int16_t path[kTokenMaxLevels];
    for (int32_t i = 0; i < levels; ++i) path[i] = item.Level(i);
    VDBZkTableProxy* proxy = nullptr;
    int16_t field = 0;
    if (next.Type() == kTokenEnd && ResolveFieldReference(item.Table(), item.Field(), path, levels, &proxy, &field)) {
      // The table context is the root table's (the item's table) also for a subtable field.
      void* tableContext = gMaker->GetTableContextRetained(context, item.Table());
      if (tableContext != nullptr) {
        source = gMaker->NewFieldSource(tableContext, field, options);
        gMaker->ReleaseTableContext(tableContext);
      }
    }
  } else if (IsVariableType(item.Type())) {
    int32_t first = -1, second = -1;
    if (ParseVariableIndexes(code, position, &first, &second, &item)) {
      uint8_t scope = item.Type() == kTokenProcessVariable ? 1 : item.Type() == kTokenLocalVariable ? 0 : 2;
      source = gMaker->NewVariableSource(context, scope, item.Name(), first, second, options);
    }
  }
  if (source == nullptr) source = gMaker->NewExpressionSource(context, formContext, code, evaluationOption, options);
  return source;
}

bool ResolveFieldReference(int16_t table, int16_t field, const int16_t* path, int32_t pathLength,
                           VDBZkTableProxy** proxy, int16_t* finalField) {
  VDBZkTableProxy* current = oldmosa::GetTableProxy(table);
  int16_t f = field;
  for (int32_t i = 0; i < pathLength && current != nullptr; ++i) {
    current = VDBZkTableProxy::GetSubtableProxy(current, f);
    f = path[i];
  }
  if (proxy != nullptr) *proxy = current;
  if (finalField != nullptr) *finalField = current != nullptr ? f : 0;
  return current != nullptr;
}

mosa::VError ReadFieldDesignation(mosa::VStream& stream, VDBZkTableProxy** proxy, int16_t* field) {
  *proxy = nullptr;
  *field = 0;
  int16_t table = 0, number = 0, length = 0;
  mosa::VError err = stream.Get(table);
  if (err != mosa::VE_OK || table == 0) return err;
  if ((err = stream.Get(number)) != mosa::VE_OK || (err = stream.Get(length)) != mosa::VE_OK) return err;
  if (uint16_t(length) > kMaxDesignationPath) return mosa::VE_MOSA_UNKNOWN_ERROR;
  int16_t path[kMaxDesignationPath] = {};
  for (int32_t i = 0; i < length; ++i)
    if ((err = stream.Get(path[i])) != mosa::VE_OK) return err;
  ResolveFieldReference(table, number, path, length, proxy, field);
  return mosa::VE_OK;
}

namespace {

// Finds the proxy below table n (depth-first through subtable fields): the field path that
// leads to it.
bool FindSubtablePath(const VDBZkTableProxy* at, const VDBZkTableProxy* target, int16_t* path, int32_t depth,
                      int32_t* length) {
  if (depth >= kMaxDesignationPath) return false;
  for (int16_t f = VDBZkTableProxy::GetNextFieldIndex(at, 0); f != 0; f = VDBZkTableProxy::GetNextFieldIndex(at, f)) {
    const VDBZkTableProxy* sub = VDBZkTableProxy::GetSubtableProxy(at, f);
    if (sub == nullptr) continue;
    path[depth] = f;
    if (sub == target) {
      *length = depth + 1;
      return true;
    }
    if (FindSubtablePath(sub, target, path, depth + 1, length)) return true;
  }
  return false;
}

}  // namespace

mosa::VError WriteFieldDesignation(mosa::VStream& stream, const VDBZkTableProxy* proxy, int16_t field) {
  int16_t table = 0;
  int16_t steps[kMaxDesignationPath + 1] = {};
  int32_t depth = 0;
  if (proxy != nullptr) {
    for (int16_t n = oldmosa::GetFirstTableNumber(); n != 0 && table == 0; n = oldmosa::GetNextTableNumber(n)) {
      const VDBZkTableProxy* top = oldmosa::GetTableProxy(n);
      if (top == proxy) table = n;
      else if (top != nullptr && FindSubtablePath(top, proxy, steps, 0, &depth)) table = n;
    }
  }
  if (table == 0) return stream.Put(int16_t(0));
  // The designation: the first step is the field of the table, the rest the path, the field
  // the last level.
  int16_t designationField = depth == 0 ? field : steps[0];
  mosa::VError err = stream.Put(table);
  if (err == mosa::VE_OK) err = stream.Put(designationField);
  if (err == mosa::VE_OK) err = stream.Put(int16_t(depth));
  for (int32_t i = 1; i < depth && err == mosa::VE_OK; ++i) err = stream.Put(steps[i]);
  if (depth > 0 && err == mosa::VE_OK) err = stream.Put(field);
  return err;
}
