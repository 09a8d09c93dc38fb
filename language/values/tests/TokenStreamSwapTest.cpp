// Tokenised code through a swapping stream with the resources layer's real swappers.
#include <gtest/gtest.h>

#include "language/values/tests/ValuesTestSupport.h"
#include "language/values/text/TokenText.h"
#include "platform/mosa/core/VPtrStream.h"
#include "resources/swap/SwapRecords.h"
#include "resources/tests/SwapTestSupport.h"

namespace {

void SwapCodeHeader(void* header, bool fileToNative) {
  int32_t used = 0;
  SwapByRule(fileToNative, 31, header, &used, kTokenizedCodeHeaderSize);
}

TEST(TokenStreamSwap, SwappedStreamReadsBackTheSameCode) {
  ASSERT_EQ(LoadShippedSwapRules(), 0);
  SetTokenizedCodeSwappers({SwapCodeHeader, SwapTokenizedCode});
  TokenizedCode code = NewTokenizedCode();
  TokenItem local = TokenItem::Make(kTokenLocalVariable);
  local.SetName("i", 1);
  local.SetElementIndex(-1);
  TokenItem literal = TokenItem::Make(kTokenLiteral);
  ASSERT_TRUE(SetTokenLiteral(literal, values_test::Long(0x01020304)));
  TokenItem command = TokenItem::Make(kTokenCommand);
  command.SetNumber(0x0102);
  TokenItem field = TokenItem::Make(kTokenField);
  field.SetField(2, 3);
  field.AddLevel(1);
  for (const TokenItem& item : {local, TokenItem::Make(kTokenAssign), literal, command, field})
    ASSERT_EQ(AppendTokenItem(code, item), noErr);
  const std::string original = values_test::BytesOf(code);
  for (bool swap : {false, true}) {
    mosa::VPtrStream out;
    out.SetNeedSwap(swap);
    out.OpenWriting();
    ASSERT_EQ(WriteTokenizedCode(out, code), mosa::VE_OK);
    out.CloseWriting();
    EXPECT_EQ(values_test::BytesOf(code), original);
    std::string bytes(static_cast<const char*>(out.GetDataPtr()), size_t(out.GetDataSize()));
    if (swap) EXPECT_NE(bytes.substr(4), original);
    mosa::VPtrStream in(bytes.data(), int64_t(bytes.size()));
    in.SetNeedSwap(swap);
    in.OpenReading();
    Handle back = nullptr;
    ASSERT_EQ(ReadTokenizedCode(in, &back), mosa::VE_OK);
    EXPECT_EQ(values_test::BytesOf(back), original) << swap;
    DisposeHandle(back);
  }
  DisposeHandle(code);
  SetTokenizedCodeSwappers({});
}

}  // namespace
