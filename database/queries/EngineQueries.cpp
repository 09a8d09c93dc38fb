// Query formulas, query lines, sort lines and query settings turned into engine objects.
#include "database/queries/EngineQueries.h"

#include <algorithm>
#include <memory>

#include "core/base/system/StructureServices.h"
#include "database/VDBBaseContext.h"
#include "database/VZkDatabase.h"
#include "database/engine/VDBLanguageExpression.h"
#include "database/queries/VQueryLines.h"
#include "database/queries/VSortLines.h"
#include "language/runtime/DataSources.h"
#include "language/runtime/LanguageContexts.h"
#include "language/values/FrameworkValues.h"
#include "language/values/PointerRecord.h"
#include "language/values/ValueStorage.h"
#include "platform/dbmg/core/DBZkColumnComputation.h"
#include "platform/dbmg/core/DBZkQuery.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VLong.h"
#include "platform/mosa/core/VReal.h"
#include "platform/mosa/core/VTime.h"

namespace {

using ValuePtr = std::unique_ptr<mosa::VValueSingle>;

// Operator codes of the language.
enum : uint8_t {
  kOpLess = 4, kOpGreater = 5, kOpEqual = 6, kOpNotEqual = 7, kOpAnd = 8, kOpOr = 9, kOpLessOrEqual = 11,
  kOpGreaterOrEqual = 12, kOpKeyword = 17, kOpExclusiveOr = 18
};

TokenItem ItemAt(TokenizedCode code, int16_t& position) {
  TokenItem item;
  ReadTokenItem(code, item, position);
  return item;
}

bool IsVariableItem(uint8_t type) {
  return type == kTokenProcessVariable || type == kTokenLocalVariable || type == kTokenInterprocessVariable;
}

uint8_t ScopeOfVariableItem(uint8_t type) {
  return type == kTokenLocalVariable ? kScopeLocal : type == kTokenInterprocessVariable ? kScopeInterprocess
                                                                                      : kScopeProcess;
}

// Items a value computed once may hold.
bool IsOnceComputable(const TokenItem& item) {
  switch (item.Type()) {
    case 0: case 2: case 4: case 5: case 6: case 9: case 13: case 24: case 25: case 26: case 33: case 34: case 35:
    case 36:
      return true;
    case kTokenCommand: {
      int16_t n = item.Number();
      if (n >= 8 && n <= 25) return true;
      static const int16_t kCommands[] = {33, 34, 90, 91, 94, 95, 98, 99, 102, 114, 179, 180, 182, 187, 188, 214,
                                          215, 230};
      return std::find(std::begin(kCommands), std::end(kCommands), n) != std::end(kCommands);
    }
    default:
      return false;
  }
}

// The query value of a cell: strings, reals, dates (UTC midnight), longs, times (durations of the
// seconds), 64-bit integers; null for any other kind.
ValuePtr QueryValueOfCell(const ValueCell& cell) {
  switch (cell.Kind()) {
    case kValueString:
      return ValuePtr(new mosa::VString(mosa::VString().FromSystemPString(cell.str.chars)));
    case kValueFixedString:
      return ValuePtr(new mosa::VString(mosa::VString().FromSystemPString(cell.fixed.chars)));
    case kValueReal:
      return ValuePtr(new mosa::VReal(cell.real.value));
    case kValueDate: {
      auto* t = new mosa::VTime();
      t->FromUTCTime(cell.date.value.year, cell.date.value.month, cell.date.value.day);
      return ValuePtr(t);
    }
    case kValueLong:
      return ValuePtr(new mosa::VLong(cell.longint.value));
    case kValueTime: {
      auto* d = new mosa::VDuration();
      d->FromNbSeconds(cell.longint.value);
      return ValuePtr(d);
    }
    case kValueLong8:
      return ValuePtr(new mosa::VLong8(cell.long8.value));
    default:
      return nullptr;
  }
}

// Any cell as a framework value.
ValuePtr ValueOfCell(const ValueCell& cell) {
  if (ValuePtr v = QueryValueOfCell(cell)) return v;
  mosa::VValueSingle* made = nullptr;
  if (NewVValueFromValueCell(cell, &made) != 0) {
    delete made;
    return nullptr;
  }
  return ValuePtr(made);
}

// Copies the items of [start, end) into a new code handle (null when memory is short).
TokenizedCode CopyItems(TokenizedCode code, int16_t start, int16_t end) {
  TokenizedCode copy = NewTokenizedCode();
  if (copy == nullptr) return nullptr;
  int16_t position = start;
  while (position < end) {
    int16_t before = position;
    TokenItem item = ItemAt(code, position);
    if (item.Type() == kTokenEnd || position == before) break;
    if (AppendTokenItem(copy, item) != noErr) {
      DisposeHandle(copy);
      return nullptr;
    }
  }
  return copy;
}

oldmosa::VDBZkTableProxy* ProxyOfTable(dbmg::CDBZkTable* table) {
  oldmosa::VZkDatabase* database = oldmosa::VZkDatabase::GetCurrentDatabase();
  return database != nullptr && table != nullptr ? database->GetTableProxy(int16_t(table->GetTableNumber())) : nullptr;
}

void ReferenceNameOfLanguage(VDBLanguageContext* language, mosa::VString& name) {
  name.Clear();
  VDBLanguageRoot* root = language != nullptr ? language->GetRoot() : nullptr;
  oldmosa::VZkDatabase* database = root != nullptr ? root->GetDatabase() : nullptr;
  if (database != nullptr) database->GetReferenceName(name);
}

bool UsesJoins(VDBLanguageContext* language) {
  VDBBaseContext* base = language != nullptr ? language->GetBaseContext() : nullptr;
  return base == nullptr || base->QueryByFormulaUsesJoins();
}

// A field item of the code at position resolved in the current database: the engine field
// (retained) and position past the item; false for another item or an unknown field.
bool ParseFieldItem(TokenizedCode code, int16_t& position, int16_t end, dbmg::CDBZkTable* table,
                    dbmg::CDBZkField** field) {
  *field = nullptr;
  if (position >= end) return false;
  int16_t next = position;
  TokenItem item = ItemAt(code, next);
  if (item.Type() != kTokenField || item.LevelCount() != 0) return false;
  int16_t tableNumber = item.Table() != 0 ? item.Table() : int16_t(table->GetTableNumber());
  oldmosa::VZkDatabase* database = oldmosa::VZkDatabase::GetCurrentDatabase();
  oldmosa::VDBZkTableProxy* proxy = database != nullptr ? database->GetTableProxy(tableNumber) : nullptr;
  if (proxy == nullptr || item.Field() < 1 || item.Field() > proxy->CountFields()) return false;
  *field = proxy->RetainField(item.Field());
  if (*field == nullptr) return false;
  position = next;
  return true;
}

// The expression criterion of [start, end): the code runs per record with the caller's cells.
bool AddExpression(dbmg::CDBZkQuery* query, VDBLanguageContext* language, TokenizedCode code, int32_t count,
                   ValueCell* cells, int16_t start, int16_t end, dbmg::CDBZkTable* table) {
  TokenizedCode copy = CopyItems(code, start, end);
  if (copy == nullptr) return false;
  int32_t queryTable = table->GetTableNumber();
  int32_t other = 0;
  if (UsesJoins(language)) {
    int16_t position = start;
    while (position < end && other == 0) {
      int16_t before = position;
      TokenItem item = ItemAt(code, position);
      if (item.Type() == kTokenEnd || position == before) break;
      if (item.Type() == kTokenField && item.Table() != 0 && item.Table() != queryTable) other = item.Table();
    }
    for (int32_t i = 1; other == 0 && cells != nullptr && i <= count; ++i) {
      const ValueCell& c = cells[i];
      if (c.Kind() != kValuePointer || c.pointer.handle == nullptr) continue;
      const auto* record = reinterpret_cast<const PointerRecord*>(*c.pointer.handle);
      if (record->PointerKind() == 0 && record->Table() != 0 && record->Table() != queryTable)
        other = record->Table();
    }
  }
  mosa::VString name;
  ReferenceNameOfLanguage(language, name);
  auto* expression = new VDBLanguageExpression(name, copy, count, cells);
  mosa::VError e = query->AddExpressionCriterion(expression, other);
  expression->Release();
  return e == mosa::VE_OK;
}

// A plain criterion of the segment [start, end): field, comparison, then a second field, a
// literal, a variable or parameter, or a value computed once. False sends the segment to an
// expression criterion.
bool AddSimpleCriterion(dbmg::CDBZkQuery* query, VDBLanguageContext* language, TokenizedCode code, int32_t count,
                        ValueCell* cells, int16_t start, int16_t end, dbmg::CDBZkTable* table, bool* refused) {
  *refused = false;
  int16_t position = start;
  dbmg::CDBZkField* rawLeft = nullptr;
  if (!ParseFieldItem(code, position, end, table, &rawLeft)) return false;
  mosa::VRefPtr<dbmg::CDBZkField> left(rawLeft);
  if (position >= end) return false;
  TokenItem op = ItemAt(code, position);
  if (op.Type() != kTokenOperator) return false;
  int32_t comparator = 0;
  auto doubled = [&](uint8_t code16) {
    int16_t peek = position;
    TokenItem next = position < end ? ItemAt(code, peek) : EndTokenItem();
    if (next.Type() == kTokenOperator && next.OperatorCode() == code16) {
      position = peek;
      return true;
    }
    return false;
  };
  switch (op.OperatorCode()) {
    case kOpLess: comparator = kComparatorLess; break;
    case kOpGreater: comparator = kComparatorGreater; break;
    case kOpLessOrEqual: comparator = kComparatorLessOrEqual; break;
    case kOpGreaterOrEqual: comparator = kComparatorGreaterOrEqual; break;
    case kOpEqual: comparator = doubled(kOpEqual) ? kComparatorDoubleEqual : kComparatorEqual; break;
    case kOpNotEqual: comparator = doubled(kOpNotEqual) ? kComparatorDoubleNotEqual : kComparatorNotEqual; break;
    case kOpKeyword: {
      mosa::ValueKind k = left->GetValueKind();
      if (k != mosa::VK_TEXT && k != mosa::VK_STRING && k != mosa::VK_IMAGE) return false;
      comparator = kComparatorKeyword;
      break;
    }
    default:
      return false;
  }
  if (position >= end) return false;

  mosa::VRefPtr<dbmg::CDBZkField> right;
  ValuePtr value;
  int16_t rightStart = position;
  dbmg::CDBZkField* rawRight = nullptr;
  if (ParseFieldItem(code, position, end, table, &rawRight)) {
    right = mosa::VRefPtr<dbmg::CDBZkField>(rawRight);
  } else {
    int16_t after = position;
    TokenItem item = ItemAt(code, after);
    if (item.Type() == kTokenLiteral && after >= end) {
      ValueCell cell;
      if (GetTokenLiteral(item, cell)) value = QueryValueOfCell(cell);
      ClearValueCell(cell);
      if (!value) return false;
      position = after;
    } else if ((IsVariableItem(item.Type()) || item.Type() == kTokenParameter) && after >= end) {
      ValueCell cell;
      if (item.Type() == kTokenParameter) {
        int16_t n = item.Number();
        if (cells == nullptr || n < 0 || n > count) return false;
        value = ValueOfCell(cells[n]);
      } else {
        VDataSource_variable source(language, item, kSourceConvert);
        if (source.GetValue(cell) == kSourceOK) value = ValueOfCell(cell);
        ClearValueCell(cell);
      }
      if (!value) return false;
      position = after;
    } else {
      // A value computed once from the rest of the segment.
      int16_t scan = rightStart;
      while (scan < end) {
        int16_t before = scan;
        TokenItem it = ItemAt(code, scan);
        if (it.Type() == kTokenEnd || scan == before) break;
        if (!IsOnceComputable(it)) return false;
      }
      if (language == nullptr) return false;
      TokenizedCode once = CopyItems(code, rightStart, end);
      if (once == nullptr) return false;
      ValueCell result;
      int16_t status =
          RunCodeForEngine(language, once, ProxyOfTable(table), int16_t(table->GetTableNumber()), &result, count, cells);
      DisposeHandle(once);
      if (status == 0) value = ValueOfCell(result);
      ClearValueCell(result);
      if (!value) return false;
      position = end;
    }
  }
  if (position < end) return false;

  dbmg::CDBZkTable* leftTable = left->GetOwner();
  if (right && right->GetOwner() == leftTable) return false;
  if ((leftTable != table || right) && !UsesJoins(language)) return false;
  mosa::VError e = right ? query->AddJoinCriterion(left.Get(), comparator, right.Get())
                         : query->AddFieldCriterion(left.Get(), comparator, value.get());
  *refused = e != mosa::VE_OK;
  return e == mosa::VE_OK;
}

dbmg::DBZkProgress* NoProgress(int32_t) { return nullptr; }
ProgressProvider gProgress = &NoProgress;

}  // namespace

bool BuildQueryCriteria(dbmg::CDBZkQuery* query, VDBLanguageContext* language, TokenizedCode code, int32_t count,
                        ValueCell* cells, int16_t start, int16_t end, dbmg::CDBZkTable* table) {
  if (query == nullptr || code == nullptr || table == nullptr || start >= end) return false;
  int32_t depth = 0;
  int16_t segment = start;
  bool opensWithParen = false;
  int16_t matchingCloseEnd = -1;  // end of the parenthesis that closes the segment's first one
  int16_t lastItem = start;
  int16_t position = start;
  while (position < end) {
    int16_t itemStart = position;
    TokenItem item = ItemAt(code, position);
    if (item.Type() == kTokenEnd || position == itemStart) break;
    lastItem = itemStart;
    if (item.Type() == kTokenOpenParen) {
      if (depth == 0 && itemStart == segment) opensWithParen = true;
      ++depth;
    } else if (item.Type() == kTokenCloseParen) {
      if (--depth < 0) return false;
      if (depth == 0 && opensWithParen && matchingCloseEnd < 0) matchingCloseEnd = position;
    } else if (item.Type() == kTokenOperator && depth == 0 &&
               (item.OperatorCode() == kOpAnd || item.OperatorCode() == kOpOr)) {
      // Exclusive or is no conjunction here: its segment becomes an expression criterion.
      if (query->OpenParenthesis() != mosa::VE_OK) return false;
      if (!BuildQueryCriteria(query, language, code, count, cells, segment, itemStart, table)) return false;
      if (query->CloseParenthesis() != mosa::VE_OK) return false;
      if (query->AddConjunction(item.OperatorCode() == kOpAnd ? dbmg::kConjAnd : dbmg::kConjOr) != mosa::VE_OK)
        return false;
      segment = position;
      opensWithParen = false;
      matchingCloseEnd = -1;
    }
  }
  if (depth != 0) return false;
  if (segment >= lastItem) return false;  // a trailing conjunction, or a segment of one item
  if (opensWithParen && matchingCloseEnd == end) {
    int16_t inside = segment;
    ItemAt(code, inside);  // past the opening parenthesis
    // The closing parenthesis is the last item: the inside ends at its start.
    if (query->OpenParenthesis() != mosa::VE_OK) return false;
    if (!BuildQueryCriteria(query, language, code, count, cells, inside, lastItem, table)) return false;
    return query->CloseParenthesis() == mosa::VE_OK;
  }
  bool refused = false;
  if (AddSimpleCriterion(query, language, code, count, cells, segment, end, table, &refused)) return true;
  if (refused) return false;
  return AddExpression(query, language, code, count, cells, segment, end, table);
}

dbmg::CDBZkQuery* BuildQueryFromFormula(VDBLanguageContext* language, TokenizedCode code, int32_t count,
                                        ValueCell* cells, dbmg::CDBZkTable* table) {
  if (table == nullptr || code == nullptr) return nullptr;
  dbmg::CDBZkQuery* query = table->NewQuery();
  if (query == nullptr) return nullptr;
  if (!BuildQueryCriteria(query, language, code, count, cells, 0, TokenizedCodeUsed(code), table)) {
    query->Release();
    return nullptr;
  }
  return query;
}

dbmg::CDBZkQuery* BuildQueryFromQueryLines(const VQueryLines& lines, dbmg::CDBZkTable* table) {
  if (table == nullptr) return nullptr;
  mosa::VRefPtr<dbmg::CDBZkQuery> query(table->NewQuery());
  if (!query) return nullptr;
  char16_t wildcard = table->GetOwner() != nullptr && table->GetOwner()->GetIntlManager() != nullptr
                          ? table->GetOwner()->GetIntlManager()->GetWildcard()
                          : u'@';
  for (int32_t n = 1; n <= lines.GetCount(); ++n) {
    oldmosa::VDBZkTableProxy* proxy = nullptr;
    int16_t field = 0;
    uint8_t op = 0, conjunction = 0;
    mosa::VValueSingle* raw = nullptr;
    if (!lines.GetLine(n, table, &proxy, &field, &op, &conjunction, &raw)) return nullptr;
    ValuePtr value(raw);
    // The first line's conjunction is not used.
    if (n > 1) {
      if (conjunction > kQueryConjExcept) return nullptr;
      if (conjunction != kQueryConjNone && query->AddConjunction(conjunction) != mosa::VE_OK) return nullptr;
    }
    int32_t comparator = 0;
    switch (op) {
      case kQueryOpEqual: comparator = kComparatorEqual; break;
      case kQueryOpNotEqual: comparator = kComparatorNotEqual; break;
      case kQueryOpGreater: comparator = kComparatorGreater; break;
      case kQueryOpGreaterOrEqual: comparator = kComparatorGreaterOrEqual; break;
      case kQueryOpLess: comparator = kComparatorLess; break;
      case kQueryOpLessOrEqual: comparator = kComparatorLessOrEqual; break;
      case kQueryOpKeyword: comparator = kComparatorKeyword; break;
      case kQueryOpContains:
      case kQueryOpNotContains: {
        comparator = op == kQueryOpContains ? kComparatorEqual : kComparatorNotEqual;
        if (value && value->GetValueKind() == mosa::VK_STRING) {
          mosa::VString text;
          value->GetString(text);
          std::u16string pattern;
          pattern.push_back(wildcard);
          pattern.append(text.View());
          pattern.push_back(wildcard);
          value.reset(new mosa::VString(std::u16string_view(pattern)));
        }
        break;
      }
      default:
        return nullptr;
    }
    if (proxy == nullptr) return nullptr;
    mosa::VRefPtr<dbmg::CDBZkTable> lineTable(proxy->RetainTable());
    if (!lineTable) return nullptr;
    query->AddCriterionByNumber(lineTable->GetTableNumber(), field, comparator, value.get(), 0);
  }
  return query.Forget();
}

dbmg::CDBZkSortCriteria* BuildSortCriteria(const VSortLines& lines, oldmosa::VDBZkTableProxy* proxy,
                                           bool* plain) {
  mosa::VRefPtr<dbmg::CDBZkTable> table(proxy != nullptr ? proxy->RetainTable() : nullptr);
  if (!table) {
    if (plain != nullptr) *plain = true;
    return nullptr;
  }
  bool isPlain = true;
  mosa::VRefPtr<dbmg::CDBZkSortCriteria> criteria(table->NewSortCriteria());
  if (!criteria) return nullptr;
  bool ok = true;
  for (int32_t n = 1; n <= lines.CountLines(); ++n) {
    oldmosa::VDBZkTableProxy* lineTable = nullptr;
    int16_t lineField = 0;
    TokenizedCode lineCode = nullptr;
    bool ascending = true;
    mosa::VString name;
    lines.GetLine(n, &lineTable, &lineField, &lineCode, &ascending, &name);
    if (lineCode == nullptr && lineTable == proxy) {
      mosa::VRefPtr<dbmg::CDBZkField> field(table->RetainField(lineField));
      ok = field && criteria->AddSortField(field.Get(), ascending) == mosa::VE_OK;
    } else {
      // A formula line's own code and database; a field of another table as a one-field code.
      oldmosa::VZkDatabase* database = nullptr;
      TokenizedCode code = nullptr;
      if (!lines.GetLineFormula(n, &database, &code)) code = nullptr;
      if (lineCode == nullptr && database != nullptr) database->GetReferenceName(name);
      if (code == nullptr) {
        ok = false;
      } else {
        isPlain = TokenizedCodeUsed(code) != -1;
        auto* expression = new VDBLanguageExpression(name, code);
        ok = criteria->AddSortExpression(expression, ascending) == mosa::VE_OK;
        expression->Release();
      }
    }
    if (!ok) break;
  }
  if (plain != nullptr) *plain = isPlain;
  return ok ? criteria.Forget() : nullptr;
}

dbmg::CDBZkQueryOptions* BuildQueryOptions(const VQuerySettings& settings, dbmg::CDBZkTable* table,
                                           dbmg::CDBZkSelection* searchSelection, bool readOnly) {
  dbmg::CDBZkBase* base = table != nullptr ? table->GetOwner() : nullptr;
  dbmg::CDBZkQueryOptions* options = base != nullptr ? base->NewQueryOptions() : nullptr;
  if (options == nullptr) return nullptr;
  options->SetSourceSelection(settings.fInSelection ? searchSelection : nullptr);
  // The settings' 0 means no limit, which the engine writes as a negative limit.
  options->SetRecordLimit(settings.fRecordLimit > 0 ? int64_t(settings.fRecordLimit) : -1);
  options->SetLoadMode(settings.fLock ? 3 : 0);
  options->SetWritable(!readOnly);
  options->SetWantsLockedSet(settings.fLock != 0);
  switch (settings.GetDestination(nullptr, nullptr)) {
    case kQueryToSelection:
      options->SetDestination(dbmg::kDestinationSelection);
      options->SetLoadFirstRecord(true);
      break;
    case kQueryToNamedSet:
      options->SetDestination(dbmg::kDestinationSet);
      options->SetLoadFirstRecord(false);
      break;
    case kQueryToNamedSelection:
      options->SetDestination(dbmg::kDestinationSelection);
      options->SetLoadFirstRecord(false);
      break;
    case kQueryToVariable:
      options->SetDestination(dbmg::kDestinationCount);
      options->SetLoadFirstRecord(false);
      break;
    default:
      break;
  }
  return options;
}

void SetProgressProvider(ProgressProvider provider) { gProgress = provider != nullptr ? provider : &NoProgress; }
dbmg::DBZkProgress* NewProgressIfAllowed(int32_t kind) { return gProgress(kind); }
