// Test support: a temporary folder and a small schema.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/mosa/core/VBlob.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VValueBag.h"
#include "tools/testsupport/ProgramPaths.h"

namespace dbmg::test {

class TempFolder {
public:
  TempFolder() {
    std::string tmpl = std::string(ZK_TEST_BINARY_DIR) + "/dbmgXXXXXX";
    char* p = mkdtemp(tmpl.data());
    if (p) fPath = p;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!fPath.empty()) std::filesystem::remove_all(fPath, ec);
  }
  std::string File(const std::string& name) const { return fPath + "/" + name; }
  bool Ok() const { return !fPath.empty(); }

private:
  std::string fPath;
};

// Owns one counted reference.
template <class T>
using Ref = mosa::VRefPtr<T>;

// Field values are single values.
inline mosa::VValueSingle* V(mosa::VValue* v) { return static_cast<mosa::VValueSingle*>(v); }
inline void SetText(mosa::VValue* v, std::u16string_view s) { V(v)->FromString(mosa::VString(s)); }
inline std::u16string Text(mosa::VValue* v) {
  mosa::VString s;
  V(v)->GetString(s);
  return std::u16string(s.View());
}

// A bag with one string attribute.
inline Ref<mosa::VValueBag> Bag(const char* key, const char* value) {
  Ref<mosa::VValueBag> b(new mosa::VValueBag());
  b->SetString(key, mosa::VString(value));
  return b;
}
// The string attribute of an adopted bag ("<none>" without bag or key).
inline std::string Attr(mosa::VValueBag* adopted, const char* key) {
  Ref<mosa::VValueBag> b(adopted);
  mosa::VString v;
  if (!b || !b->GetString(key, v)) return "<none>";
  return v.ToUTF8();
}

inline std::vector<uint8_t> Bytes(const char* s) { return std::vector<uint8_t>(s, s + std::char_traits<char>::length(s)); }

// Records of a table whose fields 1 and 2 are a number and a text. A new record: its number, or -1
// when the save is refused (err tells why).
inline int32_t InsertNumbered(CDBZkTable* table, CDBZkBaseContext* ctx, int64_t v, VError* err) {
  Ref<CDBZkRecord> r(table->NewRecord(ctx, err));
  if (!r) return -1;
  V(r->GetFieldValue(1, true))->FromLong8(v);
  SetText(r->GetFieldValue(2, true), u"row " + std::u16string(1, char16_t(u'0' + v % 10)));
  return r->Save(err) ? r->GetRecordNumber() : -1;
}
// Changes the number of a record, locked: 1005 when another context holds it.
inline VError UpdateNumbered(CDBZkTable* table, CDBZkBaseContext* ctx, int32_t recno, int64_t v) {
  VError err = VE_OK;
  Ref<CDBZkRecord> r(table->LoadRecord(recno, true, ctx, &err));
  if (!r) return err;
  if (r->IsReadOnly()) return DBZkError(kErrLocked);
  V(r->GetFieldValue(1, true))->FromLong8(v);
  return r->Save(&err) ? VE_OK : err;
}

}  // namespace dbmg::test
