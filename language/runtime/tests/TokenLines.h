// One line of tokenised code, built item by item: shared by the runtime's tests and the
// interpreter benchmark.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "language/values/VZkTokens.h"
#include "language/values/ValueStorage.h"
#include "language/values/eval/Operators.h"
#include "platform/mac/memory/MacMemory.h"

namespace token_lines {

class Line {
 public:
  Line() : fCode(NewTokenizedCode()) {}
  ~Line() {
    if (fCode != nullptr) DisposeHandle(fCode);
  }
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;

  Line& Add(const TokenItem& item) {
    AppendTokenItem(fCode, item);
    return *this;
  }
  Line& Item(uint8_t type) { return Add(TokenItem::Make(type)); }
  Line& Literal(const ValueCell& c) {
    TokenItem item = TokenItem::Make(kTokenLiteral);
    SetTokenLiteral(item, c);
    return Add(item);
  }
  Line& Long(int32_t v) {
    ValueCell c;
    InitValueCell(kValueLong, 0, c);
    c.longint.value = v;
    return Literal(c);
  }
  Line& Real(double v) {
    ValueCell c;
    c.SetKind(kValueReal);
    c.real.value = v;
    return Literal(c);
  }
  Line& Str(const std::string& s) {
    ValueCell c;
    c.SetKind(kValueString);
    c.str.chars[0] = uint8_t(s.size());
    std::memcpy(c.str.chars + 1, s.data(), s.size());
    return Literal(c);
  }
  Line& Op(uint8_t code) {
    TokenItem item = TokenItem::Make(kTokenOperator);
    item.bytes[2] = code;
    return Add(item);
  }
  Line& Var(const std::string& name) {
    TokenItem item = TokenItem::Make(kTokenProcessVariable);
    item.SetName(name.data(), int32_t(name.size()));
    item.SetElementIndex(-1);
    item.SetScope(kScopeProcess);
    return Add(item);
  }
  Line& Param(int16_t n) {
    TokenItem item = TokenItem::Make(kTokenParameter);
    item.SetNumber(n);
    return Add(item);
  }
  // The condition 1 = a (true for a 1).
  Line& Cond(int32_t a) { return Long(1).Op(kOpEqual).Long(a); }
  // name{index expression...}
  Line& Open() { return Item(kTokenOpenParen); }
  Line& Close() { return Item(kTokenCloseParen); }
  Line& Brace() { return Item(kTokenOpenBrace); }
  Line& EndBrace() { return Item(kTokenCloseBrace); }
  Line& Semi() { return Item(kTokenSeparator); }
  Line& Assign() { return Item(kTokenAssign); }
  TokenizedCode Take() {
    TokenizedCode c = fCode;
    fCode = nullptr;
    return c;
  }

 private:
  TokenizedCode fCode;
};

}  // namespace token_lines
