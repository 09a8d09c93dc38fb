// Tokenised code built item by item in tests (owned until Take), each append checked.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "language/values/VZkTokens.h"
#include "language/values/ValueStorage.h"
#include "language/values/eval/Operators.h"
#include "platform/mac/memory/MacMemory.h"

namespace token_code {

class Code {
 public:
  Code() : fCode(NewTokenizedCode()) {}
  ~Code() {
    if (fCode != nullptr) DisposeHandle(fCode);
  }
  Code(const Code&) = delete;
  Code& operator=(const Code&) = delete;
  operator TokenizedCode() const { return fCode; }
  // Hands the code over; the builder holds none after.
  TokenizedCode Take() {
    TokenizedCode c = fCode;
    fCode = nullptr;
    return c;
  }

  Code& Add(const TokenItem& item) {
    EXPECT_EQ(AppendTokenItem(fCode, item), noErr);
    return *this;
  }
  Code& Item(uint8_t type) { return Add(TokenItem::Make(type)); }
  Code& Literal(const ValueCell& c) {
    TokenItem item = TokenItem::Make(kTokenLiteral);
    EXPECT_TRUE(SetTokenLiteral(item, c));
    return Add(item);
  }
  Code& Long(int32_t v) {
    ValueCell c;
    c.SetKind(kValueLong);
    c.longint.value = v;
    return Literal(c);
  }
  Code& Real(double v) {
    ValueCell c;
    c.SetKind(kValueReal);
    c.real.value = v;
    return Literal(c);
  }
  Code& Long8(int64_t v) {
    ValueCell c;
    c.SetKind(kValueLong8);
    c.long8.value = v;
    return Literal(c);
  }
  Code& Time(int32_t v) {
    ValueCell c;
    c.SetKind(kValueTime);
    c.longint.value = v;
    return Literal(c);
  }
  Code& Date(int16_t d, int16_t m, int16_t y) {
    ValueCell c;
    c.SetKind(kValueDate);
    c.date.value = DateValue{d, m, y};
    return Literal(c);
  }
  Code& Str(const std::string& s) {
    ValueCell c;
    c.SetKind(kValueString);
    c.str.chars[0] = uint8_t(s.size());
    std::memcpy(c.str.chars + 1, s.data(), s.size());
    return Literal(c);
  }
  Code& Op(uint8_t code) {
    TokenItem item = TokenItem::Make(kTokenOperator);
    item.bytes[2] = code;
    return Add(item);
  }
  Code& Command(int16_t n) {
    TokenItem item = TokenItem::Make(kTokenCommand);
    item.SetNumber(n);
    return Add(item);
  }
  Code& Var(const std::string& name, uint8_t type = kTokenProcessVariable) {
    TokenItem item = TokenItem::Make(type);
    item.SetName(name.data(), int32_t(name.size()));
    item.SetElementIndex(-1);
    item.SetScope(type == kTokenLocalVariable ? 0 : type == kTokenInterprocessVariable ? 2 : 1);
    return Add(item);
  }
  Code& Param(int16_t n) {
    TokenItem item = TokenItem::Make(kTokenParameter);
    item.SetNumber(n);
    return Add(item);
  }
  Code& Field(int16_t table, int16_t field, int levels = 0) {
    TokenItem item = TokenItem::Make(kTokenField);
    item.SetField(field, table);
    for (int i = 0; i < levels; ++i) item.AddLevel(int16_t(10 + i));
    return Add(item);
  }
  Code& Open() { return Item(kTokenOpenParen); }
  Code& Close() { return Item(kTokenCloseParen); }
  Code& Assign() { return Item(kTokenAssign); }
  Code& Brace() { return Item(kTokenOpenBrace); }
  Code& EndBrace() { return Item(kTokenCloseBrace); }
  Code& Bracket() { return Item(kTokenOpenBracket); }
  Code& EndBracket() { return Item(kTokenCloseBracket); }
  Code& Pointer() { return Item(kTokenPointerOperator); }

 private:
  TokenizedCode fCode;
};

}  // namespace token_code
