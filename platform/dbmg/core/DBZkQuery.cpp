// Queries: criteria into predicates, the SQL path and the record-by-record evaluator.
#include "platform/dbmg/core/DBZkQuery.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <list>
#include <map>
#include <memory>

#include "platform/dbmg/core/DBZkBaseCore.h"
#include "platform/dbmg/core/DBZkValues.h"

namespace dbmg {

namespace {
constexpr size_t kQueryChunk = 500;  // records evaluated between progress calls

void Report(VError* err, VError e) {
  if (err) *err = e;
  if (e != VE_OK) PushDBZkError(e);
}

bool IsText(int k) { return k == VK_STRING || k == VK_TEXT; }
bool IsNumeric(int k) {
  return k == VK_BOOLEAN || k == VK_BYTE || k == VK_WORD || k == VK_LONG || k == VK_LONG8 || k == VK_REAL ||
         k == VK_TIME || k == VK_DURATION;
}

int Sign(double x, double y) { return x < y ? -1 : (x > y ? 1 : 0); }

bool Holds(int32_t comp, int r) {
  switch (comp) {
    case kCompEqual: return r == 0;
    case kCompNotEqual: return r != 0;
    case kCompGreater: return r > 0;
    case kCompGreaterOrEqual: return r >= 0;
    case kCompLess: return r < 0;
    case kCompLessOrEqual: return r <= 0;
    default: return false;
  }
}

int32_t Reversed(int32_t comp) {
  switch (comp) {
    case kCompGreater: return kCompLess;
    case kCompGreaterOrEqual: return kCompLessOrEqual;
    case kCompLess: return kCompGreater;
    case kCompLessOrEqual: return kCompGreaterOrEqual;
    default: return comp;
  }
}

bool ValidComparator(int32_t c) {
  c = PlainComparator(c);
  return c >= kCompEqual && c <= kCompKeyword;
}

}  // namespace

bool DBZkPredicate::NeedsRecords() const {
  if (kind == kExpression) return true;
  for (const auto& c : children) if (c.NeedsRecords()) return true;
  return false;
}

bool DBZkKeywordMatch(const CDBZkIntlManager* intl, const std::u16string& text, const std::u16string& word) {
  if (word.empty()) return false;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && !u_isalnum(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && u_isalnum(text[i])) ++i;
    if (i > start && intl->Matches(text.substr(start, i - start), word)) return true;
  }
  return false;
}

int DBZkCompareCells(const DBZkCell& a, const DBZkCell& b, const CDBZkIntlManager* intl) {
  if (a.IsNull() || b.IsNull()) return a.IsNull() == b.IsNull() ? 0 : (a.IsNull() ? -1 : 1);
  int ka = a.GetValueKind(), kb = b.GetValueKind();
  if (ka == VK_REAL || kb == VK_REAL) {
    double x = ka == VK_REAL ? a.GetReal() : double(a.GetLong8());
    double y = kb == VK_REAL ? b.GetReal() : double(b.GetLong8());
    return Sign(x, y);
  }
  if (IsText(ka) && IsText(kb)) return intl->Compare(a.GetString(), b.GetString());
  if (ka == VK_FLOAT) {
    std::string sa(a.GetString().begin(), a.GetString().end()), sb(b.GetString().begin(), b.GetString().end());
    return Sign(std::strtod(sa.c_str(), nullptr), std::strtod(sb.c_str(), nullptr));
  }
  if (ka == VK_BLOB || ka == VK_IMAGE || ka == VK_UUID) {
    const auto& x = a.GetBytes();
    const auto& y = b.GetBytes();
    return x < y ? -1 : (y < x ? 1 : 0);
  }
  int64_t x = a.GetLong8(), y = b.GetLong8();
  return x < y ? -1 : (x > y ? 1 : 0);
}

// ---- Building

CDBZkQuery::CDBZkQuery(CDBZkTable* table) : fTable(table), fBase(table->GetOwner()) { fBase->Retain(); }

CDBZkQuery::~CDBZkQuery() {
  for (auto* e : fExpressions) e->Release();
  for (auto* a : fArrays) a->Release();
  fBase->Release();
}

VError CDBZkQuery::PathTo(int32_t table, std::vector<DBZkPredicate>* hops) const {
  return DBZkRelationPath(fBase, fTable->GetTableNumber(), table, hops);
}

VError DBZkRelationPath(CDBZkBase* base, int32_t from, int32_t table, std::vector<DBZkPredicate>* hops) {
  hops->clear();
  if (table == from) return VE_OK;
  DBZkBaseCore* c = base->Core();
  std::lock_guard<std::recursive_mutex> g(c->mutex);
  // Breadth-first over relations taken in either direction; the first shortest path wins.
  std::map<int32_t, std::pair<int32_t, DBZkPredicate>> prev;  // table -> (previous table, hop)
  std::deque<int32_t> queue{from};
  prev[from] = {0, DBZkPredicate()};
  while (!queue.empty() && !prev.count(table)) {
    int32_t t = queue.front();
    queue.pop_front();
    for (const auto& r : c->cat.relations) {
      for (int dir = 0; dir < 2; ++dir) {
        int32_t a = dir ? r.destTable : r.sourceTable, af = dir ? r.destField : r.sourceField;
        int32_t b = dir ? r.sourceTable : r.destTable, bf = dir ? r.sourceField : r.destField;
        if (a != t || prev.count(b)) continue;
        DBZkPredicate hop;
        hop.kind = DBZkPredicate::kExists;
        hop.table = b;
        hop.relatedField = bf;
        hop.outerField = af;
        prev[b] = {t, hop};
        queue.push_back(b);
      }
    }
  }
  if (!prev.count(table)) return DBZkError(kErrNotSupported);
  for (int32_t t = table; t != from; t = prev[t].first) hops->insert(hops->begin(), prev[t].second);
  return VE_OK;
}

VError CDBZkQuery::AddLeaf(int32_t table, DBZkPredicate leaf) {
  if (!fTokens.empty() && fTokens.back().kind != Token::kConj && fTokens.back().kind != Token::kOpen) {
    // Criteria without a conjunction between them are joined by "and".
    fTokens.push_back({Token::kConj, DBZkPredicate(), kConjAnd});
  }
  std::vector<DBZkPredicate> hops;
  VError e = PathTo(table, &hops);
  if (e != VE_OK) return e;
  for (auto it = hops.rbegin(); it != hops.rend(); ++it) {
    DBZkPredicate h = *it;
    h.children.push_back(std::move(leaf));
    leaf = std::move(h);
  }
  fTokens.push_back({Token::kLeaf, std::move(leaf), 0});
  return VE_OK;
}

VError CDBZkQuery::AddCriterionByNumber(int32_t table, int32_t field, int32_t comparator, const mosa::VValue* value,
                                        int32_t) {
  DBZkBaseCore* c = fBase->Core();
  DBZkPredicate p;
  {
    std::lock_guard<std::recursive_mutex> g(c->mutex);
    const DBZkTableDef* t = c->cat.Table(table);
    const DBZkFieldDef* f = t ? t->Field(field) : nullptr;
    if (!f || !ValidComparator(comparator)) return DBZkError(kErrBadArgument);
    p.kind = DBZkPredicate::kCompare;
    p.field = field;
    p.comparator = PlainComparator(comparator);
    p.value = DBZkCell(DBZkValueKind(f->kind));
    if (value && !value->IsNull() && value->GetValueKind() != VK_EMPTY) {
      VError e = ValueIntoCell(value, &p.value);
      if (e != VE_OK) return e;
    }
  }
  return AddLeaf(table, std::move(p));
}

VError CDBZkQuery::AddFieldCriterion(CDBZkField* field, int32_t comparator, const mosa::VValue* value) {
  if (!field) return DBZkError(kErrBadArgument);
  return AddCriterionByNumber(field->GetOwner()->GetTableNumber(), field->GetFieldNumber(), comparator, value, 0);
}

VError CDBZkQuery::AddJoinCriterion(CDBZkField* field1, int32_t comparator, CDBZkField* field2) {
  if (!field1 || !field2 || !ValidComparator(comparator) || PlainComparator(comparator) == kCompKeyword) {
    return DBZkError(kErrBadArgument);
  }
  int32_t me = fTable->GetTableNumber();
  int32_t t1 = field1->GetOwner()->GetTableNumber(), t2 = field2->GetOwner()->GetTableNumber();
  DBZkPredicate p;
  p.kind = DBZkPredicate::kColumns;
  p.comparator = PlainComparator(comparator);
  int32_t leafTable;
  if (t1 == me && t2 == me) {
    leafTable = me;
    p.field = field1->GetFieldNumber();
    p.field2 = field2->GetFieldNumber();
  } else if (t1 == me || t2 == me) {
    // The leaf sits on the other table and compares with the query's record, hops above it.
    bool firstIsMine = t1 == me;
    leafTable = firstIsMine ? t2 : t1;
    std::vector<DBZkPredicate> hops;
    VError e = PathTo(leafTable, &hops);
    if (e != VE_OK) return e;
    p.up = int32_t(hops.size());
    p.field = firstIsMine ? field2->GetFieldNumber() : field1->GetFieldNumber();
    p.field2 = firstIsMine ? field1->GetFieldNumber() : field2->GetFieldNumber();
    if (firstIsMine) p.comparator = Reversed(p.comparator);
  } else {
    return DBZkError(kErrNotSupported);
  }
  return AddLeaf(leafTable, std::move(p));
}

VError CDBZkQuery::AddExpressionCriterion(DBZkLanguageExpression* expr, int32_t otherTable) {
  if (!expr) return DBZkError(kErrBadArgument);
  int32_t table = otherTable > 0 ? otherTable : fTable->GetTableNumber();
  DBZkPredicate p;
  p.kind = DBZkPredicate::kExpression;
  p.expression = expr;
  VError e = AddLeaf(table, std::move(p));
  if (e == VE_OK) {
    expr->Retain();
    fExpressions.push_back(expr);
  }
  return e;
}

VError CDBZkQuery::AddArrayCriterion(CDBZkField* field, int32_t comparator, DBZkArrayOfValues* values, int32_t) {
  int32_t comp = PlainComparator(comparator);
  if (!field || !values || (comp != kCompEqual && comp != kCompNotEqual)) return DBZkError(kErrBadArgument);
  DBZkPredicate p;
  p.kind = DBZkPredicate::kArray;
  p.field = field->GetFieldNumber();
  p.comparator = comp;
  p.array = values;
  VError e = AddLeaf(field->GetOwner()->GetTableNumber(), std::move(p));
  if (e == VE_OK) {
    values->Retain();
    fArrays.push_back(values);
  }
  return e;
}

VError CDBZkQuery::AddReferenceCriterion(CDBZkQuery*) { return DBZkError(kErrNotSupported); }

VError CDBZkQuery::AddConjunction(int32_t conjunction) {
  if (conjunction < kConjAnd || conjunction > kConjExcept) return DBZkError(kErrBadArgument);
  if (fTokens.empty() || fTokens.back().kind == Token::kConj || fTokens.back().kind == Token::kOpen) {
    return DBZkError(kErrBadArgument);
  }
  fTokens.push_back({Token::kConj, DBZkPredicate(), conjunction});
  return VE_OK;
}

VError CDBZkQuery::OpenParenthesis() {
  if (!fTokens.empty() && (fTokens.back().kind == Token::kLeaf || fTokens.back().kind == Token::kClose)) {
    fTokens.push_back({Token::kConj, DBZkPredicate(), kConjAnd});
  }
  fTokens.push_back({Token::kOpen, DBZkPredicate(), 0});
  return VE_OK;
}

VError CDBZkQuery::CloseParenthesis() {
  fTokens.push_back({Token::kClose, DBZkPredicate(), 0});
  return VE_OK;
}

namespace {

struct Parser {
  const std::vector<DBZkPredicate>* leaves;
  // Parses tokens from i up to a closing parenthesis or the end.
  template <class Tok>
  VError Group(const std::vector<Tok>& toks, size_t* i, int depth, DBZkPredicate* out) {
    bool have = false;
    int32_t conj = kConjAnd;
    while (*i < toks.size()) {
      const Tok& t = toks[*i];
      if (t.kind == Tok::kClose) {
        if (depth == 0) return DBZkError(kErrBadArgument);
        ++*i;
        break;
      }
      if (t.kind == Tok::kConj) {
        if (!have) return DBZkError(kErrBadArgument);
        conj = t.conjunction;
        ++*i;
        continue;
      }
      DBZkPredicate item;
      if (t.kind == Tok::kOpen) {
        ++*i;
        VError e = Group(toks, i, depth + 1, &item);
        if (e != VE_OK) return e;
      } else {
        item = t.leaf;
        ++*i;
      }
      if (!have) {
        *out = std::move(item);
        have = true;
      } else {
        DBZkPredicate both;
        both.kind = conj == kConjOr ? DBZkPredicate::kOr
                    : conj == kConjExcept ? DBZkPredicate::kAndNot : DBZkPredicate::kAnd;
        both.children.push_back(std::move(*out));
        both.children.push_back(std::move(item));
        *out = std::move(both);
      }
      conj = kConjAnd;
    }
    if (!have) out->kind = DBZkPredicate::kAll;
    return VE_OK;
  }
};

}  // namespace

VError CDBZkQuery::BuildPredicate(DBZkPredicate* out) const {
  *out = DBZkPredicate();
  size_t i = 0;
  Parser p{nullptr};
  VError e = p.Group(fTokens, &i, 0, out);
  if (e == VE_OK && i != fTokens.size()) e = DBZkError(kErrBadArgument);
  return e;
}

// ---- Options and results

CDBZkQueryOptions::~CDBZkQueryOptions() {
  if (fSource) fSource->Release();
}

void CDBZkQueryOptions::SetSourceSelection(CDBZkSelection* sel) {
  if (sel) sel->Retain();
  if (fSource) fSource->Release();
  fSource = sel;
}

CDBZkQueryResult::~CDBZkQueryResult() {
  if (fSelection) fSelection->Release();
  if (fSet) fSet->Release();
  if (fLocked) fLocked->Release();
  if (fFirst) fFirst->Release();
}

// ---- Running

namespace {

struct Row {
  int32_t table = 0;
  int32_t recno = -1;
  std::vector<DBZkCell> cells;
  mosa::VRefPtr<CDBZkRecord> record;  // loaded when an expression needs it
};

class Evaluator {
public:
  Evaluator(CDBZkBase* base, CDBZkBaseContext* ctx, mosa::VRefPtr<CDBZkIntlManager> intl)
      : fBase(base), fCore(base->Core()), fCtx(ctx), fIntl(std::move(intl)) {}

  // No core or backend lock is held while expressions and arrays are called.
  bool Eval(const DBZkPredicate& p, std::vector<Row*>& stack, VError* err) {
    if (*err != VE_OK) return false;
    Row& row = *stack.back();
    switch (p.kind) {
      case DBZkPredicate::kAll: return true;
      case DBZkPredicate::kCompare: {
        const DBZkCell* cell = Cell(row, p.field);
        if (!cell) return (*err = DBZkError(kErrBadArgument)), false;
        return CompareLeaf(*cell, p);
      }
      case DBZkPredicate::kColumns: {
        if (size_t(p.up) >= stack.size()) return (*err = DBZkError(kErrBadArgument)), false;
        const DBZkCell* a = Cell(row, p.field);
        const DBZkCell* b = Cell(*stack[stack.size() - 1 - size_t(p.up)], p.field2);
        if (!a || !b) return (*err = DBZkError(kErrBadArgument)), false;
        if (a->IsNull() || b->IsNull()) return false;
        return Holds(p.comparator, DBZkCompareCells(*a, *b, fIntl.Get()));
      }
      case DBZkPredicate::kInSet: return p.set && p.set->count(row.recno) > 0;
      case DBZkPredicate::kExists: {
        const DBZkCell* key = Cell(row, p.outerField);
        if (!key || p.children.size() != 1) return (*err = DBZkError(kErrBadArgument)), false;
        if (key->IsNull()) return false;
        std::vector<Row> related;
        if ((*err = RelatedRows(p.table, p.relatedField, *key, &related)) != VE_OK) return false;
        for (Row& r : related) {
          stack.push_back(&r);
          bool ok = Eval(p.children[0], stack, err);
          stack.pop_back();
          if (ok) return true;
          if (*err != VE_OK) return false;
        }
        return false;
      }
      case DBZkPredicate::kAnd:
        return Eval(p.children[0], stack, err) && Eval(p.children[1], stack, err);
      case DBZkPredicate::kOr:
        return Eval(p.children[0], stack, err) || Eval(p.children[1], stack, err);
      case DBZkPredicate::kAndNot: {
        if (!Eval(p.children[0], stack, err)) return false;
        bool b = Eval(p.children[1], stack, err);
        return *err == VE_OK && !b;
      }
      case DBZkPredicate::kExpression: {
        if (!row.record) {
          mosa::VRefPtr<CDBZkTable> t(fBase->RetainNthTable(row.table));
          if (!t) return (*err = DBZkError(kErrBadArgument)), false;
          VError e = VE_OK;
          row.record = mosa::VRefPtr<CDBZkRecord>(t->LoadRecord(row.recno, false, fCtx, &e));
          if (!row.record) return (*err = e), false;
        }
        VError e = VE_OK;
        bool b = p.expression->EvaluateToBoolean(fCtx, 0, row.record.Get(), &e);
        if (e != VE_OK) *err = e;
        return b && e == VE_OK;
      }
      case DBZkPredicate::kArray: {
        const DBZkCell* cell = Cell(row, p.field);
        if (!cell) return (*err = DBZkError(kErrBadArgument)), false;
        if (cell->IsNull()) return false;
        bool in = ArrayHolds(p.array, *cell);
        return p.comparator == kCompNotEqual ? !in : in;
      }
    }
    return false;
  }

  bool CompareLeaf(const DBZkCell& cell, const DBZkPredicate& p) const {
    int32_t comp = PlainComparator(p.comparator);
    if (p.value.IsNull()) {
      return comp == kCompEqual ? cell.IsNull() : comp == kCompNotEqual ? !cell.IsNull() : false;
    }
    if (cell.IsNull()) return false;
    if (comp == kCompKeyword) {
      return IsText(cell.GetValueKind()) && DBZkKeywordMatch(fIntl.Get(), cell.GetString(), p.value.GetString());
    }
    if (IsText(cell.GetValueKind()) && (comp == kCompEqual || comp == kCompNotEqual) &&
        fIntl->HasWildcard(p.value.GetString())) {
      bool m = fIntl->Matches(cell.GetString(), p.value.GetString());
      return comp == kCompEqual ? m : !m;
    }
    return Holds(comp, DBZkCompareCells(cell, p.value, fIntl.Get()));
  }

  bool ArrayHolds(DBZkArrayOfValues* array, const DBZkCell& cell) {
    std::unique_ptr<mosa::VValue> v(NewValueForKind(cell.GetValueKind()));
    if (!v) return false;
    CellIntoValue(cell, v.get());
    return array->ContainsValue(v.get(), DBZkCompareOptions());
  }

  VError RelatedRows(int32_t table, int32_t field, const DBZkCell& key, std::vector<Row>* out) {
    std::lock_guard<std::recursive_mutex> g(fCore->mutex);
    VError e = fCore->CheckData();
    if (e != VE_OK) return e;
    const DBZkTableDef* t = fCore->cat.Table(table);
    const DBZkFieldDef* f = t ? t->Field(field) : nullptr;
    if (!f) return DBZkError(kErrBadArgument);
    DBZkCell k = key;
    if (k.GetValueKind() != f->kind) {
      // Keys of another kind are compared as the backend would, by value.
      DBZkCell conv{DBZkValueKind(f->kind)};
      if (IsNumeric(f->kind) && IsNumeric(k.GetValueKind())) {
        if (f->kind == VK_REAL) conv.SetReal(k.GetValueKind() == VK_REAL ? k.GetReal() : double(k.GetLong8()));
        else conv.SetLong8(k.GetValueKind() == VK_REAL ? int64_t(k.GetReal()) : k.GetLong8());
      } else if (IsText(f->kind) && IsText(k.GetValueKind())) {
        conv.SetString(k.GetString());
      } else {
        return VE_OK;
      }
      k = conv;
    }
    std::vector<int32_t> recnos;
    std::lock_guard<std::recursive_mutex> sg(fCore->dataStore->Mutex());
    if ((e = fCore->dataStore->FindEqual(fCore->dataNs, *t, {field}, {k}, &recnos)) != VE_OK) return e;
    std::vector<std::pair<int32_t, std::vector<DBZkCell>>> rows;
    if ((e = fCore->dataStore->LoadRows(fCore->dataNs, *t, recnos, &rows)) != VE_OK) return e;
    for (auto& r : rows) {
      Row row;
      row.table = table;
      row.recno = r.first;
      row.cells = std::move(r.second);
      out->push_back(std::move(row));
    }
    return VE_OK;
  }

private:
  static const DBZkCell* Cell(const Row& r, int32_t field) {
    return field >= 1 && size_t(field) <= r.cells.size() ? &r.cells[size_t(field - 1)] : nullptr;
  }
  CDBZkBase* fBase;
  DBZkBaseCore* fCore;
  CDBZkBaseContext* fCtx;
  mosa::VRefPtr<CDBZkIntlManager> fIntl;
};

// Array leaves become sets of the records whose value the array holds (read first, then tested).
VError ArraysToSets(DBZkBaseCore* c, int32_t table, DBZkPredicate* p, std::list<std::unordered_set<int32_t>>* sets,
                    Evaluator* ev) {
  if (p->kind == DBZkPredicate::kArray) {
    std::vector<std::pair<int32_t, DBZkCell>> column;
    {
      std::lock_guard<std::recursive_mutex> g(c->mutex);
      const DBZkTableDef* t = c->cat.Table(table);
      if (!t) return DBZkError(kErrBadArgument);
      std::lock_guard<std::recursive_mutex> sg(c->dataStore->Mutex());
      VError e = c->dataStore->ReadColumn(c->dataNs, *t, p->field, &column);
      if (e != VE_OK) return e;
    }
    sets->emplace_back();
    for (const auto& rv : column) {
      if (rv.second.IsNull()) continue;
      bool in = ev->ArrayHolds(p->array, rv.second);
      if (p->comparator == kCompNotEqual ? !in : in) sets->back().insert(rv.first);
    }
    DBZkPredicate s;
    s.kind = DBZkPredicate::kInSet;
    s.set = &sets->back();
    *p = std::move(s);
    return VE_OK;
  }
  int32_t inner = p->kind == DBZkPredicate::kExists ? p->table : table;
  for (auto& ch : p->children) {
    VError e = ArraysToSets(c, inner, &ch, sets, ev);
    if (e != VE_OK) return e;
  }
  return VE_OK;
}

// The conjuncts of a top-level "and" chain that need no record evaluation.
void SqlConjuncts(const DBZkPredicate& p, std::vector<const DBZkPredicate*>* out) {
  if (p.kind == DBZkPredicate::kAnd) {
    SqlConjuncts(p.children[0], out);
    SqlConjuncts(p.children[1], out);
  } else if (!p.NeedsRecords()) {
    out->push_back(&p);
  }
}

DBZkPredicate And(DBZkPredicate a, DBZkPredicate b) {
  DBZkPredicate p;
  p.kind = DBZkPredicate::kAnd;
  p.children.push_back(std::move(a));
  p.children.push_back(std::move(b));
  return p;
}

}  // namespace

VError DBZkRunQuery(CDBZkTable* table, const DBZkPredicate& pred, CDBZkBaseContext* ctx, const CDBZkSelection* source,
                    DBZkProgress* progress, DBZkQueryPath path, std::vector<int32_t>* out) {
  out->clear();
  CDBZkBase* base = table->GetOwner();
  DBZkBaseCore* c = base->Core();
  int32_t tn = table->GetTableNumber();
  mosa::VRefPtr<CDBZkIntlManager> intl;
  {
    std::lock_guard<std::recursive_mutex> g(c->mutex);
    VError e = c->CheckData();
    if (e != VE_OK) return e;
    if (!ctx || ctx->GetOwnerBase() != base) return DBZkError(kErrBadArgument);
    if (source && source->GetTable() != table) return DBZkError(kErrBadArgument);
    intl = mosa::VRefPtr<CDBZkIntlManager>::Retained(c->intl);
  }
  Evaluator ev(base, ctx, intl);
  std::unordered_set<int32_t> sourceSet;
  if (source) sourceSet.insert(source->RecordNumbers().begin(), source->RecordNumbers().end());

  std::vector<int32_t> candidates;
  bool evaluate = true;
  if (path == DBZkQueryPath::kAuto) {
    DBZkPredicate sqlPart;
    std::vector<const DBZkPredicate*> conjuncts;
    if (!pred.NeedsRecords()) {
      sqlPart = pred;
      evaluate = false;
    } else {
      SqlConjuncts(pred, &conjuncts);
      sqlPart.kind = DBZkPredicate::kAll;
      for (const auto* cj : conjuncts) sqlPart = sqlPart.kind == DBZkPredicate::kAll ? *cj : And(sqlPart, *cj);
    }
    std::list<std::unordered_set<int32_t>> sets;
    VError e = ArraysToSets(c, tn, &sqlPart, &sets, &ev);
    if (e != VE_OK) return e;
    if (source) {
      DBZkPredicate s;
      s.kind = DBZkPredicate::kInSet;
      s.set = &sourceSet;
      sqlPart = And(std::move(sqlPart), std::move(s));
    }
    if (progress && !progress->Progress(0, -1)) return DBZkError(kErrCancelled);
    {
      std::lock_guard<std::recursive_mutex> g(c->mutex);
      std::lock_guard<std::recursive_mutex> sg(c->dataStore->Mutex());
      e = c->dataStore->SelectByPredicate(c->dataNs, c->cat, tn, sqlPart, &candidates);
    }
    if (e == DBZkError(kErrNotSupported)) {
      evaluate = true;  // criteria the backend cannot run (decimal fields): every record is evaluated
      candidates.clear();
      path = DBZkQueryPath::kRecords;
    } else if (e != VE_OK) {
      return e;
    } else if (!evaluate) {
      *out = std::move(candidates);
      if (progress) progress->Progress(int64_t(out->size()), int64_t(out->size()));
      return VE_OK;
    }
  }
  if (path == DBZkQueryPath::kRecords) {
    std::lock_guard<std::recursive_mutex> g(c->mutex);
    std::lock_guard<std::recursive_mutex> sg(c->dataStore->Mutex());
    VError e = c->dataStore->RecordNumbers(c->dataNs, tn, &candidates);
    if (e != VE_OK) return e;
    if (source) {
      candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                      [&](int32_t r) { return !sourceSet.count(r); }),
                       candidates.end());
    }
  }
  // Candidates are read first; each chunk's rows are read, then evaluated with nothing open.
  for (size_t from = 0; from < candidates.size(); from += kQueryChunk) {
    if (progress && !progress->Progress(int64_t(from), int64_t(candidates.size()))) {
      return DBZkError(kErrCancelled);
    }
    std::vector<int32_t> chunk(candidates.begin() + std::ptrdiff_t(from),
                               candidates.begin() + std::ptrdiff_t(std::min(candidates.size(), from + kQueryChunk)));
    std::vector<std::pair<int32_t, std::vector<DBZkCell>>> rows;
    {
      std::lock_guard<std::recursive_mutex> g(c->mutex);
      VError e = c->CheckData();
      if (e != VE_OK) return e;
      std::lock_guard<std::recursive_mutex> sg(c->dataStore->Mutex());
      if ((e = c->dataStore->LoadRows(c->dataNs, *c->cat.Table(tn), chunk, &rows)) != VE_OK) return e;
    }
    for (auto& r : rows) {
      Row row;
      row.table = tn;
      row.recno = r.first;
      row.cells = std::move(r.second);
      std::vector<Row*> stack{&row};
      VError e = VE_OK;
      bool ok = ev.Eval(pred, stack, &e);
      if (e != VE_OK) return e;
      if (ok) out->push_back(row.recno);
    }
  }
  std::sort(out->begin(), out->end());
  if (progress) progress->Progress(int64_t(candidates.size()), int64_t(candidates.size()));
  return VE_OK;
}

// ---- Table entry points

CDBZkQuery* CDBZkTable::NewQuery() { return new CDBZkQuery(this); }

CDBZkQueryOptions* CDBZkBase::NewQueryOptions() { return new CDBZkQueryOptions(); }

CDBZkSelection* CDBZkTable::SelectByQuery(CDBZkQuery* query, CDBZkBaseContext* ctx, CDBZkSelection* filter,
                                          DBZkProgress* progress, VError* err) {
  if (!query || query->GetTable() != this) return Report(err, DBZkError(kErrBadArgument)), nullptr;
  DBZkPredicate p;
  VError e = query->BuildPredicate(&p);
  if (e != VE_OK) return Report(err, e), nullptr;
  std::vector<int32_t> found;
  e = DBZkRunQuery(this, p, ctx, filter, progress, DBZkQueryPath::kAuto, &found);
  if (e != VE_OK && e != DBZkError(kErrCancelled)) return Report(err, e), nullptr;
  CDBZkSelection* sel = NewSelection(3);
  sel->FromRecordNumbers(found);
  Report(err, e);
  return sel;
}

CDBZkQueryResult* CDBZkTable::ExecuteQuery(CDBZkQuery* query, CDBZkBaseContext* ctx, CDBZkQueryOptions* options,
                                           DBZkProgress* progress, VError* err) {
  if (!query || query->GetTable() != this) return Report(err, DBZkError(kErrBadArgument)), nullptr;
  DBZkPredicate p;
  VError e = query->BuildPredicate(&p);
  if (e != VE_OK) return Report(err, e), nullptr;
  std::vector<int32_t> found;
  e = DBZkRunQuery(this, p, ctx, options ? options->GetSourceSelection() : nullptr, progress, DBZkQueryPath::kAuto,
                   &found);
  if (e != VE_OK && e != DBZkError(kErrCancelled)) return Report(err, e), nullptr;
  if (options && options->GetRecordLimit() >= 0 && int64_t(found.size()) > options->GetRecordLimit()) {
    found.resize(size_t(options->GetRecordLimit()));
  }
  auto* r = new CDBZkQueryResult();
  int32_t dest = options ? options->GetDestination() : kDestinationSelection;
  if (options && options->GetLoadMode() == 3) {
    // Records another context holds are reported in the locked set.
    r->fLocked = NewSet();
    DBZkBaseCore* c = fBase->Core();
    std::lock_guard<std::recursive_mutex> g(c->mutex);
    for (int32_t n : found) {
      CDBZkBaseContext* holder = c->LockHolder(fNumber, n);
      if (holder && holder != ctx) r->fLocked->Add(n);
    }
  }
  r->fCount = int64_t(found.size());
  if (dest & kDestinationSelection) {
    r->fSelection = NewSelection(3);
    r->fSelection->FromRecordNumbers(found);
  }
  if (dest & kDestinationSet) {
    r->fSet = NewSet();
    for (int32_t n : found) r->fSet->Add(n);
  }
  if (options && options->WantsFirstRecord() && !found.empty()) {
    r->fFirst = LoadRecord(found.front(), options->IsWritable(), ctx, nullptr);
  }
  Report(err, e);
  return r;
}

CDBZkQueryResult* CDBZkTable::NewQueryResult(CDBZkSelection* selection, CDBZkSet* set, CDBZkSet* locked,
                                             CDBZkRecord* first) {
  auto* r = new CDBZkQueryResult();
  if (selection) selection->Retain();
  if (set) set->Retain();
  if (locked) locked->Retain();
  if (first) first->Retain();
  r->fSelection = selection;
  r->fSet = set;
  r->fLocked = locked;
  r->fFirst = first;
  r->fCount = selection ? selection->Count() : set ? set->Count() : 0;
  return r;
}

CDBZkQueryResult* CDBZkIndex::QueryByKey(CDBZkQueryOptions* options, int32_t, int32_t, CDBZkBaseContext* ctx,
                                         VError* err) {
  VError e = VE_OK;
  mosa::VRefPtr<CDBZkSelection> sel;
  if (options && options->GetSourceSelection()) {
    if (options->GetSourceSelection()->GetTable() != fTable) return Report(err, DBZkError(kErrBadArgument)), nullptr;
    sel = mosa::VRefPtr<CDBZkSelection>(fTable->NewSelection(3));
    e = sel->FromRecordNumbers(options->GetSourceSelection()->RecordNumbers());
  } else {
    sel = mosa::VRefPtr<CDBZkSelection>(fTable->SelectAllRecords(ctx, &e));
  }
  if (!sel || e != VE_OK) return Report(err, e != VE_OK ? e : DBZkError(kErrBadArgument)), nullptr;
  std::vector<std::pair<int32_t, bool>> keys;
  for (int32_t f : GetFields()) keys.emplace_back(f, true);
  if ((e = sel->Sort(keys, ctx, nullptr)) != VE_OK) return Report(err, e), nullptr;
  if (options && options->GetRecordLimit() >= 0 && sel->Count() > options->GetRecordLimit()) {
    sel->Reduce(options->GetRecordLimit());
  }
  auto* r = new CDBZkQueryResult();
  r->fCount = sel->Count();
  r->fSelection = sel.Get();
  r->fSelection->Retain();
  Report(err, VE_OK);
  return r;
}

}  // namespace dbmg
