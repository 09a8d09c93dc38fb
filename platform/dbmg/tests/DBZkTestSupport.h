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

}  // namespace dbmg::test
