// Sort lines: field and formula lines, the one-field formula that becomes a field line, the
// formula of any line for the sorting side.
#include "database/queries/VSortLines.h"

#include <utility>

#include "core/base/system/StructureServices.h"
#include "database/VZkDatabase.h"
#include "language/runtime/RuntimeHost.h"
#include "language/values/ValueCell.h"
#include "platform/mac/memory/MacMemory.h"

namespace {

// Fields no sort can use: pictures in either form, subtables and BLOBs.
bool IsUnsortableFieldKind(uint8_t kind) {
  return kind == kValueOldPicture || kind == kValueSubtable || kind == kValuePicture || kind == kValueBlob;
}

// The table and field of a formula whose only item is one plain field reference.
bool OneFieldOfFormula(TokenizedCode formula, oldmosa::VZkDatabase* database, oldmosa::VDBZkTableProxy** table,
                       int16_t* field) {
  int16_t position = 0;
  TokenItem item;
  ReadTokenItem(formula, item, position);
  if (item.Type() != kTokenField || item.LevelCount() != 0 || position != TokenizedCodeUsed(formula)) return false;
  if (item.Table() == 0 || item.Field() == 0) return false;
  if (database == nullptr) database = oldmosa::VZkDatabase::GetCurrentDatabase();
  *table = database != nullptr ? database->GetTableProxy(item.Table()) : nullptr;
  *field = item.Field();
  return *table != nullptr;
}

TokenizedCode DuplicateFormula(TokenizedCode formula) {
  if (formula == nullptr) return nullptr;
  TokenizedCode copy = formula;
  if (HandToHand(&copy) != noErr) return nullptr;
  return copy;
}

}  // namespace

VSortLines::~VSortLines() { Clear(); }

VSortLines::VSortLines(const VSortLines& other) : mosa::VObject() { *this = other; }

VSortLines& VSortLines::operator=(const VSortLines& other) {
  if (this == &other) return *this;
  Clear();
  fLines.reserve(other.fLines.size());
  for (const Line& line : other.fLines) {
    Line copy = line;
    copy.formula = DuplicateFormula(line.formula);
    fLines.push_back(std::move(copy));
  }
  fState = 0;
  return *this;
}

void VSortLines::FreeLine(Line& line) {
  if (line.formula != nullptr) DisposeHandle(line.formula);
  line.formula = nullptr;
  line.database.Clear();
}

const VSortLines::Line* VSortLines::GetLineRecord(int32_t position) const {
  return position >= 1 && position <= CountLines() ? &fLines[size_t(position - 1)] : nullptr;
}

bool VSortLines::InsertLine(Line&& line, int32_t position) {
  size_t at = position <= 0 || position > CountLines() ? fLines.size() : size_t(position - 1);
  try {
    fLines.insert(fLines.begin() + std::ptrdiff_t(at), std::move(line));
  } catch (const std::bad_alloc&) {
    return false;
  }
  fState = 0;
  return true;
}

bool VSortLines::AddFieldLine(oldmosa::VDBZkTableProxy* table, int16_t field, bool ascending, int32_t position) {
  if (table == nullptr || field == 0) return false;
  if (IsUnsortableFieldKind(table->GetFieldType(field))) return false;
  Line line;
  line.table = table;
  line.field = field;
  line.ascending = ascending ? 1 : 0;
  return InsertLine(std::move(line), position);
}

bool VSortLines::AddFormulaLine(oldmosa::VZkDatabase* database, TokenizedCode formula, bool ascending,
                                int32_t position) {
  if (formula == nullptr) return false;
  oldmosa::VDBZkTableProxy* table = nullptr;
  int16_t field = 0;
  if (OneFieldOfFormula(formula, database, &table, &field)) {
    DisposeHandle(formula);
    return AddFieldLine(table, field, ascending, position);
  }
  if (TokenizedCodeUsed(formula) == 0) {
    DisposeHandle(formula);
    return false;
  }
  Line line;
  line.formula = formula;
  if (database != nullptr) database->GetReferenceName(line.database);
  line.ascending = ascending ? 1 : 0;
  if (InsertLine(std::move(line), position)) return true;
  DisposeHandle(formula);
  return false;
}

bool VSortLines::ReplaceLine(int32_t position, TokenizedCode formula, oldmosa::VZkDatabase* database) {
  if (formula == nullptr) return false;
  if (position < 1 || position > CountLines() || TokenizedCodeUsed(formula) == 0) {
    DisposeHandle(formula);
    return false;
  }
  Line& line = fLines[size_t(position - 1)];
  oldmosa::VDBZkTableProxy* table = nullptr;
  int16_t field = 0;
  if (OneFieldOfFormula(formula, database, &table, &field)) {
    DisposeHandle(formula);
    FreeLine(line);
    line.table = table;
    line.field = field;
  } else {
    FreeLine(line);
    line.formula = formula;
    line.table = nullptr;
    line.field = 0;
    if (database != nullptr) database->GetReferenceName(line.database);
  }
  fState = 0;
  return true;
}

void VSortLines::RemoveLine(int32_t position) {
  if (position < 1 || position > CountLines()) return;
  FreeLine(fLines[size_t(position - 1)]);
  fLines.erase(fLines.begin() + (position - 1));
  fState = 0;
}

void VSortLines::Clear() {
  for (Line& line : fLines) FreeLine(line);
  fLines.clear();
  fState = 0;
}

bool VSortLines::GetLine(int32_t position, oldmosa::VDBZkTableProxy** table, int16_t* field, TokenizedCode* formula,
                         bool* ascending, mosa::VString* database) const {
  const Line* line = GetLineRecord(position);
  if (table != nullptr) *table = line != nullptr && line->formula == nullptr ? line->table : nullptr;
  if (field != nullptr) *field = line != nullptr && line->formula == nullptr ? line->field : 0;
  if (formula != nullptr) *formula = line != nullptr ? line->formula : nullptr;
  if (ascending != nullptr) *ascending = line != nullptr && line->ascending != 0;
  if (database != nullptr) {
    if (line != nullptr && line->formula != nullptr)
      *database = line->database;
    else
      database->Clear();
  }
  return true;
}

bool VSortLines::GetLineFormula(int32_t position, oldmosa::VZkDatabase** database, TokenizedCode* formula) const {
  if (formula != nullptr) *formula = nullptr;
  if (database != nullptr) *database = nullptr;
  const Line* line = GetLineRecord(position);
  if (line == nullptr || formula == nullptr) return false;
  oldmosa::VZkDatabase* owner = nullptr;
  TokenizedCode made = nullptr;
  if (line->formula != nullptr) {
    made = DuplicateFormula(line->formula);
    owner = GetLanguageRuntimeHost().GetDatabaseByName(line->database);
    if (owner == nullptr && line->database.IsEmpty()) owner = oldmosa::VZkDatabase::GetCurrentDatabase();
  } else {
    made = NewTokenizedCode();
    TokenItem item = TokenItem::Make(kTokenField);
    item.SetField(line->field, line->table != nullptr ? line->table->GetRootTableNumber() : 0);
    if (made != nullptr && AppendTokenItem(made, item) != noErr) {
      DisposeHandle(made);
      made = nullptr;
    }
    owner = oldmosa::VZkDatabase::GetCurrentDatabase();
  }
  if (made == nullptr) return false;
  *formula = made;
  if (database != nullptr) *database = owner;
  return true;
}

bool VSortLines::GetLineOrder(int32_t position, bool* ascending) const {
  const Line* line = GetLineRecord(position);
  if (line == nullptr) return false;
  if (ascending != nullptr) *ascending = line->ascending != 0;
  return true;
}

bool VSortLines::SetLineOrder(int32_t position, bool ascending) {
  if (position < 1 || position > CountLines()) return false;
  fLines[size_t(position - 1)].ascending = ascending ? 1 : 0;
  fState = 0;
  return true;
}

int32_t VSortLines::FindFieldLine(const oldmosa::VDBZkTableProxy* table, int16_t field) const {
  for (size_t i = 0; i < fLines.size(); ++i)
    if (fLines[i].formula == nullptr && fLines[i].table == table && fLines[i].field == field) return int32_t(i + 1);
  return -1;
}

bool VSortLines::HasFormulaLine() const {
  for (const Line& line : fLines)
    if (line.formula != nullptr) return true;
  return false;
}

bool VSortLines::AllFieldsOfTable(const oldmosa::VDBZkTableProxy* table) const {
  for (const Line& line : fLines)
    if (line.formula != nullptr || line.table != table) return false;
  return true;
}

mosa::VString& VSortLines::DebugDump(mosa::VString& out) const {
  out.FromCString("sort lines: ");
  out.AppendLong(CountLines());
  for (const Line& line : fLines) {
    out.AppendCString(line.formula != nullptr ? " formula" : " field ");
    if (line.formula == nullptr) out.AppendLong(line.field);
    out.AppendCString(line.ascending != 0 ? " >" : " <");
  }
  return out;
}
