// Tokenised code: the stream read item by item in the current form (ReadTokenItem), peeked
// (PeekTokenItem) and read in the older fixed-size form (ReadOldTokenItem); each item read is
// appended to a new stream, which is read back. The first byte chooses the form; the rest is
// the item area (its used length is the input's size). Form 3 reads the input as a method's
// stored block of lines (VZkTokens) and walks the items of each line.
#include <cstdint>
#include <cstring>

#include "fuzz/FuzzSupport.h"
#include "language/values/TokenizedCode.h"
#include "language/values/VZkTokens.h"
#include "platform/mac/memory/MacMemory.h"

namespace {

Handle StreamOf(const uint8_t* items, size_t size) {
  size_t used = size > size_t(kTokenizedCodeMaxUsed) ? size_t(kTokenizedCodeMaxUsed) : size;
  Handle h = NewHandleClear(Size(kTokenizedCodeHeaderSize + used + kTokenizedCodeSpare));
  if (h == nullptr) return nullptr;
  if (used > 0) std::memcpy(*h + kTokenizedCodeHeaderSize, items, used);
  int16_t n = int16_t(used);
  std::memcpy(*h + 2, &n, 2);
  return h;
}

zkfuzz::Bytes ItemsOf(Handle code) {
  int32_t used = TokenizedCodeReadable(code);
  const uint8_t* p = reinterpret_cast<const uint8_t*>(*code) + kTokenizedCodeHeaderSize;
  return zkfuzz::Bytes(p, p + used);
}

zkfuzz::Seeds MakeSeeds() {
  TokenizedCode code = NewTokenizedCode();
  TokenItem item = TokenItem::Make(kTokenLocalVariable);
  item.SetName("counter", 7);
  AppendTokenItem(code, item);
  AppendTokenItem(code, TokenItem::Make(kTokenAssign));
  ValueCell real;
  real.SetKind(kValueReal);
  real.real.value = 2.5;
  SetTokenLiteral(item, real);
  AppendTokenItem(code, item);
  item = TokenItem::Make(kTokenField);
  item.SetField(2, 1);
  item.AddLevel(3);
  AppendTokenItem(code, item);
  item = TokenItem::Make(kTokenConstant);
  item.SetNumbered(4, 1);
  AppendTokenItem(code, item);
  item = TokenItem::Make(kTokenComment);
  item.SetLongText("a comment", 9);
  AppendTokenItem(code, item);
  AppendTokenItem(code, TokenItem::Make(kTokenEnd));
  zkfuzz::Bytes items = ItemsOf(code);
  std::vector<uint8_t> block;
  TokenizedCode lines[2] = {code, code};
  WriteTokenLines(lines, 2, 12, block);
  DisposeHandle(code);
  zkfuzz::Seeds seeds;
  for (uint8_t form = 0; form < 3; ++form) {
    zkfuzz::Bytes b{form};
    b.insert(b.end(), items.begin(), items.end());
    seeds.push_back({"form-" + std::to_string(form), b});
  }
  zkfuzz::Bytes stored{3};
  stored.insert(stored.end(), block.begin(), block.end());
  seeds.push_back({"stored-block", stored});
  return seeds;
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t form = zkfuzz::Selector(data, size) % 4;
  if (form == 3) {
    int16_t result = 0;
    auto* tokens = new VZkTokens(data, int32_t(size), &result);
    for (int32_t i = 0; i < tokens->GetLineCount(); ++i) {
      TokenizedCode line = tokens->GetLines()[i];
      int16_t position = 0;
      for (int32_t steps = 0; steps <= kTokenizedCodeMaxUsed; ++steps) {
        TokenItem item;
        const int16_t before = position;
        ReadTokenItem(line, item, position);
        if (item.Type() == kTokenEnd || position == before) break;
      }
    }
    tokens->Release();
    return 0;
  }
  Handle code = StreamOf(data, size);
  TokenizedCode copy = NewTokenizedCode();
  if (code == nullptr || copy == nullptr) {
    if (code != nullptr) DisposeHandle(code);
    if (copy != nullptr) DisposeHandle(copy);
    return 0;
  }
  int16_t position = 0;
  // Every item moves the position by at least 2, so the walk ends.
  for (int32_t steps = 0; steps <= kTokenizedCodeMaxUsed; ++steps) {
    TokenItem item;
    int16_t before = position;
    if (form == 1) {
      const TokenItem* peeked = nullptr;
      PeekTokenItem(code, peeked, position);
      if (peeked->Type() == kTokenEnd && position == before) break;
      int16_t again = before;
      ReadTokenItem(code, item, again);  // the same item, copied
      if (again != position) __builtin_trap();
    } else if (form == 2) {
      ReadOldTokenItem(code, item, position);
    } else {
      ReadTokenItem(code, item, position);
    }
    if (position == before) break;
    if (item.Type() != kTokenEnd) AppendTokenItem(copy, item);
  }
  position = 0;
  for (int32_t steps = 0; steps <= kTokenizedCodeMaxUsed; ++steps) {
    TokenItem item;
    int16_t before = position;
    ReadTokenItem(copy, item, position);
    if (item.Type() == kTokenEnd || position == before) break;
  }
  DisposeHandle(copy);
  DisposeHandle(code);
  return 0;
}
