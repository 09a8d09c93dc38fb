// SQLite row store: predicates rendered to SQL with bound values, and the functions they call.
#include <sqlite3.h>

#include "platform/dbmg/core/DBZkIntlManager.h"
#include "platform/dbmg/sqlite/DBZkSqliteStore.h"

namespace dbmg {

namespace {

constexpr const char* kSetPointerType = "zkset";

std::u16string ArgText(sqlite3_value* v) {
  const void* p = sqlite3_value_text16(v);
  int n = sqlite3_value_bytes16(v);
  return p ? std::u16string(static_cast<const char16_t*>(p), size_t(n) / 2) : std::u16string();
}

// zk_match(text, pattern): '@' pattern match by the base's collation; NULL for a NULL text.
void MatchFn(sqlite3_context* cx, int, sqlite3_value** argv) {
  auto* intl = *static_cast<CDBZkIntlManager**>(sqlite3_user_data(cx));
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
    sqlite3_result_null(cx);
    return;
  }
  sqlite3_result_int(cx, intl->Matches(ArgText(argv[0]), ArgText(argv[1])) ? 1 : 0);
}

// zk_keyword(text, word): the text holds the word.
void KeywordFn(sqlite3_context* cx, int, sqlite3_value** argv) {
  auto* intl = *static_cast<CDBZkIntlManager**>(sqlite3_user_data(cx));
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
    sqlite3_result_null(cx);
    return;
  }
  sqlite3_result_int(cx, DBZkKeywordMatch(intl, ArgText(argv[0]), ArgText(argv[1])) ? 1 : 0);
}

// zk_inset(recno, set): the record number is in a set bound as a pointer.
void InSetFn(sqlite3_context* cx, int, sqlite3_value** argv) {
  auto* set = static_cast<const std::unordered_set<int32_t>*>(sqlite3_value_pointer(argv[1], kSetPointerType));
  sqlite3_result_int(cx, set && set->count(int32_t(sqlite3_value_int64(argv[0]))) ? 1 : 0);
}

void BindValue(sqlite3_stmt* st, int i, const DBZkCell& c) {
  switch (c.GetValueKind()) {
    case VK_REAL: sqlite3_bind_double(st, i, c.GetReal()); break;
    case VK_FLOAT: case VK_STRING: case VK_TEXT:
      sqlite3_bind_text16(st, i, c.GetString().data(), int(c.GetString().size() * 2), SQLITE_TRANSIENT);
      break;
    case VK_BLOB: case VK_IMAGE: case VK_UUID:
      if (c.GetBytes().empty()) sqlite3_bind_zeroblob(st, i, 0);
      else sqlite3_bind_blob64(st, i, c.GetBytes().data(), c.GetBytes().size(), SQLITE_TRANSIENT);
      break;
    default: sqlite3_bind_int64(st, i, c.GetLong8()); break;
  }
}

bool IsTextKind(int k) { return k == VK_STRING || k == VK_TEXT; }

const char* Operator(int32_t comp) {
  switch (comp) {
    case kCompEqual: return "=";
    case kCompNotEqual: return "<>";
    case kCompGreater: return ">";
    case kCompGreaterOrEqual: return ">=";
    case kCompLess: return "<";
    case kCompLessOrEqual: return "<=";
    default: return nullptr;
  }
}

// A bound value: a cell or a set pointer.
struct Bind {
  const DBZkCell* cell = nullptr;
  const std::unordered_set<int32_t>* set = nullptr;
};

class Renderer {
public:
  Renderer(const std::string& ns, const DBZkCatalogue& cat, const CDBZkIntlManager* intl)
      : fNs(ns), fCat(cat), fIntl(intl) {}
  std::string sql;
  std::vector<Bind> binds;

  // tables[d] is the table of alias t<d>.
  VError Render(const DBZkPredicate& p, std::vector<int32_t>& tables) {
    size_t d = tables.size() - 1;
    std::string alias = "t" + std::to_string(d);
    const DBZkTableDef* t = fCat.Table(tables[d]);
    if (!t) return DBZkError(kErrBadArgument);
    switch (p.kind) {
      case DBZkPredicate::kAll: sql += "1"; return VE_OK;
      case DBZkPredicate::kCompare: {
        const DBZkFieldDef* f = t->Field(p.field);
        if (!f || f->kind == VK_FLOAT) return DBZkError(kErrNotSupported);
        std::string col = alias + ".f_" + std::to_string(f->number);
        int32_t comp = PlainComparator(p.comparator);
        if (p.value.IsNull()) {
          sql += comp == kCompEqual ? "(" + col + " IS NULL)" : comp == kCompNotEqual ? "(" + col + " IS NOT NULL)" : "0";
          return VE_OK;
        }
        if (comp == kCompKeyword) {
          if (!IsTextKind(f->kind)) { sql += "0"; return VE_OK; }
          sql += "COALESCE(zk_keyword(" + col + ", ?), 0)";
        } else if (IsTextKind(f->kind) && (comp == kCompEqual || comp == kCompNotEqual) &&
                   fIntl->HasWildcard(p.value.GetString())) {
          sql += std::string("COALESCE(") + (comp == kCompNotEqual ? "NOT " : "") + "zk_match(" + col + ", ?), 0)";
        } else {
          const char* op = Operator(comp);
          if (!op) return DBZkError(kErrBadArgument);
          sql += "COALESCE(" + col + " " + op + " ?, 0)";
        }
        binds.push_back({&p.value, nullptr});
        return VE_OK;
      }
      case DBZkPredicate::kColumns: {
        if (size_t(p.up) > d) return DBZkError(kErrBadArgument);
        const DBZkTableDef* t2 = fCat.Table(tables[d - size_t(p.up)]);
        const DBZkFieldDef* f = t->Field(p.field);
        const DBZkFieldDef* f2 = t2 ? t2->Field(p.field2) : nullptr;
        const char* op = Operator(PlainComparator(p.comparator));
        if (!f || !f2 || !op) return DBZkError(kErrBadArgument);
        if (f->kind == VK_FLOAT || f2->kind == VK_FLOAT) return DBZkError(kErrNotSupported);
        sql += "COALESCE(" + alias + ".f_" + std::to_string(f->number) + " " + op + " t" +
               std::to_string(d - size_t(p.up)) + ".f_" + std::to_string(f2->number) + ", 0)";
        return VE_OK;
      }
      case DBZkPredicate::kInSet:
        sql += "zk_inset(" + alias + ".recno, ?)";
        binds.push_back({nullptr, p.set});
        return VE_OK;
      case DBZkPredicate::kExists: {
        const DBZkTableDef* rt = fCat.Table(p.table);
        if (!rt || !rt->Field(p.relatedField) || !t->Field(p.outerField) || p.children.size() != 1) {
          return DBZkError(kErrBadArgument);
        }
        std::string inner = "t" + std::to_string(d + 1);
        sql += "EXISTS(SELECT 1 FROM " + QuoteIdentifier(fNs + "_" + std::to_string(p.table)) + " " + inner +
               " WHERE " + inner + ".f_" + std::to_string(p.relatedField) + " = " + alias + ".f_" +
               std::to_string(p.outerField) + " AND ";
        tables.push_back(p.table);
        VError e = Render(p.children[0], tables);
        tables.pop_back();
        sql += ")";
        return e;
      }
      case DBZkPredicate::kAnd: case DBZkPredicate::kOr: case DBZkPredicate::kAndNot: {
        if (p.children.size() != 2) return DBZkError(kErrBadArgument);
        sql += "(";
        VError e = Render(p.children[0], tables);
        if (e != VE_OK) return e;
        sql += p.kind == DBZkPredicate::kAnd ? " AND " : p.kind == DBZkPredicate::kOr ? " OR " : " AND NOT ";
        e = Render(p.children[1], tables);
        sql += ")";
        return e;
      }
      default: return DBZkError(kErrNotSupported);
    }
  }

private:
  const std::string& fNs;
  const DBZkCatalogue& fCat;
  const CDBZkIntlManager* fIntl;
};

}  // namespace

void DBZkSqliteStore::InstallQueryFunctions() {
  const int flags = SQLITE_UTF16LE | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY;
  sqlite3_create_function_v2(fDb, "zk_match", 2, flags, &fIntl, MatchFn, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(fDb, "zk_keyword", 2, flags, &fIntl, KeywordFn, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(fDb, "zk_inset", 2, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, InSetFn, nullptr, nullptr,
                             nullptr);
}

VError DBZkSqliteStore::SelectByPredicate(const std::string& ns, const DBZkCatalogue& cat, int32_t table,
                                          const DBZkPredicate& p, std::vector<int32_t>* out) {
  out->clear();
  if (!cat.Table(table)) return DBZkError(kErrBadArgument);
  std::lock_guard<std::recursive_mutex> g(fMutex);
  Renderer r(ns, cat, fIntl);
  r.sql = "SELECT t0.recno FROM " + QuoteIdentifier(ns + "_" + std::to_string(table)) + " t0 WHERE ";
  std::vector<int32_t> tables{table};
  VError e = r.Render(p, tables);
  if (e != VE_OK) return e;
  r.sql += " ORDER BY t0.recno";
  // Statements built from predicates are not cached: their text varies with the criteria.
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(fDb, r.sql.c_str(), int(r.sql.size()), &st, nullptr);
  if (rc != SQLITE_OK) return MapError(rc);
  for (size_t i = 0; i < r.binds.size(); ++i) {
    if (r.binds[i].cell) BindValue(st, int(i + 1), *r.binds[i].cell);
    else sqlite3_bind_pointer(st, int(i + 1), const_cast<std::unordered_set<int32_t>*>(r.binds[i].set),
                              kSetPointerType, nullptr);
  }
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) out->push_back(sqlite3_column_int(st, 0));
  sqlite3_finalize(st);
  return rc == SQLITE_DONE ? VE_OK : MapError(rc);
}

}  // namespace dbmg
