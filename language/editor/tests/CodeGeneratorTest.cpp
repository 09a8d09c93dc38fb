// Method text written by the code generator, read back by the parser and run by the interpreter.
#include "language/editor/tests/ParserTestFixture.h"
#include "language/runtime/CommandCalls.h"
#include "language/runtime/CodeGenerator.h"
#include "language/runtime/tests/RuntimeTestSupport.h"
#include "language/values/LanguageErrorHost.h"
#include "language/values/TextCharacters.h"
#include "language/values/eval/Evaluator.h"
#include "language/values/eval/EvaluatorHost.h"

namespace {

std::string AsciiOf(const mosa::VString& s) {
  std::string out;
  for (UniChar u : s.View()) out += char(u);
  return out;
}

TEST(CodeGeneratorTest, LinesAndPieces) {
  ClearCodeGeneratorCaches();
  VCodeGenerator generator;
  const char* arguments[] = {"a", nullptr, "c"};
  SetCommandNameProvider([](int32_t n) { return n == 7 ? mosa::VString("DO THIS") : mosa::VString(); });
  generator.AppendCommandLine(7, 0, nullptr);
  generator.AppendAssignmentLine("$x", 7, 3, arguments);
  generator.AppendComment("note");
  generator.AppendText(mosa::VString("abcdefg"), 3);
  generator.AppendLong(-42);
  generator.EndLine();
  SetCommandNameProvider(nullptr);
  EXPECT_EQ(AsciiOf(generator.GetText()), "DO THIS\r$x:=DO THIS(a;;c)\r// note\rabc\"+\"def\"+\"g-42\r");

  // Missing constants and list items append nothing, now and later.
  VCodeGenerator again;
  again.AppendConstantName(9999);
  again.AppendIndexedString(5);
  again.AppendIndexedString(5);
  EXPECT_EQ(again.GetText().GetLength(), 0);
}

class CodeGeneratorRoundTrip : public ParserTest {
 protected:
  class Quiet : public ILanguageErrorHost {
   public:
    bool CurrentProcessSuppressesErrors() override { return true; }
  };
  void SetUp() override {
    ParserTest::SetUp();
    ASSERT_NE(oldmosa::IntlInit(1033), nullptr);
    InstallValueCellServices();
    InstallLanguageRuntimeServices();
    SetLanguageRuntimeHost(&fHost);
    SetLanguageErrorHost(&fQuiet);
    fDatabase.root = CreateInterpretedRoot(runtime_test::Db(&fDatabase), nullptr);
    mosa::VIntlMgr settings(1033);
    fContext = NewLanguageContext(fDatabase.root, nullptr, nullptr, &settings);
    fBlock = new calcblock(fContext, nullptr, -1, nullptr);
  }
  void TearDown() override {
    delete fBlock;
    fContext->Release();
    fDatabase.root->Release();
    SetLanguageErrorHost(nullptr);
    SetLanguageRuntimeHost(nullptr);
    mosa::VErrorTaskContext::GetCurrent()->Flush();
    ParserTest::TearDown();
  }
  oldmosa::test::IntlEnvironmentScope fScope;
  runtime_test::FakeDatabaseHost fHost;
  runtime_test::FakeDatabase fDatabase;
  Quiet fQuiet;
  VDBLanguageContext* fContext = nullptr;
  calcblock* fBlock = nullptr;
};

TEST_F(CodeGeneratorRoundTrip, LongStringAssignmentIsSplitAndReadsBackTheSame) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += char('a' + i % 26);
  VCodeGenerator generator;
  generator.AppendStringAssignment("vLong", mosa::VString(text.c_str()));
  const std::string written = AsciiOf(generator.GetText());
  EXPECT_EQ(written, "vLong:=\"" + text.substr(0, 80) + "\"+\"" + text.substr(80, 80) + "\"+\"" + text.substr(160) +
                         "\"\r");

  const std::string line = written.substr(0, written.size() - 1);  // without the carriage return
  Parse(line.c_str());
  ASSERT_EQ(fResult, kParseClean);
  calculLink link(fBlock, fParser.GetTokens());
  EXPECT_EQ(ExecuteStatement(link, nullptr), 0);
  ValueCell value;
  ASSERT_TRUE(GetEvaluatorHost().LookupVariable(fContext, kScopeProcess, runtime_test::PName("vLong"), 0, &value,
                                                nullptr));
  mosa::VString read;
  ASSERT_TRUE(GetValueCellText(value, read));
  EXPECT_EQ(AsciiOf(read), text);
}

}  // namespace
