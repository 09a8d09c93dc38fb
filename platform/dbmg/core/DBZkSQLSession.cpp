// SQL sessions of the SQL server component: parsing, views, reads, writes through engine records.
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string_view>

#include "platform/dbmg/core/DBZkBaseCore.h"
#include "platform/dbmg/core/DBZkSQLServer.h"
#include "platform/dbmg/core/DBZkValues.h"
#include "platform/dbmg/sqlite/DBZkSqliteStore.h"
#include "platform/mosa/core/VBlob.h"
#include "platform/mosa/core/VEmpty.h"
#include "platform/mosa/core/VLong.h"
#include "platform/mosa/core/VReal.h"
#include "platform/mosa/core/VString.h"

namespace dbmg {

// The views' column holding the record number (left out of the rows a client reads).
constexpr char16_t kSQLRecnoColumn[] = u"__zk_recno";

using SQLRow = std::vector<std::unique_ptr<mosa::VValue>>;

struct DBZkSQLSession {
  int64_t id = 0;
  int32_t kind = 0;
  mosa::VRefPtr<CDBZkBase> base;
  mosa::VRefPtr<CDBZkBaseContext> context;
  std::vector<DBZkSQLStatement> statements;
  // Views of the base: built for this store and structure stamp.
  const void* viewStore = nullptr;
  uint32_t viewStamp = 0;
  // Row table (lower case) -> its view's name (UTF-8, lower case) and the columns the view shows.
  struct ViewSource {
    std::string view;
    std::set<std::string> columns;
  };
  std::map<std::string, ViewSource> viewSources;
  // Text collations by case byte (0 case ignored, 1 case counts), made from the base's on first use.
  mosa::VRefPtr<CDBZkIntlManager> collations[2];
  uint8_t caseByte = 1;  // of the last read
  // The last result.
  bool executed = false;
  bool isRead = false;
  std::u16string sql;  // of the last read
  std::vector<std::unique_ptr<mosa::VValue>> bound;
  std::vector<std::u16string> columns;
  // Values row after row, columns.size() to a row.
  std::vector<std::unique_ptr<mosa::VValue>> values;
  int64_t RowCount() const { return columns.empty() ? 0 : int64_t(values.size() / columns.size()); }
};

namespace {

std::u16string SqlSessionLower(std::u16string_view s) {
  std::u16string u(s);
  for (char16_t& c : u) if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
  return u;
}

// ASCII lower case, as SQLite folds names.
std::string SqlSessionFold(std::string_view s) {
  std::string u(s);
  for (char& c : u) if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return u;
}

// What one statement's preparation has reached: the row tables read through their views.
struct SqlSessionAuthScope {
  const std::map<std::string, DBZkSQLSession::ViewSource>* sources = nullptr;
  std::set<std::string> reached;
};

// Reads see our views and, through them, the columns of their row tables; nothing else is allowed.
int SqlSessionAuthorizer(void* data, int action, const char* a3, const char* a4, const char* db, const char* view) {
  auto* scope = static_cast<SqlSessionAuthScope*>(data);
  switch (action) {
    case SQLITE_SELECT:
    case SQLITE_RECURSIVE:
      return SQLITE_OK;
    case SQLITE_FUNCTION: {
      // The engine's own functions serve its statements only.
      std::string_view name = a4 ? a4 : "";
      bool own = name.size() >= 3 && (name[0] == 'z' || name[0] == 'Z') && (name[1] == 'k' || name[1] == 'K') && name[2] == '_';
      return own || name == "load_extension" ? SQLITE_DENY : SQLITE_OK;
    }
    case SQLITE_READ: {
      if (db && std::string_view(db) == "temp") return SQLITE_OK;
      if (!scope || !scope->sources || !a3 || !a4) return SQLITE_DENY;
      std::string table = SqlSessionFold(a3);
      auto found = scope->sources->find(table);
      if (found == scope->sources->end()) return SQLITE_DENY;
      // A column the view shows, read inside the view of that name (a subquery named like it reads
      // no more than the view does).
      if (view && SqlSessionFold(view) == found->second.view && found->second.columns.count(SqlSessionFold(a4))) {
        scope->reached.insert(table);
        return SQLITE_OK;
      }
      // No column read: the row table a view brought into the statement once flattened into it.
      if (!view && !*a4 && scope->reached.count(table)) return SQLITE_OK;
      return SQLITE_DENY;
    }
    default:
      return SQLITE_DENY;
  }
}

VError SqlSessionError(int32_t n, std::u16string* text = nullptr, const std::u16string& message = {}) {
  if (text && !message.empty()) *text = message;
  return SQLServerError(n);
}

std::u16string SqlSessionDbMessage(sqlite3* db) {
  const void* m = sqlite3_errmsg16(db);
  return m ? std::u16string(static_cast<const char16_t*>(m)) : std::u16string();
}

// The data store's connection, or null.
DBZkSqliteStore* SqlSessionStore(CDBZkBase* base) {
  DBZkBaseCore* c = base ? base->Core() : nullptr;
  return c ? dynamic_cast<DBZkSqliteStore*>(c->dataStore.get()) : nullptr;
}

// The collation of the views' text columns: the one of the statement running on this thread.
thread_local const CDBZkIntlManager* tSqlCollation = nullptr;

int SqlSessionCollate(void*, int la, const void* a, int lb, const void* b) {
  const auto* x = static_cast<const char16_t*>(a);
  const auto* y = static_cast<const char16_t*>(b);
  if (tSqlCollation) return tSqlCollation->Compare(x, la / 2, y, lb / 2);
  return std::u16string_view(x, size_t(la) / 2).compare(std::u16string_view(y, size_t(lb) / 2));
}

// The session's collation for a case byte: the base's dialect, case counting or not.
const CDBZkIntlManager* SqlSessionCollation(DBZkSQLSession* s, uint8_t caseByte) {
  size_t k = caseByte ? 1 : 0;
  if (!s->collations[k]) {
    CDBZkIntlManager* intl = s->base->GetIntlManager();
    std::string dialect = intl ? intl->GetDialect() : "root";
    uint8_t options = intl ? intl->GetCollationOptions() : 0;
    options = k ? uint8_t(options | kCollateCase | kCollateDiacritical) : uint8_t(options & ~kCollateCase);
    s->collations[k] = mosa::VRefPtr<CDBZkIntlManager>(CDBZkIntlManager::New(dialect, options, intl ? intl->GetWildcard() : u'@'));
  }
  return s->collations[k].Get();
}

// Names of the engine's own objects (its name spaces before "_"): a view of that name would hide
// one of them, now or once made, from the engine's statements.
bool SqlSessionReservedName(const std::u16string& name) {
  std::u16string lower = SqlSessionLower(name);
  size_t bar = lower.find(u'_');
  if (bar == std::u16string::npos) return false;
  std::u16string_view prefix = std::u16string_view(lower).substr(0, bar);
  for (std::u16string_view ns : {u"d", u"s", u"i", u"zk", u"zkprev", u"sprev", u"sqlite"}) if (prefix == ns) return true;
  return false;
}

// Drops the temporary views and makes one per table whose name no object of the file uses.
VError SqlSessionBuildViews(DBZkSQLSession* s, DBZkSqliteStore* store) {
  DBZkBaseCore* c = s->base->Core();
  sqlite3* db = store->Connection();
  std::vector<std::string> old;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT name FROM temp.sqlite_master WHERE type = 'view'", -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) old.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  }
  sqlite3_finalize(st);
  for (const std::string& v : old) sqlite3_exec(db, ("DROP VIEW temp." + QuoteIdentifier(v)).c_str(), nullptr, nullptr, nullptr);
  sqlite3_create_collation_v2(db, "zk_sql", SQLITE_UTF16LE, nullptr, SqlSessionCollate, nullptr);
  s->viewSources.clear();
  sqlite3_stmt* used = nullptr;
  sqlite3_prepare_v2(db, "SELECT 1 FROM main.sqlite_master WHERE name = ?1 COLLATE NOCASE", -1, &used, nullptr);
  for (const DBZkTableDef& t : c->cat.tables) {
    if (t.name.empty() || SqlSessionReservedName(t.name)) continue;
    bool taken = false;
    if (used) {
      sqlite3_reset(used);
      sqlite3_bind_text16(used, 1, t.name.data(), int(t.name.size() * 2), SQLITE_TRANSIENT);
      taken = sqlite3_step(used) == SQLITE_ROW;
    }
    if (taken) continue;  // would hide one of the engine's own tables
    std::u16string sql = u"CREATE TEMP VIEW " + QuoteSQLName(t.name) + u" AS SELECT recno AS " + QuoteSQLName(kSQLRecnoColumn);
    DBZkSQLSession::ViewSource source{SqlSessionFold(mosa::VString(t.name).ToUTF8()), {"recno"}};
    for (const DBZkFieldDef& f : t.fields) {
      if (f.kind == VK_SUBTABLE || f.name.empty()) continue;
      std::string col = "f_" + std::to_string(f.number);
      source.columns.insert(col);
      sql += u", " + QuoteSQLName(std::u16string(col.begin(), col.end()));
      if (f.kind == VK_STRING || f.kind == VK_TEXT) sql += u" COLLATE zk_sql";
      sql += u" AS " + QuoteSQLName(f.name);
    }
    std::string table = c->dataNs + "_" + std::to_string(t.number);
    sql += u" FROM main." + QuoteSQLName(std::u16string(table.begin(), table.end()));
    sqlite3_stmt* make = nullptr;
    if (sqlite3_prepare16_v2(db, sql.data(), int(sql.size() * 2), &make, nullptr) == SQLITE_OK && sqlite3_step(make) == SQLITE_DONE)
      s->viewSources[SqlSessionFold(table)] = std::move(source);
    sqlite3_finalize(make);
  }
  sqlite3_finalize(used);
  s->viewStore = store;
  s->viewStamp = s->base->GetStructureStamp();
  return VE_OK;
}

VError SqlSessionBind(sqlite3_stmt* st, const std::vector<const mosa::VValue*>& values) {
  int n = sqlite3_bind_parameter_count(st);
  for (int i = 1; i <= n; ++i) {
    // Only our numbered parameters are ever bound.
    // (A number no reference of the statement uses has no name: nothing to bind.)
    const char* name = sqlite3_bind_parameter_name(st, i);
    if (!name) continue;
    if (std::string_view(name) != "?" + std::to_string(i)) return SQLServerError(kErrSQLRefused);
    if (size_t(i) > values.size()) return SQLServerError(kErrSQLMissingValue);
    const mosa::VValue* v = values[size_t(i - 1)];
    if (!v || v->IsNull() || v->GetValueKind() == VK_EMPTY) {
      sqlite3_bind_null(st, i);
      continue;
    }
    const auto* single = static_cast<const mosa::VValueSingle*>(v);
    switch (v->GetValueKind()) {
      case VK_BOOLEAN: case VK_BYTE: case VK_WORD: case VK_LONG: case VK_LONG8: case VK_TIME: case VK_DURATION:
        sqlite3_bind_int64(st, i, single->GetLong8());
        break;
      case VK_REAL:
        sqlite3_bind_double(st, i, single->GetReal());
        break;
      case VK_BLOB: case VK_IMAGE: {
        const auto* blob = static_cast<const mosa::VBlob*>(v);
        std::vector<uint8_t> bytes(size_t(blob->GetSize()));
        int64_t got = 0;
        if (!bytes.empty()) blob->GetData(bytes.data(), int64_t(bytes.size()), 0, &got);
        sqlite3_bind_blob64(st, i, bytes.data(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
        break;
      }
      default: {
        mosa::VString text;
        single->GetString(text);
        std::u16string_view u = text.View();
        sqlite3_bind_text16(st, i, u.data(), int(u.size() * 2), SQLITE_TRANSIENT);
        break;
      }
    }
  }
  return VE_OK;
}

// A column of a read: its place in the statement and the kind of the field it comes from (VK_EMPTY:
// an expression, read by its SQLite type).
struct SqlColumn {
  int index;
  DBZkValueKind kind;
};

std::unique_ptr<mosa::VValue> SqlSessionColumnValue(sqlite3_stmt* st, int col, DBZkValueKind kind = VK_EMPTY) {
  if (kind != VK_EMPTY) {
    const bool null = sqlite3_column_type(st, col) == SQLITE_NULL;
    // Common kinds straight from the column; the others through a cell of the field's kind.
    if (!null && (kind == VK_STRING || kind == VK_TEXT)) {
      const auto* p = static_cast<const char16_t*>(sqlite3_column_text16(st, col));
      return std::make_unique<mosa::VString>(std::u16string_view(p, size_t(sqlite3_column_bytes16(st, col)) / 2));
    }
    if (!null && kind == VK_LONG) return std::make_unique<mosa::VLong>(int32_t(sqlite3_column_int64(st, col)));
    if (!null && kind == VK_LONG8) return std::make_unique<mosa::VLong8>(sqlite3_column_int64(st, col));
    if (!null && kind == VK_REAL) return std::make_unique<mosa::VReal>(sqlite3_column_double(st, col));
    std::unique_ptr<mosa::VValue> v(NewValueForKind(kind));
    if (v) {
      DBZkCell cell(kind);
      if (sqlite3_column_type(st, col) != SQLITE_NULL) {
        switch (kind) {
          case VK_REAL: cell.SetReal(sqlite3_column_double(st, col)); break;
          case VK_STRING: case VK_TEXT: case VK_FLOAT: {
            const auto* p = static_cast<const char16_t*>(sqlite3_column_text16(st, col));
            cell.SetString(p, size_t(sqlite3_column_bytes16(st, col)) / 2);
            break;
          }
          case VK_BLOB: case VK_IMAGE: case VK_UUID:
            cell.FromData(sqlite3_column_blob(st, col), sqlite3_column_bytes(st, col));
            break;
          default: cell.SetLong8(sqlite3_column_int64(st, col)); break;
        }
      }
      CellIntoValue(cell, v.get());
      return v;
    }
  }
  switch (sqlite3_column_type(st, col)) {
    case SQLITE_INTEGER:
      return std::make_unique<mosa::VLong8>(sqlite3_column_int64(st, col));
    case SQLITE_FLOAT:
      return std::make_unique<mosa::VReal>(sqlite3_column_double(st, col));
    case SQLITE_TEXT: {
      const auto* p = static_cast<const char16_t*>(sqlite3_column_text16(st, col));
      return std::make_unique<mosa::VString>(std::u16string_view(p, size_t(sqlite3_column_bytes16(st, col)) / 2));
    }
    case SQLITE_BLOB:
      return std::make_unique<mosa::VBlobWithPtr>(sqlite3_column_blob(st, col), sqlite3_column_bytes(st, col), true);
    default:
      return std::make_unique<mosa::VEmpty>();
  }
}

// Runs a read (views first), handing each row to row; the statement is finalised before it returns.
template <class RowFn>
VError SqlSessionRead(DBZkSQLSession* s, const std::u16string& sql, const std::vector<const mosa::VValue*>& values,
                      uint8_t caseByte, std::u16string* errorText, std::vector<std::u16string>* columns, RowFn&& row) {
  DBZkSqliteStore* store = SqlSessionStore(s->base.Get());
  if (!store) return SqlSessionError(kErrSQLNotAvailable, errorText, u"No database.");
  DBZkBaseCore* c = s->base->Core();
  std::lock_guard<std::recursive_mutex> gc(c->mutex);
  std::lock_guard<std::recursive_mutex> gs(store->Mutex());
  sqlite3* db = store->Connection();
  struct CollationScope {
    const CDBZkIntlManager* saved = tSqlCollation;
    ~CollationScope() { tSqlCollation = saved; }
  } scope;
  tSqlCollation = SqlSessionCollation(s, caseByte);
  sqlite3_stmt* st = nullptr;
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Views left from an earlier structure, or gone with a rolled-back backend transaction: rebuilt.
    if (attempt > 0 || s->viewStore != store || s->viewStamp != s->base->GetStructureStamp()) SqlSessionBuildViews(s, store);
    SqlSessionAuthScope auth{&s->viewSources, {}};
    sqlite3_set_authorizer(db, SqlSessionAuthorizer, &auth);
    int rc = sqlite3_prepare16_v3(db, sql.data(), int(sql.size() * 2), 0, &st, nullptr);
    sqlite3_set_authorizer(db, nullptr, nullptr);
    if (rc == SQLITE_OK && st) break;
    if (errorText) *errorText = SqlSessionDbMessage(db);
    sqlite3_finalize(st);
    st = nullptr;
  }
  if (!st) return SQLServerError(kErrSQLRefused);
  if (!sqlite3_stmt_readonly(st)) {
    sqlite3_finalize(st);
    return SqlSessionError(kErrSQLRefused, errorText, u"Only reads run here.");
  }
  VError e = SqlSessionBind(st, values);
  std::vector<SqlColumn> keep;
  int n = sqlite3_column_count(st);
  const std::string rowTable = c->dataNs + "_";
  for (int k = 0; k < n; ++k) {
    const void* name = sqlite3_column_name16(st, k);
    std::u16string u = name ? std::u16string(static_cast<const char16_t*>(name)) : std::u16string();
    if (columns && u == kSQLRecnoColumn) continue;
    // A field read through a view keeps the field's kind.
    SqlColumn col{k, VK_EMPTY};
    const char* dbName = sqlite3_column_database_name(st, k);
    const char* table = sqlite3_column_table_name(st, k);
    const char* origin = sqlite3_column_origin_name(st, k);
    if (dbName && table && origin && std::string_view(dbName) == "main" && std::string_view(table).rfind(rowTable, 0) == 0 &&
        std::string_view(origin).rfind("f_", 0) == 0) {
      const DBZkTableDef* t = c->cat.Table(std::atoi(table + rowTable.size()));
      const DBZkFieldDef* f = t ? t->Field(std::atoi(origin + 2)) : nullptr;
      if (f && f->kind != VK_SUBTABLE) col.kind = DBZkValueKind(f->kind);
    }
    keep.push_back(col);
    if (columns) columns->push_back(u);
  }
  int rc = SQLITE_DONE;
  while (e == VE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) row(st, keep);
  if (e == VE_OK && rc != SQLITE_DONE) {
    if (errorText) *errorText = SqlSessionDbMessage(db);
    e = SQLServerError(kErrSQLRefused);
  }
  sqlite3_finalize(st);
  return e;
}

// The name a token stands for (words as written).
std::u16string SqlSessionName(const std::u16string& sql, const DBZkSQLToken& t) {
  return t.kind == DBZkSQLTokenKind::kName ? t.value : sql.substr(t.begin, t.end - t.begin);
}

const DBZkTableDef* SqlSessionTable(DBZkBaseCore* c, const std::u16string& name) {
  std::u16string want = SqlSessionLower(name);
  for (const DBZkTableDef& t : c->cat.tables) if (!t.name.empty() && SqlSessionLower(t.name) == want) return &t;
  return nullptr;
}

int32_t SqlSessionField(const DBZkTableDef& t, const std::u16string& name) {
  std::u16string want = SqlSessionLower(name);
  for (const DBZkFieldDef& f : t.fields) if (f.kind != VK_SUBTABLE && SqlSessionLower(f.name) == want) return f.number;
  return -1;
}

// Index of the first token at depth 0 from `from` that is the word w, else npos.
size_t SqlSessionFindWord(const std::vector<DBZkSQLToken>& tokens, size_t from, std::u16string_view w) {
  int depth = 0;
  for (size_t k = from; k < tokens.size(); ++k) {
    const DBZkSQLToken& t = tokens[k];
    if (t.kind == DBZkSQLTokenKind::kPunct && t.value == u"(") ++depth;
    else if (t.kind == DBZkSQLTokenKind::kPunct && t.value == u")") --depth;
    else if (depth == 0 && t.kind == DBZkSQLTokenKind::kWord && t.value == w) return k;
  }
  return std::u16string_view::npos;
}

// Field value from a copied SQL value.
VError SqlSessionSetField(CDBZkRecord* r, int32_t field, const mosa::VValue* src) {
  VError err = VE_OK;
  mosa::VValue* dest = r->GetFieldValue(field, true, &err);
  if (!dest) return err != VE_OK ? err : DBZkError(kErrBadArgument);
  if (!src || src->IsNull() || src->GetValueKind() == VK_EMPTY) {
    dest->SetNull(true);
    return VE_OK;
  }
  auto* d = static_cast<mosa::VValueSingle*>(dest);
  const auto* v = static_cast<const mosa::VValueSingle*>(src);
  bool destBlob = dest->GetValueKind() == VK_BLOB || dest->GetValueKind() == VK_IMAGE;
  if (destBlob && src->GetValueKind() == VK_BLOB) {
    const auto* b = static_cast<const mosa::VBlob*>(src);
    std::vector<uint8_t> bytes(size_t(b->GetSize()));
    int64_t got = 0;
    if (!bytes.empty()) b->GetData(bytes.data(), int64_t(bytes.size()), 0, &got);
    auto* db = static_cast<mosa::VBlob*>(dest);
    db->SetNull(false);
    db->SetSize(0);
    return bytes.empty() ? VE_OK : db->PutData(bytes.data(), int64_t(bytes.size()), 0);
  }
  dest->SetNull(false);
  switch (src->GetValueKind()) {
    case VK_LONG8: d->FromLong8(v->GetLong8()); break;
    case VK_REAL: d->FromReal(v->GetReal()); break;
    default: {
      mosa::VString text;
      v->GetString(text);
      d->FromString(text);
      break;
    }
  }
  return VE_OK;
}

// Runs fn inside a transaction level of the context: kept on success, undone on failure.
template <class Fn>
VError SqlSessionInTransaction(CDBZkBaseContext* ctx, Fn&& fn) {
  VError e = ctx->StartTransaction();
  if (e != VE_OK) return e;
  e = fn();
  if (e == VE_OK) e = ctx->ValidateTransaction();
  else ctx->CancelTransaction();
  return e;
}

std::vector<const mosa::VValue*> SqlSessionPointers(const std::vector<std::unique_ptr<mosa::VValue>>& v) {
  std::vector<const mosa::VValue*> out;
  for (const auto& p : v) out.push_back(p.get());
  return out;
}

// INSERT, UPDATE and DELETE: the records and values are read first, then written through records.
VError SqlSessionWrite(DBZkSQLSession* s, const DBZkSQLStatement& st, const std::vector<DBZkSQLToken>& tokens,
                       const std::vector<const mosa::VValue*>& values, uint8_t caseByte, std::u16string* errorText,
                       int64_t* changed) {
  DBZkBaseCore* c = s->base->Core();
  const std::u16string& sql = st.sql;
  const std::u16string verb = tokens[0].value;
  size_t nameAt = verb == u"UPDATE" ? 1 : 2;
  if (tokens.size() <= nameAt || (verb != u"UPDATE" && tokens[1].value != (verb == u"INSERT" ? u"INTO" : u"FROM")))
    return SqlSessionError(kErrSQLRefused, errorText, u"Unexpected statement form.");
  std::u16string tableName = SqlSessionName(sql, tokens[nameAt]);
  const DBZkTableDef* def = SqlSessionTable(c, tableName);
  if (!def) return SqlSessionError(kErrSQLUnknownTable, errorText, u"Unknown table: " + tableName);
  const int32_t tableNumber = def->number;
  std::u16string view = QuoteSQLName(def->name);
  std::vector<int32_t> fields;
  std::u16string select;
  bool insert = verb == u"INSERT";
  if (insert) {
    size_t k = nameAt + 1;
    if (k < tokens.size() && tokens[k].value == u"(") {
      for (++k; k < tokens.size() && tokens[k].value != u")"; ++k) {
        if (tokens[k].value == u",") continue;
        int32_t f = SqlSessionField(*def, SqlSessionName(sql, tokens[k]));
        if (f < 0) return SqlSessionError(kErrSQLUnknownColumn, errorText, u"Unknown column: " + SqlSessionName(sql, tokens[k]));
        fields.push_back(f);
      }
      ++k;
    } else {
      for (const DBZkFieldDef& f : def->fields) if (f.kind != VK_SUBTABLE) fields.push_back(f.number);
    }
    if (k >= tokens.size() || (tokens[k].value != u"VALUES" && tokens[k].value != u"SELECT" && tokens[k].value != u"WITH"))
      return SqlSessionError(kErrSQLRefused, errorText, u"VALUES or SELECT expected.");
    select = sql.substr(tokens[k].begin);
  } else if (verb == u"UPDATE") {
    if (tokens.size() < 3 || tokens[2].value != u"SET") return SqlSessionError(kErrSQLRefused, errorText, u"SET expected.");
    size_t where = SqlSessionFindWord(tokens, 3, u"WHERE");
    size_t end = where == std::u16string_view::npos ? tokens.size() : where;
    select = u"SELECT " + QuoteSQLName(kSQLRecnoColumn);
    size_t k = 3;
    while (k < end) {
      if (k + 1 >= end || tokens[k + 1].value != u"=") return SqlSessionError(kErrSQLRefused, errorText, u"column = value expected.");
      int32_t f = SqlSessionField(*def, SqlSessionName(sql, tokens[k]));
      if (f < 0) return SqlSessionError(kErrSQLUnknownColumn, errorText, u"Unknown column: " + SqlSessionName(sql, tokens[k]));
      fields.push_back(f);
      size_t first = k + 2, last = first;
      int depth = 0;
      while (last < end && !(depth == 0 && tokens[last].value == u",")) {
        if (tokens[last].value == u"(") ++depth;
        if (tokens[last].value == u")") --depth;
        ++last;
      }
      if (last == first) return SqlSessionError(kErrSQLRefused, errorText, u"Value expected.");
      select += u", (" + sql.substr(tokens[first].begin, tokens[last - 1].end - tokens[first].begin) + u")";
      k = last + 1;
    }
    select += u" FROM " + view;
    if (where != std::u16string_view::npos) select += u" " + sql.substr(tokens[where].begin);
  } else {
    select = u"SELECT " + QuoteSQLName(kSQLRecnoColumn) + u" FROM " + view;
    if (tokens.size() > 3 && tokens[3].value == u"WHERE") select += u" " + sql.substr(tokens[3].begin);
    else if (tokens.size() > 3) return SqlSessionError(kErrSQLRefused, errorText, u"WHERE expected.");
  }
  // Everything the write needs, copied out before any record is touched.
  std::vector<SQLRow> rows;
  VError e = SqlSessionRead(s, select, values, caseByte, errorText, nullptr, [&](sqlite3_stmt* q, const std::vector<SqlColumn>& keep) {
    SQLRow r;
    for (const SqlColumn& k : keep) r.push_back(SqlSessionColumnValue(q, k.index));
    rows.push_back(std::move(r));
  });
  if (e != VE_OK) return e;
  mosa::VRefPtr<CDBZkTable> table(s->base->RetainNthTable(tableNumber));
  if (!table) return SqlSessionError(kErrSQLUnknownTable, errorText, u"Unknown table: " + tableName);
  CDBZkBaseContext* ctx = s->context.Get();
  *changed = int64_t(rows.size());
  return SqlSessionInTransaction(ctx, [&]() -> VError {
    if (insert) {
      for (const SQLRow& r : rows) {
        if (r.size() != fields.size()) return SqlSessionError(kErrSQLRefused, errorText, u"Values do not match the columns.");
        VError err = VE_OK;
        mosa::VRefPtr<CDBZkRecord> rec(table->NewRecord(ctx, &err));
        if (!rec) return err;
        for (size_t k = 0; k < fields.size(); ++k) {
          if ((err = SqlSessionSetField(rec.Get(), fields[k], r[k].get())) != VE_OK) return err;
        }
        if (!rec->Save(&err)) return SqlSessionError(kErrSQLWriteFailed, errorText, u"A record could not be saved.");
      }
      return VE_OK;
    }
    // Every record locked first: one held elsewhere fails the statement before anything changes.
    std::vector<mosa::VRefPtr<CDBZkRecord>> records;
    for (const SQLRow& r : rows) {
      int32_t recno = int32_t(static_cast<mosa::VValueSingle*>(r[0].get())->GetLong8());
      VError err = VE_OK;
      mosa::VRefPtr<CDBZkRecord> rec(table->LoadRecord(recno, true, ctx, &err));
      if (!rec) return err;
      if (rec->IsReadOnly()) return SqlSessionError(kErrSQLLocked, errorText, u"A record is locked.");
      records.push_back(std::move(rec));
    }
    for (size_t i = 0; i < records.size(); ++i) {
      VError err = VE_OK;
      if (verb == u"DELETE") {
        if ((err = table->DeleteRecord(records[i]->GetRecordNumber(), ctx)) != VE_OK)
          return SqlSessionError(kErrSQLWriteFailed, errorText, u"A record could not be deleted.");
        continue;
      }
      for (size_t k = 0; k < fields.size(); ++k) {
        if ((err = SqlSessionSetField(records[i].Get(), fields[k], rows[i][k + 1].get())) != VE_OK) return err;
      }
      if (!records[i]->Save(&err)) return SqlSessionError(kErrSQLWriteFailed, errorText, u"A record could not be saved.");
    }
    return VE_OK;
  });
}

// A column definition: name, type [(width)], then NOT NULL, NULL, UNIQUE or PRIMARY KEY.
struct SqlColumnDef {
  std::u16string name;
  DBZkValueKind kind = VK_EMPTY;
  int32_t width = 0;
  uint32_t flags = 0;
};

DBZkValueKind SqlSessionTypeKind(const std::u16string& type) {
  static const std::pair<const char16_t*, DBZkValueKind> kTypes[] = {
      {u"BOOLEAN", VK_BOOLEAN}, {u"BOOL", VK_BOOLEAN},   {u"SMALLINT", VK_WORD},  {u"INT16", VK_WORD},
      {u"INT", VK_LONG},        {u"INTEGER", VK_LONG},   {u"INT32", VK_LONG},     {u"BIGINT", VK_LONG8},
      {u"INT64", VK_LONG8},     {u"REAL", VK_REAL},      {u"DOUBLE", VK_REAL},    {u"FLOAT", VK_REAL},
      {u"NUMERIC", VK_FLOAT},   {u"VARCHAR", VK_STRING}, {u"CHAR", VK_STRING},    {u"STRING", VK_STRING},
      {u"TEXT", VK_TEXT},       {u"CLOB", VK_TEXT},      {u"BLOB", VK_BLOB_FIELD}, {u"PICTURE", VK_IMAGE},
      {u"TIMESTAMP", VK_TIME},  {u"DURATION", VK_DURATION}, {u"INTERVAL", VK_DURATION}, {u"UUID", VK_UUID}};
  for (auto [name, kind] : kTypes) if (type == name) return kind;
  return VK_EMPTY;
}

// Reads column definitions from tokens[k] up to the closing parenthesis (list) or the end.
bool SqlSessionColumnDefs(const std::u16string& sql, const std::vector<DBZkSQLToken>& tokens, size_t k, bool list,
                          std::vector<SqlColumnDef>* out, std::u16string* errorText) {
  while (k < tokens.size()) {
    SqlColumnDef d;
    if (tokens[k].kind != DBZkSQLTokenKind::kName && tokens[k].kind != DBZkSQLTokenKind::kWord) break;
    d.name = SqlSessionName(sql, tokens[k++]);
    if (k >= tokens.size() || (d.kind = SqlSessionTypeKind(tokens[k].value)) == VK_EMPTY) {
      if (errorText) *errorText = u"Unknown type for column " + d.name;
      return false;
    }
    ++k;
    if (k + 2 < tokens.size() && tokens[k].value == u"(" && tokens[k + 1].kind == DBZkSQLTokenKind::kNumber &&
        tokens[k + 2].value == u")") {
      d.width = int32_t(std::min<long>(std::strtol(std::string(tokens[k + 1].value.begin(), tokens[k + 1].value.end()).c_str(), nullptr, 10), 255));
      k += 3;
    }
    for (; k < tokens.size() && tokens[k].kind == DBZkSQLTokenKind::kWord; ++k) {
      const std::u16string& w = tokens[k].value;
      if (w == u"NOT" && k + 1 < tokens.size() && tokens[k + 1].value == u"NULL") d.flags |= kFieldMandatory, ++k;
      else if (w == u"UNIQUE") d.flags |= kFieldUnique;
      else if (w == u"PRIMARY" && k + 1 < tokens.size() && tokens[k + 1].value == u"KEY") d.flags |= kFieldUnique | kFieldMandatory, ++k;
      else if (w != u"NULL") break;
    }
    out->push_back(d);
    if (list && k < tokens.size() && tokens[k].value == u",") {
      ++k;
      continue;
    }
    if (list ? (k + 1 == tokens.size() && tokens[k].value == u")") : k == tokens.size()) return true;
    break;
  }
  if (errorText) *errorText = u"Column definitions expected.";
  return false;
}

// CREATE TABLE [IF NOT EXISTS] name (columns) and ALTER TABLE name ADD [COLUMN] column, through the
// engine's catalogue.
VError SqlSessionStructure(DBZkSQLSession* s, const DBZkSQLStatement& st, const std::vector<DBZkSQLToken>& tokens,
                           std::u16string* errorText) {
  const std::u16string& sql = st.sql;
  const bool create = tokens[0].value == u"CREATE";
  if (tokens.size() < 3 || tokens[1].value != u"TABLE" || (!create && tokens[0].value != u"ALTER"))
    return SqlSessionError(kErrSQLNotBuilt, errorText, u"Statement not built yet.");
  size_t k = 2;
  bool ifNotExists = false;
  if (create && k + 2 < tokens.size() && tokens[k].value == u"IF" && tokens[k + 1].value == u"NOT" && tokens[k + 2].value == u"EXISTS") {
    ifNotExists = true;
    k += 3;
  }
  if (k >= tokens.size()) return SqlSessionError(kErrSQLRefused, errorText, u"Table name expected.");
  const std::u16string name = SqlSessionName(sql, tokens[k++]);
  std::vector<SqlColumnDef> columns;
  int32_t existing = -1;
  {
    std::lock_guard<std::recursive_mutex> g(s->base->Core()->mutex);
    const DBZkTableDef* t = SqlSessionTable(s->base->Core(), name);
    if (t) existing = t->number;
  }
  if (create) {
    if (k >= tokens.size() || tokens[k].value != u"(") return SqlSessionError(kErrSQLRefused, errorText, u"( expected.");
    if (!SqlSessionColumnDefs(sql, tokens, k + 1, true, &columns, errorText)) return SQLServerError(kErrSQLRefused);
    if (existing >= 0) return ifNotExists ? VE_OK : SqlSessionError(kErrSQLRefused, errorText, u"The table exists: " + name);
  } else {
    if (existing < 0) return SqlSessionError(kErrSQLUnknownTable, errorText, u"Unknown table: " + name);
    if (k >= tokens.size() || tokens[k].value != u"ADD") return SqlSessionError(kErrSQLNotBuilt, errorText, u"Statement not built yet.");
    ++k;
    if (k < tokens.size() && tokens[k].value == u"COLUMN") ++k;
    if (!SqlSessionColumnDefs(sql, tokens, k, false, &columns, errorText)) return SQLServerError(kErrSQLRefused);
  }
  VError err = VE_OK;
  mosa::VRefPtr<CDBZkTable> table(create ? s->base->CreateTable(name, &err) : s->base->RetainNthTable(existing, &err));
  if (!table) return err != VE_OK ? err : SQLServerError(kErrSQLRefused);
  for (const SqlColumnDef& d : columns) {
    mosa::VRefPtr<CDBZkField> f(table->AddField(d.name, d.kind, d.width, d.flags, &err));
    if (!f) return err != VE_OK ? err : SQLServerError(kErrSQLRefused);
  }
  return VE_OK;
}

void SqlSessionClearResult(DBZkSQLSession* s) {
  s->executed = false;
  s->isRead = false;
  s->sql.clear();
  s->bound.clear();
  s->columns.clear();
  s->values.clear();
}

// INTO items that are all fields of one table ("T.F" or "[T]F") name that table as the output table.
void SqlSessionOutputTable(DBZkBaseCore* c, DBZkSQLStatement* st) {
  int32_t table = -1;
  for (const std::u16string& item : st->outputs) {
    std::u16string name;
    if (!item.empty() && item[0] == u'[' && item.find(u']') != std::u16string::npos) name = item.substr(1, item.find(u']') - 1);
    else if (item.find(u'.') != std::u16string::npos) name = item.substr(0, item.find(u'.'));
    const DBZkTableDef* t = name.empty() ? nullptr : SqlSessionTable(c, name);
    if (!t || (table >= 0 && table != t->number)) return;
    table = t->number;
  }
  st->outputTable = table;
}

void SqlSessionDescribe(const DBZkSQLStatement& st, std::vector<std::u16string>* inputs, int32_t* inputTable,
                        std::vector<std::u16string>* outputs, int32_t* outputTable, int32_t* kind) {
  if (inputs) *inputs = st.inputs;
  if (inputTable) *inputTable = st.inputTable;
  if (outputs) *outputs = st.outputs;
  if (outputTable) *outputTable = st.outputTable;
  if (kind) *kind = st.kind;
}

}  // namespace

CDBZkSQLServer::CDBZkSQLServer() {
  if (!mosa::SQLZkConnector::GetInProcessServer()) mosa::SQLZkConnector::SetInProcessServer(this);
}

DBZkSQLSession* CDBZkSQLServer::Session(int64_t id) {
  std::lock_guard<std::mutex> g(fSessionsMutex);
  auto it = fSessions.find(id);
  return it == fSessions.end() ? nullptr : it->second.get();
}

VError CDBZkSQLServer::CreateSession(int64_t* id, CDBZkBase* base, CDBZkBaseContext* context, bool, int32_t,
                                     const std::u16string&, const std::u16string&, int32_t, int64_t, int32_t,
                                     int32_t kind) {
  auto s = std::make_unique<DBZkSQLSession>();
  s->kind = kind;
  s->base = mosa::VRefPtr<CDBZkBase>::Retained(base);
  s->context = mosa::VRefPtr<CDBZkBaseContext>::Retained(context);
  std::lock_guard<std::mutex> g(fSessionsMutex);
  s->id = fNextSession++;
  *id = s->id;
  fSessions[s->id] = std::move(s);
  return VE_OK;
}

VError CDBZkSQLServer::CloseSession(int64_t id) {
  std::unique_ptr<DBZkSQLSession> gone;
  {
    std::lock_guard<std::mutex> g(fSessionsMutex);
    auto it = fSessions.find(id);
    if (it == fSessions.end()) return SQLServerError(kErrSQLNotAvailable);
    gone = std::move(it->second);
    fSessions.erase(it);
  }
  return VE_OK;
}

VError CDBZkSQLServer::ParseStatements(int64_t id, const std::u16string& text, std::vector<std::u16string>* inputs,
                                       int32_t* inputTable, int32_t* count, std::u16string* errorText,
                                       std::vector<std::u16string>* outputs, int32_t* outputTable, int32_t,
                                       int32_t* kind, int32_t* errorStart, int32_t* errorEnd) {
  DBZkSQLSession* s = Session(id);
  if (!s) return SQLServerError(kErrSQLNotAvailable);
  SqlSessionClearResult(s);
  int32_t pos = -1;
  int32_t r = ParseSQLText(text, &s->statements, &pos);
  if (s->base) {
    std::lock_guard<std::recursive_mutex> g(s->base->Core()->mutex);
    for (DBZkSQLStatement& st : s->statements) SqlSessionOutputTable(s->base->Core(), &st);
  }
  if (count) *count = int32_t(s->statements.size());
  if (errorStart) *errorStart = pos;
  if (errorEnd) *errorEnd = pos < 0 ? -1 : pos + 1;
  DBZkSQLStatement none;
  SqlSessionDescribe(s->statements.empty() ? none : s->statements[0], inputs, inputTable, outputs, outputTable, kind);
  if (r == kErrSQLSyntax && errorText) *errorText = u"Syntax error.";
  return r == 0 ? VE_OK : SQLServerError(r);
}

VError CDBZkSQLServer::DescribeStatement(int64_t id, int32_t i, std::vector<std::u16string>* inputs, int32_t* inputTable,
                                         std::u16string*, std::vector<std::u16string>* outputs, int32_t* outputTable,
                                         int32_t* kind, std::u16string* statementText) {
  DBZkSQLSession* s = Session(id);
  if (!s) return SQLServerError(kErrSQLNotAvailable);
  if (i < 0 || size_t(i) >= s->statements.size()) return SQLServerError(kErrSQLNoStatement);
  const DBZkSQLStatement& st = s->statements[size_t(i)];
  SqlSessionDescribe(st, inputs, inputTable, outputs, outputTable, kind);
  if (statementText) *statementText = st.text;
  return VE_OK;
}

VError CDBZkSQLServer::ExecuteStatement(int64_t id, int32_t i, const std::u16string&,
                                        const std::vector<const mosa::VValue*>& values, int64_t* rowCount,
                                        int32_t* columnCount, int32_t, int32_t, uint8_t* outByte, uint8_t caseByte,
                                        std::u16string* errorText, void*, int32_t, DBZkProgress*, CDBZkBase** outBase,
                                        CDBZkBaseContext** outContext) {
  if (rowCount) *rowCount = 0;
  if (columnCount) *columnCount = 0;
  if (outByte) *outByte = 0;
  if (outBase) *outBase = nullptr;
  if (outContext) *outContext = nullptr;
  DBZkSQLSession* s = Session(id);
  if (!s) return SQLServerError(kErrSQLNotAvailable);
  if (i < 0 || size_t(i) >= s->statements.size()) return SQLServerError(kErrSQLNoStatement);
  if (!s->base || !s->context) return SqlSessionError(kErrSQLNotAvailable, errorText, u"No database.");
  SqlSessionClearResult(s);
  // A copy: triggers run by a write may parse other text in this session.
  const DBZkSQLStatement st = s->statements[size_t(i)];
  if (st.kind != kSQLKindOther && st.kind != kSQLKindStructure)
    return SqlSessionError(kErrSQLNotBuilt, errorText, u"Statement not built yet.");
  std::vector<DBZkSQLToken> tokens;
  if (!TokenizeSQL(st.sql, &tokens) || tokens.empty() || tokens[0].kind != DBZkSQLTokenKind::kWord)
    return SqlSessionError(kErrSQLRefused, errorText, u"Syntax error.");
  const std::u16string& verb = tokens[0].value;
  VError e = VE_OK;
  if (st.kind == kSQLKindStructure) {
    e = SqlSessionStructure(s, st, tokens, errorText);
  } else if (verb == u"INSERT" || verb == u"UPDATE" || verb == u"DELETE") {
    int64_t changed = 0;
    e = SqlSessionWrite(s, st, tokens, values, caseByte, errorText, &changed);
    if (e == VE_OK && rowCount) *rowCount = changed;
  } else {
    e = SqlSessionRead(s, st.sql, values, caseByte, errorText, &s->columns, [&](sqlite3_stmt* q, const std::vector<SqlColumn>& keep) {
      for (const SqlColumn& k : keep) s->values.push_back(SqlSessionColumnValue(q, k.index, k.kind));
    });
    if (e == VE_OK) {
      s->isRead = true;
      s->sql = st.sql;
      s->caseByte = caseByte;
      for (const mosa::VValue* v : values) s->bound.emplace_back(v ? v->Clone() : nullptr);
      if (rowCount) *rowCount = s->RowCount();
      if (columnCount) *columnCount = int32_t(s->columns.size());
    } else {
      s->columns.clear();
      s->values.clear();
    }
  }
  s->executed = e == VE_OK;
  return e;
}

VError CDBZkSQLServer::ReplaceStatementByText(int64_t id, int32_t i, const std::u16string& text, int32_t* added,
                                              std::u16string* errorText, int32_t* errorStart, int32_t* errorEnd) {
  if (added) *added = 0;
  DBZkSQLSession* s = Session(id);
  if (!s) return SQLServerError(kErrSQLNotAvailable);
  if (i < 0 || size_t(i) >= s->statements.size()) return SQLServerError(kErrSQLNoStatement);
  std::vector<DBZkSQLStatement> parsed;
  int32_t pos = -1;
  int32_t r = ParseSQLText(text, &parsed, &pos);
  if (s->base) {
    std::lock_guard<std::recursive_mutex> g(s->base->Core()->mutex);
    for (DBZkSQLStatement& st : parsed) SqlSessionOutputTable(s->base->Core(), &st);
  }
  if (errorStart) *errorStart = pos;
  if (errorEnd) *errorEnd = pos < 0 ? -1 : pos + 1;
  if (r == kErrSQLSyntax) {
    if (errorText) *errorText = u"Syntax error.";
    return SQLServerError(r);
  }
  if (added) *added = int32_t(parsed.size());
  s->statements.erase(s->statements.begin() + i);
  s->statements.insert(s->statements.begin() + i, std::make_move_iterator(parsed.begin()), std::make_move_iterator(parsed.end()));
  return r == 0 ? VE_OK : SQLServerError(r);
}

CDBZkSelection* CDBZkSQLServer::GetResultSelection(int64_t id, int32_t, VError* err) {
  auto fail = [&](int32_t n) -> CDBZkSelection* {
    if (err) *err = SQLServerError(n);
    return nullptr;
  };
  DBZkSQLSession* s = Session(id);
  if (!s) return fail(kErrSQLNotAvailable);
  if (!s->executed) return fail(kErrSQLNoStatement);
  if (!s->isRead) return fail(kErrSQLNotSelect);
  // Rows of one table: SELECT [ALL] ... FROM <table> then nothing, WHERE, ORDER or LIMIT.
  std::vector<DBZkSQLToken> tokens;
  TokenizeSQL(s->sql, &tokens);
  if (tokens.empty() || tokens[0].value != u"SELECT" || (tokens.size() > 1 && tokens[1].value == u"DISTINCT")) return fail(kErrSQLNotSelect);
  size_t from = SqlSessionFindWord(tokens, 1, u"FROM");
  if (from == std::u16string_view::npos || from + 1 >= tokens.size()) return fail(kErrSQLNotSelect);
  size_t after = from + 2;
  if (after < tokens.size() && !(tokens[after].kind == DBZkSQLTokenKind::kWord &&
                                 (tokens[after].value == u"WHERE" || tokens[after].value == u"ORDER" || tokens[after].value == u"LIMIT")))
    return fail(kErrSQLNotSelect);
  if (SqlSessionFindWord(tokens, from, u"GROUP") != std::u16string_view::npos) return fail(kErrSQLNotSelect);
  const DBZkTableDef* def = SqlSessionTable(s->base->Core(), SqlSessionName(s->sql, tokens[from + 1]));
  if (!def) return fail(kErrSQLNotSelect);
  std::u16string sql = u"SELECT " + QuoteSQLName(kSQLRecnoColumn) + u" " + s->sql.substr(tokens[from].begin);
  std::vector<int32_t> recnos;
  std::u16string text;
  VError e = SqlSessionRead(s, sql, SqlSessionPointers(s->bound), s->caseByte, &text, nullptr,
                            [&](sqlite3_stmt* q, const std::vector<SqlColumn>&) { recnos.push_back(int32_t(sqlite3_column_int64(q, 0))); });
  if (e != VE_OK) {
    if (err) *err = e;
    return nullptr;
  }
  mosa::VRefPtr<CDBZkTable> table(s->base->RetainNthTable(def->number));
  if (!table) return fail(kErrSQLNotSelect);
  CDBZkSelection* sel = table->NewSelection(3);
  if (sel) sel->FromRecordNumbers(recnos);
  if (err) *err = VE_OK;
  return sel;
}

int64_t CDBZkSQLServer::OpenResultReader(int64_t id) { return Session(id) ? id : 0; }

const mosa::VValue* CDBZkSQLServer::ReadResultValue(int64_t id, int64_t, int64_t row, int32_t column) {
  DBZkSQLSession* s = Session(id);
  if (!s || row < 0 || row >= s->RowCount() || column < 0 || size_t(column) >= s->columns.size()) return nullptr;
  return s->values[size_t(row) * s->columns.size() + size_t(column)].get();
}

std::vector<std::u16string> CDBZkSQLServer::GetResultColumnNames(int64_t id) {
  DBZkSQLSession* s = Session(id);
  return s ? s->columns : std::vector<std::u16string>();
}

VError CDBZkSQLServer::LoadRowsIntoTable(int64_t id, int32_t, CDBZkBase* base, int32_t table, const int32_t* fields,
                                         int32_t fieldCount, int64_t rows, int64_t firstRow, DBZkProgress* progress) {
  DBZkSQLSession* s = Session(id);
  if (!s) return SQLServerError(kErrSQLNotAvailable);
  if (!s->executed || !s->isRead) return SQLServerError(kErrSQLNotSelect);
  CDBZkBase* b = base ? base : s->base.Get();
  mosa::VRefPtr<CDBZkTable> t(b ? b->RetainNthTable(table) : nullptr);
  if (!t || !s->context) return SQLServerError(kErrSQLUnknownTable);
  if (fieldCount < 0 || (fieldCount > 0 && !fields)) return DBZkError(kErrBadArgument);
  int64_t first = firstRow < 0 ? 0 : firstRow;
  int64_t last = s->RowCount();
  if (rows >= 0 && first + rows < last) last = first + rows;
  CDBZkBaseContext* ctx = s->context.Get();
  return SqlSessionInTransaction(ctx, [&]() -> VError {
    for (int64_t r = first; r < last; ++r) {
      VError err = VE_OK;
      mosa::VRefPtr<CDBZkRecord> rec(t->NewRecord(ctx, &err));
      if (!rec) return err;
      const size_t width = s->columns.size();
      for (int32_t k = 0; k < fieldCount && size_t(k) < width; ++k) {
        if ((err = SqlSessionSetField(rec.Get(), fields[k], s->values[size_t(r) * width + size_t(k)].get())) != VE_OK) return err;
      }
      if (!rec->Save(&err)) return err;
      if (progress && !progress->Progress(r - first + 1, last - first)) return DBZkError(kErrCancelled);
    }
    return VE_OK;
  });
}

VError CDBZkSQLServer::CloseStatement(int64_t id) {
  DBZkSQLSession* s = Session(id);
  if (!s) return SQLServerError(kErrSQLNotAvailable);
  SqlSessionClearResult(s);
  return VE_OK;
}

VError CDBZkSQLServer::UseLocalDatabase(int64_t id) {
  // The session's own database: nothing to switch to in process.
  return Session(id) ? VE_OK : SQLServerError(kErrSQLNotAvailable);
}

VError CDBZkSQLServer::UseDatabase(CDBZkBase* base, CDBZkBaseContext* context, int64_t id) {
  DBZkSQLSession* s = Session(id);
  if (!s) return SQLServerError(kErrSQLNotAvailable);
  SqlSessionClearResult(s);
  s->base = mosa::VRefPtr<CDBZkBase>::Retained(base);
  s->context = mosa::VRefPtr<CDBZkBaseContext>::Retained(context);
  s->viewStore = nullptr;
  s->collations[0] = s->collations[1] = mosa::VRefPtr<CDBZkIntlManager>();
  return VE_OK;
}

VError CDBZkSQLServer::ReleaseDatabase(CDBZkBase* base) {
  std::lock_guard<std::mutex> g(fSessionsMutex);
  for (auto& [id, s] : fSessions) {
    if (s->base.Get() != base) continue;
    SqlSessionClearResult(s.get());
    s->context = mosa::VRefPtr<CDBZkBaseContext>();
    s->base = mosa::VRefPtr<CDBZkBase>();
    s->viewStore = nullptr;
    s->collations[0] = s->collations[1] = mosa::VRefPtr<CDBZkIntlManager>();
  }
  return VE_OK;
}

VError CDBZkSQLServer::OpenConnectionSession(const mosa::VUUID::Bytes& uuid, const mosa::VString&, const mosa::VString&,
                                             int64_t* session) {
  // In process, the database is one the program has open, found among the sessions' bases.
  mosa::VRefPtr<CDBZkBase> base;
  {
    std::lock_guard<std::mutex> g(fSessionsMutex);
    for (auto& [id, s] : fSessions) {
      if (s->base && s->base->GetUUID() == uuid) {
        base = s->base;
        break;
      }
    }
  }
  if (!base) return SQLServerError(kErrSQLNotAvailable);
  mosa::VRefPtr<CDBZkBaseContext> ctx(base->NewContext(nullptr));
  return CreateSession(session, base.Get(), ctx.Get(), true, 0, {}, {}, 0, 0, 0, kSQLSessionLogin);
}

VError CDBZkSQLServer::ExecuteForConnection(int64_t session, const mosa::VString& text, int32_t caseOption,
                                            const std::vector<const mosa::VValue*>* values, bool withRecords,
                                            mosa::VSQLZkRowsResultSet* out) {
  int32_t count = 0;
  VError e = ParseStatements(session, std::u16string(text.View()), nullptr, nullptr, &count, nullptr, nullptr, nullptr, 1,
                             nullptr, nullptr, nullptr);
  if (e == SQLServerError(kErrSQLEmptyText) || e == SQLServerError(kErrSQLOnlyComments)) return VE_OK;
  if (e != VE_OK) return e;
  // References of every statement take the values in turn.
  std::vector<const mosa::VValue*> all = values ? *values : std::vector<const mosa::VValue*>();
  size_t used = 0;
  for (int32_t i = 0; i < count; ++i) {
    std::vector<std::u16string> inputs;
    DescribeStatement(session, i, &inputs, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    std::vector<const mosa::VValue*> mine;
    for (size_t k = 0; k < inputs.size() && used + k < all.size(); ++k) mine.push_back(all[used + k]);
    used += inputs.size();
    // Case option 0: case counts, 1: it does not, 2: the component's setting.
    const uint8_t caseByte = caseOption == 2 ? uint8_t(IsCaseSensitive()) : uint8_t(caseOption == 0);
    e = ExecuteStatement(session, i, {}, mine, nullptr, nullptr, -1, -1, nullptr, caseByte, nullptr, nullptr, 0, nullptr,
                         nullptr, nullptr);
    if (e != VE_OK) return e;
  }
  DBZkSQLSession* s = Session(session);
  if (!s) return SQLServerError(kErrSQLNotAvailable);
  if (withRecords && s->isRead) {
    VError err = VE_OK;
    mosa::VRefPtr<CDBZkSelection> sel(GetResultSelection(session, 0, &err));
    if (sel) out->SetRecordNumbers(sel->RecordNumbers());
  }
  for (const std::u16string& c : s->columns) out->AddColumn(mosa::VString(c));
  const size_t width = s->columns.size();
  for (size_t at = 0; width && at + width <= s->values.size(); at += width) {
    SQLRow row;
    for (size_t k = 0; k < width; ++k) row.push_back(std::move(s->values[at + k]));
    out->AddRow(std::move(row));
  }
  SqlSessionClearResult(s);
  return VE_OK;
}

void CDBZkSQLServer::CloseConnectionSession(int64_t session) { CloseSession(session); }

VError CDBZkSQLServer::StartServerForConnection() { return StartSQLServer(GetResourcesFolder(), GetSettings(), 0); }

DBZkSQLSettings CDBZkSQLServer::GetSettings() const {
  std::lock_guard<std::mutex> g(fMutex);
  DBZkSQLSettings s = fSettings;
  s.launchAtStartup = fLaunchAtStartup;
  return s;
}

void CDBZkSQLServer::SetPort(int32_t port) {
  std::lock_guard<std::mutex> g(fMutex);
  fSettings.port = port;
}

void CDBZkSQLServer::SetIPAddress(int64_t address) {
  std::lock_guard<std::mutex> g(fMutex);
  fSettings.ipAddress = address;
}

void CDBZkSQLServer::SetSSLEnabled(bool on) {
  std::lock_guard<std::mutex> g(fMutex);
  fSettings.enableSSL = on;
}

void CDBZkSQLServer::SetFlashPolicyEnabled(bool on) {
  std::lock_guard<std::mutex> g(fMutex);
  fFlashPolicy = on;
}

VError CDBZkSQLServer::ExecuteScript(const std::string& path, CDBZkBase* base, CDBZkBaseContext* context, int32_t,
                                     int32_t, int64_t userID, bool, bool, int32_t errorAction, DBZkProgress* progress) {
  constexpr int64_t kMaxScript = 64ll * 1024 * 1024;
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return DBZkError(kErrCannotOpenFile);
  if (int64_t(size) > kMaxScript) return DBZkError(kErrBadArgument);
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) return DBZkError(kErrCannotOpenFile);
  std::u16string text;
  if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE) {
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) text.push_back(char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8));
  } else if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFE && uint8_t(bytes[1]) == 0xFF) {
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) text.push_back(char16_t(uint8_t(bytes[i]) << 8 | uint8_t(bytes[i + 1])));
  } else {
    size_t skip = bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    text = std::u16string(mosa::VString(bytes.c_str() + skip, bytes.size() - skip, mosa::VTC_UTF_8).View());
  }
  int64_t id = 0;
  VError e = CreateSession(&id, base, context, true, 0, {}, {}, 0, userID, 0, kSQLSessionBlocks);
  if (e != VE_OK) return e;
  int32_t count = 0;
  e = ParseStatements(id, text, nullptr, nullptr, &count, nullptr, nullptr, nullptr, 1, nullptr, nullptr, nullptr);
  if (e == SQLServerError(kErrSQLEmptyText) || e == SQLServerError(kErrSQLOnlyComments)) e = VE_OK;
  VError first = e;
  for (int32_t i = 0; i < count; ++i) {
    e = ExecuteStatement(id, i, {}, {}, nullptr, nullptr, -1, -1, nullptr, uint8_t(IsCaseSensitive()), nullptr, nullptr,
                         0, nullptr, nullptr, nullptr);
    if (e != VE_OK && first == VE_OK) first = e;
    if (e != VE_OK && errorAction == 0) break;
    if (progress && !progress->Progress(i + 1, count)) {
      if (first == VE_OK) first = DBZkError(kErrCancelled);
      break;
    }
  }
  CloseSession(id);
  return first;
}

VError CDBZkSQLServer::StopServerForConnection() { return StopSQLServer(false, false); }

}  // namespace dbmg
