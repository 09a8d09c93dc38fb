// Tokenised code read from a stream (ReadTokenizedCode), every item written as source text in
// both forms (TokenItemToPString, TokenItemToText) and checked (CheckFormulaBalance,
// IsSideEffectFreeFormula, ParseVariableIndexes); the first byte chooses between that and
// the stream form of a field designation (ReadFieldDesignation).
#include <cstdint>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "language/values/text/FormulaChecks.h"
#include "language/values/text/LanguageTerms.h"
#include "language/values/text/TokenText.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VPtrStream.h"

namespace {

zkfuzz::Bytes Streamed(uint8_t form, const std::vector<TokenItem>& items) {
  TokenizedCode code = NewTokenizedCode();
  for (const TokenItem& item : items) AppendTokenItem(code, item);
  mosa::VPtrStream out;
  out.OpenWriting();
  WriteTokenizedCode(out, code);
  out.CloseWriting();
  DisposeHandle(code);
  zkfuzz::Bytes bytes{form};
  const uint8_t* p = static_cast<const uint8_t*>(out.GetDataPtr());
  bytes.insert(bytes.end(), p, p + out.GetDataSize());
  return bytes;
}

zkfuzz::Seeds MakeSeeds() {
  TokenItem variable = TokenItem::Make(kTokenProcessVariable);
  variable.SetName("aList", 5);
  variable.SetElementIndex(-1);
  TokenItem literal = TokenItem::Make(kTokenLiteral);
  ValueCell text;
  InitValueCell(kValueString, 0, text);
  text.str.chars[0] = 3;
  text.str.chars[1] = 'a';
  text.str.chars[2] = '\t';
  text.str.chars[3] = 1;
  SetTokenLiteral(literal, text);
  TokenItem field = TokenItem::Make(kTokenField);
  field.SetField(2, 1);
  field.AddLevel(1);
  TokenItem comment = TokenItem::Make(kTokenComment);
  comment.SetLongText("note", 4);
  zkfuzz::Seeds seeds;
  seeds.push_back({"code", Streamed(0, {variable, TokenItem::Make(kTokenOpenBrace), literal,
                                        TokenItem::Make(kTokenCloseBrace), field, comment})});
  zkfuzz::Bytes designation{1};
  for (int16_t w : {1, 2, 2, 3, 4}) {
    designation.push_back(uint8_t(w));
    designation.push_back(uint8_t(w >> 8));
  }
  seeds.push_back({"designation", designation});
  return seeds;
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool loaded = (LoadLanguageTerms(), true);
  (void)loaded;
  const uint8_t form = zkfuzz::Selector(data, size);
  mosa::VPtrStream in(const_cast<uint8_t*>(data), int64_t(size));
  in.OpenReading();
  if (form & 1) {
    oldmosa::VDBZkTableProxy* proxy = nullptr;
    int16_t field = 0;
    ReadFieldDesignation(in, &proxy, &field);
    return 0;
  }
  Handle code = nullptr;
  if (ReadTokenizedCode(in, &code) != mosa::VE_OK || code == nullptr) return 0;
  TokenItem item;
  int16_t position = 0;
  for (int guard = 0; guard < 40000; ++guard) {
    ReadTokenItem(code, item, position);
    if (item.Type() == kTokenEnd) break;
    uint8_t text[256];
    TokenItemToPString(nullptr, item, text, sizeof text, nullptr, nullptr);
    mosa::VString framework;
    TokenItemToText(nullptr, item, framework, nullptr, nullptr);
    int16_t after = position;
    int32_t first = 0, second = 0;
    ParseVariableIndexes(code, after, &first, &second, &item);
  }
  uint8_t message[256];
  CheckFormulaBalance(code, true, message);
  IsSideEffectFreeFormula(code);
  DisposeHandle(code);
  return 0;
}
