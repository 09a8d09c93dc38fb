// SQL text of the SQL server component (ParseSQLText, IsSQLStatementComplete, TokenizeSQL): every
// statement parsed gives SQL whose parameters are exactly its references, numbered in order.
// The input is the text as UTF-16 units (little-endian byte pairs).
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/dbmg/core/DBZkSQLText.h"

using namespace dbmg;

namespace {

zkfuzz::Bytes Utf16Seed(std::u16string_view text) {
  zkfuzz::Bytes b;
  for (char16_t c : text) {
    b.push_back(uint8_t(c));
    b.push_back(uint8_t(c >> 8));
  }
  return b;
}

zkfuzz::Seeds MakeSeeds() {
  const char16_t* texts[] = {
      u"SELECT a FROM [T] WHERE b=:v INTO :x, :y",
      u"INSERT INTO [People] ([Name]) VALUES (:vName); DELETE FROM [A]]B] WHERE [x]=:[T].[F]",
      u"UPDATE t SET a = <<[P]Q>> + :$n, b = ':no' -- c\n WHERE d = :<>e;",
      u"/* only */",
      u"SELECT 'it''s', \"q\"\"x\" FROM t INTO <<[Table]Field>>",
  };
  zkfuzz::Seeds seeds;
  int n = 0;
  for (const char16_t* t : texts) seeds.push_back({"sql-" + std::to_string(n++), Utf16Seed(t)});
  return seeds;
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text;
  for (size_t i = 0; i + 1 < size; i += 2) text.push_back(char16_t(data[i] | data[i + 1] << 8));
  (void)IsSQLStatementComplete(text);
  std::vector<DBZkSQLStatement> statements;
  int32_t pos = -1;
  if (ParseSQLText(text, &statements, &pos) != 0) return 0;
  for (const DBZkSQLStatement& st : statements) {
    std::vector<DBZkSQLToken> tokens;
    if (!TokenizeSQL(st.sql, &tokens)) __builtin_trap();
    size_t params = 0;
    for (const DBZkSQLToken& t : tokens) {
      if (t.kind != DBZkSQLTokenKind::kParam) continue;
      ++params;
      const std::string number = std::to_string(params);
      if (st.sql.substr(t.begin + 1, t.end - t.begin - 1) != std::u16string(number.begin(), number.end())) __builtin_trap();
    }
    if (params != st.inputs.size()) __builtin_trap();
  }
  return 0;
}
