// The fixture of the data command tests: a database of either text mode, the commands
// installed, and cells of every kind for their parameters.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/base/text-conversion/TextConversionSettings.h"
#include "language/commands/data/conversions/DataCommands.h"
#include "language/runtime/CommandDispatcher.h"
#include "language/runtime/DataSources.h"
#include "language/values/ArrayElements.h"
#include "language/values/ArrayValues.h"
#include "language/runtime/tests/RuntimeTestSupport.h"
#include "language/values/LanguageErrorHost.h"
#include "language/values/TextCharacters.h"
#include "language/values/TokenizedCode.h"
#include "language/values/ValueStorage.h"
#include "platform/mosa/core/VTextConverters.h"

namespace data_commands_test {

class DataQuietErrors : public ILanguageErrorHost {
 public:
  bool CurrentProcessSuppressesErrors() override { return true; }
};

// Commands run through the dispatcher in a database of either text mode (the parameter).
class DataCommandsFixture : public runtime_test::RuntimeTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    SetLanguageErrorHost(&fQuiet);
    fDatabase.unicode = GetParam();
    MakeRoot(fDatabase);
    fContext = MakeContext(fDatabase.root);
    fBlock = std::make_unique<calcblock>(fContext, nullptr, -1, nullptr);
    ASSERT_TRUE(InstallDataCommands());  // every number has its slot
  }
  void TearDown() override {
    for (ValueCell& c : fCells) ClearValueCell(c);
    ClearCommandImplementations();
    fBlock.reset();
    fContext->Release();
    fDatabase.root->Release();
    SetLanguageErrorHost(nullptr);
    oldmosa::ResetDefaultCentury();
    RuntimeTest::TearDown();
  }

  CommandCallBlock Call(int32_t number, std::vector<ValueCell*> parameters, ValueCell* result) {
    fParameters = std::move(parameters);
    CommandCallBlock call;
    call.result = result;
    call.block = fBlock.get();
    call.parameters = fParameters.data();
    call.count = int32_t(fParameters.size());
    call.number = number;
    return call;
  }
  ValueCell* Cell() {
    fCells.emplace_back();
    return &fCells.back();
  }
  // A text cell of the database's mode: Unicode text, or a fixed string of Mac Roman bytes.
  ValueCell* Text(const char16_t* s) {
    ValueCell* c = Cell();
    std::string bytes;
    if (GetParam() || !mosa::VTextConverters::ConvertFromVString(mosa::VString(s), mosa::VTC_MacOSAnsi, bytes) ||
        bytes.size() > 255) {
      Call(0, {}, c).SetTextResult(mosa::VString(s));
      return c;
    }
    c->SetKind(kValueFixedString);
    c->fixed.maxLength = 255;
    c->fixed.chars[0] = uint8_t(bytes.size());
    std::memcpy(c->fixed.chars + 1, bytes.data(), bytes.size());
    return c;
  }
  ValueCell* Long(int32_t v) {
    ValueCell* c = Cell();
    *c = runtime_test::LongCell(v);
    return c;
  }
  ValueCell* Real(double v) {
    ValueCell* c = Cell();
    InitValueCell(kValueReal, 0, *c);
    c->real.value = v;
    return c;
  }
  ValueCell* Date(int16_t d, int16_t m, int16_t y) {
    ValueCell* c = Cell();
    InitValueCell(kValueDate, 0, *c);
    c->date.value = DateValue{d, m, y};
    return c;
  }
  ValueCell* Star() {
    ValueCell* c = Cell();
    c->raw[0] = 0;
    c->raw[1] = 1;
    c->raw[2] = 3;
    return c;
  }
  // A reference to process variable name, as the call builder passes it.
  ValueCell* Variable(const std::string& name) {
    TokenItem item = TokenItem::Make(kTokenProcessVariable);
    item.SetName(name.data(), int32_t(name.size()));
    item.SetElementIndex(-1);
    item.SetScope(kScopeProcess);
    ValueCell* cell = Cell();
    std::memcpy(cell->raw, item.bytes, sizeof item.bytes);
    SetAccessMark(*cell, kParameterReference);
    return cell;
  }
  ValueCell* Mark(uint8_t code) {
    ValueCell* c = Cell();
    c->raw[0] = 0;
    c->raw[1] = 1;
    c->raw[2] = code;
    return c;
  }
  // Runs the command and answers the language error it raised.
  int32_t Error(int32_t number, std::vector<ValueCell*> parameters) {
    ValueCell* result = Cell();
    CommandCallBlock call = Call(number, std::move(parameters), result);
    return ExecuteCommand(call);
  }
  // A copy of the variable's value (kept until the test ends).
  ValueCell* Value(const std::string& name) {
    VDataSource_variable source(fContext, kScopeProcess, runtime_test::PName(name), kSourceConvert);
    ValueCell view;
    ValueCell* copy = Cell();
    if (source.GetValue(view) == 0) DuplicateValueCell(view, *copy);
    return copy;
  }
  // The elements of a text array variable.
  std::vector<std::u16string> Texts(const std::string& name) {
    ValueCell* a = Value(name);
    std::vector<std::u16string> out;
    for (int32_t i = 1; i <= GetArrayValueCount(*a); ++i) {
      mosa::VString s;
      GetTextArrayElement(*a, i, s);
      out.emplace_back(s.View());
    }
    return out;
  }
  ValueCell* Run(int32_t number, std::vector<ValueCell*> parameters) {
    ValueCell* result = Cell();
    CommandCallBlock call = Call(number, std::move(parameters), result);
    EXPECT_EQ(ExecuteCommand(call), 0) << number;
    return result;
  }
  std::u16string RunText(int32_t number, std::vector<ValueCell*> parameters) {
    ValueCell* r = Run(number, std::move(parameters));
    mosa::VString s;
    EXPECT_TRUE(GetValueCellText(*r, s)) << number << " kind " << int(r->Kind());
    return std::u16string(s.View());
  }
  int32_t RunLong(int32_t number, std::vector<ValueCell*> parameters) {
    ValueCell* r = Run(number, std::move(parameters));
    EXPECT_EQ(r->Kind(), kValueLong) << number;
    return r->longint.value;
  }
  double RunReal(int32_t number, std::vector<ValueCell*> parameters) {
    ValueCell* r = Run(number, std::move(parameters));
    EXPECT_EQ(r->Kind(), kValueReal) << number;
    return r->real.value;
  }
  DateValue RunDate(int32_t number, std::vector<ValueCell*> parameters) {
    ValueCell* r = Run(number, std::move(parameters));
    EXPECT_EQ(r->Kind(), kValueDate) << number;
    return r->date.value;
  }

  DataQuietErrors fQuiet;
  runtime_test::FakeDatabase fDatabase{"db"};
  VDBLanguageContext* fContext = nullptr;
  std::unique_ptr<calcblock> fBlock;
  std::vector<ValueCell*> fParameters;
  std::deque<ValueCell> fCells;
};

}  // namespace data_commands_test
