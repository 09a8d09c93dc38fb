// Methods run through ExecuteProjectMethod, the line interpreter and the interpreted context,
// written as token streams; request 66 over a loopback; the mode contexts over a stub
// compiled root.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "design/structure/MethodInfo.h"
#include "language/runtime/CommandDispatcher.h"
#include "language/runtime/DataSources.h"
#include "language/runtime/LanguageProcesses.h"
#include "language/runtime/ProcessScheduler.h"
#include "platform/task/TickClock.h"
#include "language/runtime/EvaluatorCalls.h"
#include "language/runtime/MethodExecution.h"
#include "language/runtime/ModeContexts.h"
#include "language/runtime/tests/RuntimeTestSupport.h"
#include "language/runtime/tests/TokenLines.h"
#include "language/values/LanguageErrorHost.h"
#include "core/base/streams/CHandleBuffer.h"
#include "language/values/LanguageParameterList.h"
#include "language/values/ValueRecords.h"
#include "language/values/eval/Evaluator.h"
#include "language/values/eval/LineInterpreter.h"
#include "language/values/eval/Operators.h"
#include "language/values/TextCharacters.h"
#include "language/values/ValueText.h"
#include "platform/mosa/core/VPtrStream.h"
#include "platform/task/Fiber.h"

using namespace runtime_test;

namespace {

class QuietErrors : public ILanguageErrorHost {
 public:
  bool CurrentProcessSuppressesErrors() override { return true; }
};

using token_lines::Line;

// name := value; name := name + 1.
TokenizedCode SetLine(const std::string& name, int32_t v) { return Line().Var(name).Item(kTokenAssign).Long(v).Take(); }
TokenizedCode IncLine(const std::string& name, int32_t by = 1) {
  return Line().Var(name).Item(kTokenAssign).Var(name).Op(kOpAdd).Long(by).Take();
}
TokenizedCode KeyLine(uint8_t type) { return Line().Item(type).Take(); }
TokenizedCode CondLine(uint8_t type, int32_t a) { return Line().Item(type).Cond(a).Take(); }

struct FakeMethod {
  VMethodInfo* info = nullptr;
  std::vector<TokenizedCode> lines;
};

// The database bridge of the tests: methods by name and number, their lines, the server over a
// loopback, the yield before each line.
class MethodHost : public FakeDatabaseHost {
 public:
  ~MethodHost() override { Clear(); }
  void Clear() {
    for (auto& [n, m] : fMethods) {
      for (TokenizedCode l : m.lines) DisposeHandle(l);
      m.info->Release();
    }
    fMethods.clear();
    if (fLastTokens != nullptr) fLastTokens->Release();
    fLastTokens = nullptr;
  }
  VMethodInfo* Add(FakeDatabase* db, int16_t number, const std::string& name, std::vector<TokenizedCode> lines) {
    FakeMethod& m = fMethods[{db, number}];
    m.info = new VMethodInfo(Db(db), number, mosa::VString(name.c_str()));
    m.lines = std::move(lines);
    return m.info;
  }
  VMethodInfo* GetMethodInfoByName(oldmosa::VZkDatabase* database, const mosa::VString& name) override {
    for (auto& [key, m] : fMethods)
      if (Db(key.first) == database && m.info->GetName().ToUTF8() == name.ToUTF8()) {
        m.info->Retain();
        return m.info;
      }
    return nullptr;
  }
  VMethodInfo* GetMethodInfoByNumber(oldmosa::VZkDatabase* database, int32_t number) override {
    auto it = fMethods.find({Fake(database), int16_t(number)});
    if (it == fMethods.end()) return nullptr;
    it->second.info->Retain();
    return it->second.info;
  }
  VZkTokens* GetMethodTokens(oldmosa::VZkDatabase* database, int32_t number, int16_t* error) override {
    ++fTokenFetches;
    *error = 0;
    auto it = fMethods.find({Fake(database), int16_t(number)});
    if (it == fMethods.end()) {
      *error = -5;
      return nullptr;
    }
    auto* tokens = new VZkTokens();
    for (TokenizedCode l : it->second.lines) {
      Handle copy = l;
      HandToHand(&copy);
      tokens->AddLine(copy);
    }
    if (fLastTokens != nullptr) fLastTokens->Release();
    fLastTokens = tokens;
    tokens->Retain();
    return tokens;
  }
  oldmosa::VZkDatabase* GetDatabaseByName(const mosa::VString& name) override {
    if (name.IsEmpty()) return Db(fServerDatabase);
    if (fServerDatabase != nullptr)
      for (FakeDatabase* c : fServerDatabase->components)
        if (c->name == name.ToUTF8()) return Db(c);
    return nullptr;
  }
  void GetComponentName(oldmosa::VZkDatabase* database, mosa::VString& name) override {
    name.Clear();
    if (fServerDatabase != nullptr)
      for (FakeDatabase* c : fServerDatabase->components)
        if (Db(c) == database) name.FromUTF8(c->name);
  }
  bool IsRemote(oldmosa::VZkDatabase* database) override { return database != nullptr && Fake(database)->name == "client"; }
  bool YieldBeforeStatement() override {
    ++fYields;
    if (fOnYield) fOnYield();
    return true;
  }
  int16_t SendServerRequest(int32_t code, mosa::VStream& request, mosa::VStream& reply) override {
    fRequestCode = code;
    mosa::VPtrStream answer;
    answer.OpenWriting();
    int16_t e = fServer->RunMethodForClient(request, answer);
    answer.CloseWriting();
    // The reply: the result's size and bytes, then the count of returned variables.
    mosa::VPtrStream look(const_cast<void*>(answer.GetDataPtr()), answer.GetDataSize());
    look.OpenReading();
    int32_t size = look.GetLong();
    look.SetPos(look.GetPos() + size);
    fReturnedVariables = e == 0 ? look.GetLong() : -1;
    look.CloseReading();
    reply.OpenWriting();
    reply.PutData(answer.GetDataPtr(), answer.GetDataSize());
    reply.CloseWriting();
    return e;
  }

  std::map<std::pair<FakeDatabase*, int16_t>, FakeMethod> fMethods;
  VZkTokens* fLastTokens = nullptr;
  int32_t fTokenFetches = 0;
  int32_t fYields = 0;
  std::function<void()> fOnYield;
  FakeDatabase* fServerDatabase = nullptr;
  VDBLanguageContext_interpreted* fServer = nullptr;
  int32_t fRequestCode = 0;
  int32_t fReturnedVariables = -2;
};

int64_t gFreeStack = 1 << 20;
int64_t TestFreeStack() { return gFreeStack; }

class MethodRunTest : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    SetLanguageRuntimeHost(&fMethods);
    SetLanguageErrorHost(&fQuiet);
    gFreeStack = 1 << 20;
    SetFreeStackProbe(&TestFreeStack);
    LanguageErrorNumber = 0;
  }
  void TearDown() override {
    fMethods.Clear();
    for (VDBLanguageContext* c : fContexts) c->Release();
    for (FakeDatabase* d : fDatabases) {
      if (d->root != nullptr) d->root->Release();
      delete d;
    }
    SetFreeStackProbe(nullptr);
    SetLanguageErrorHost(nullptr);
    LanguageErrorNumber = 0;
    RuntimeTest::TearDown();
  }

  // A database with a root and a process context.
  VDBLanguageContext* NewDatabase(const std::string& name, bool unicode = false) {
    auto* d = new FakeDatabase{name};
    d->unicode = unicode;
    fDatabases.push_back(d);
    MakeRoot(*d);
    VDBLanguageContext* c = MakeContext(d->root);
    fContexts.push_back(c);
    return c;
  }
  FakeDatabase* LastDatabase() { return fDatabases.back(); }

  int32_t LongOf(VDBLanguageContext* c, const std::string& name) {
    ValueCell v;
    if (!c->LookupVariable(kScopeProcess, PName(name), 0, &v, nullptr, nullptr, nullptr)) return -99999;
    int32_t out = 0;
    if (v.Kind() == kValueLong) out = v.longint.value;
    else if (v.Kind() == kValueReal) out = int32_t(v.real.value * 10);  // reals read as tenths
    return out;
  }

  int16_t Run(VDBLanguageContext* c, VMethodInfo* info, int32_t count = 0, ValueCell* parameters = nullptr,
              int16_t table = 0) {
    fMethods.fProcessContext = c;
    return ExecuteProjectMethod(c, info, count, parameters, nullptr, nullptr, table, 0);
  }

  MethodHost fMethods;
  QuietErrors fQuiet;
  std::vector<FakeDatabase*> fDatabases;
  std::vector<VDBLanguageContext*> fContexts;
};

struct MethodCase {
  const char* what;
  std::function<std::vector<TokenizedCode>()> lines;
  int16_t result;
  std::map<std::string, int32_t> variables;  // -99999: missing
};

TEST_F(MethodRunTest, LinesGiveTheirResults) {
  const MethodCase cases[] = {
      {"For 1 to 3 runs three times, the variable ends at 4",
       [] {
         return std::vector<TokenizedCode>{
             SetLine("n", 0),
             Line().Item(kTokenFor).Item(kTokenOpenParen).Var("i").Item(kTokenSeparator).Long(1)
                 .Item(kTokenSeparator).Long(3).Item(kTokenCloseParen).Take(),
             IncLine("n"), KeyLine(kTokenEndFor)};
       },
       0, {{"n", 3}, {"i", 4}}},
      {"For 1 to 3 step -1 never runs",
       [] {
         return std::vector<TokenizedCode>{
             SetLine("n", 0),
             Line().Item(kTokenFor).Item(kTokenOpenParen).Var("i").Item(kTokenSeparator).Long(1)
                 .Item(kTokenSeparator).Long(3).Item(kTokenSeparator).Op(kOpSubtract).Long(1)
                 .Item(kTokenCloseParen).Take(),
             IncLine("n"), KeyLine(kTokenEndFor), SetLine("after", 1)};
       },
       0, {{"n", 0}, {"i", 1}, {"after", 1}}},
      {"a real For from 0 to 1 by 0.5 runs three times",
       [] {
         return std::vector<TokenizedCode>{
             SetLine("n", 0),
             Line().Item(kTokenFor).Item(kTokenOpenParen).Var("r").Item(kTokenSeparator).Real(0)
                 .Item(kTokenSeparator).Real(1).Item(kTokenSeparator).Real(0.5).Item(kTokenCloseParen).Take(),
             IncLine("n"), KeyLine(kTokenEndFor)};
       },
       0, {{"n", 3}, {"r", 15}}},
      {"a For over an array element is 45",
       [] {
         return std::vector<TokenizedCode>{
             Line().Item(kTokenFor).Item(kTokenOpenParen).Var("a").Item(kTokenOpenBrace).Long(1)
                 .Item(kTokenCloseBrace).Item(kTokenSeparator).Long(1).Item(kTokenSeparator).Long(3)
                 .Item(kTokenCloseParen).Take(),
             SetLine("body", 1), KeyLine(kTokenEndFor)};
       },
       45, {{"body", -99999}}},
      {"a While false at first skips its body",
       [] {
         return std::vector<TokenizedCode>{SetLine("n", 0), CondLine(kTokenWhile, 2), IncLine("n"),
                                           KeyLine(kTokenEndWhile), SetLine("after", 1)};
       },
       0, {{"n", 0}, {"after", 1}}},
      {"nested Whiles find their own End while",
       [] {
         return std::vector<TokenizedCode>{
             SetLine("k", 0), SetLine("m", 0),
             Line().Item(kTokenWhile).Var("k").Op(kOpLess).Long(2).Take(),
             IncLine("k"),
             CondLine(kTokenWhile, 2), SetLine("inner", 1), KeyLine(kTokenEndWhile),
             IncLine("m"),
             KeyLine(kTokenEndWhile), SetLine("after", 1)};
       },
       0, {{"k", 2}, {"m", 2}, {"inner", -99999}, {"after", 1}}},
      {"Case of without a true branch and without Else continues after End case",
       [] {
         return std::vector<TokenizedCode>{
             SetLine("n", 0), KeyLine(kTokenCaseOf), CondLine(kTokenCaseBranch, 2), SetLine("n", 1),
             CondLine(kTokenCaseBranch, 3), SetLine("n", 2), KeyLine(kTokenEndCase), SetLine("after", 1)};
       },
       0, {{"n", 0}, {"after", 1}}},
      {"Case of with Else runs from the line after Else",
       [] {
         return std::vector<TokenizedCode>{
             SetLine("n", 0), KeyLine(kTokenCaseOf), CondLine(kTokenCaseBranch, 2), SetLine("n", 1),
             KeyLine(kTokenElse), SetLine("n", 3), KeyLine(kTokenEndCase), SetLine("after", 1)};
       },
       0, {{"n", 3}, {"after", 1}}},
      {"Case of runs the first true branch only",
       [] {
         return std::vector<TokenizedCode>{
             SetLine("n", 0), KeyLine(kTokenCaseOf), CondLine(kTokenCaseBranch, 1), SetLine("n", 1),
             CondLine(kTokenCaseBranch, 1), SetLine("n", 2), KeyLine(kTokenElse), SetLine("n", 3),
             KeyLine(kTokenEndCase), SetLine("after", 1)};
       },
       0, {{"n", 1}, {"after", 1}}},
      {"If false goes to the line after Else",
       [] {
         return std::vector<TokenizedCode>{CondLine(kTokenIf, 2), SetLine("n", 1), KeyLine(kTokenElse),
                                           SetLine("n", 2), KeyLine(kTokenEndIf)};
       },
       0, {{"n", 2}}},
      {"Repeat until true",
       [] {
         return std::vector<TokenizedCode>{SetLine("n", 0), KeyLine(kTokenRepeat), IncLine("n"),
                                           Line().Item(kTokenUntil).Var("n").Op(kOpEqual).Long(3).Take()};
       },
       0, {{"n", 3}}},
      {"a non-boolean Until is 55 and leaves the loop",
       [] {
         return std::vector<TokenizedCode>{SetLine("n", 0), KeyLine(kTokenRepeat), IncLine("n"),
                                           Line().Item(kTokenUntil).Long(5).Take(), SetLine("after", 1)};
       },
       55, {{"n", 1}, {"after", -99999}}},
      {"zero lines return 0", [] { return std::vector<TokenizedCode>{}; }, 0, {}},
  };
  int16_t number = 1;
  for (const MethodCase& c : cases) {
    SCOPED_TRACE(c.what);
    VDBLanguageContext* context = NewDatabase("db");
    VMethodInfo* info = fMethods.Add(LastDatabase(), number++, "m", c.lines());
    EXPECT_EQ(Run(context, info), c.result);
    for (const auto& [name, value] : c.variables) EXPECT_EQ(LongOf(context, name), value) << name;
  }
}

TEST_F(MethodRunTest, UnicodeMethodCachesTheFirst255Literals) {
  VDBLanguageContext* context = NewDatabase("u", true);
  std::vector<TokenizedCode> lines;
  for (int i = 0; i < 300; ++i) lines.push_back(Line().Var("s").Item(kTokenAssign).Str("t" + std::to_string(i)).Take());
  VMethodInfo* info = fMethods.Add(LastDatabase(), 1, "m", lines);
  ASSERT_EQ(Run(context, info), 0);
  ASSERT_NE(fMethods.fLastTokens, nullptr);
  ASSERT_EQ(fMethods.fLastTokens->GetLineCount(), 300);
  for (int i = 0; i < 300; ++i) {
    TokenItem item;
    int16_t position = 0;
    ReadTokenItem(fMethods.fLastTokens->GetLines()[i], item, position);  // s
    ReadTokenItem(fMethods.fLastTokens->GetLines()[i], item, position);  // :=
    ReadTokenItem(fMethods.fLastTokens->GetLines()[i], item, position);
    ASSERT_EQ(item.Type(), kTokenLiteral);
    EXPECT_EQ(item.LiteralCache(), i < 255 ? i : 255) << i;
  }
  // One yield before each line.
  EXPECT_EQ(fMethods.fYields, 300);
}

TEST_F(MethodRunTest, ExecuteProjectMethodErrors) {
  VDBLanguageContext* context = NewDatabase("db");
  VMethodInfo* plain = fMethods.Add(LastDatabase(), 1, "plain", {SetLine("ran", 1)});
  EXPECT_EQ(Run(context, nullptr), kErrorMethodMissing);
  VMethodInfo* deleted = fMethods.Add(LastDatabase(), 2, "deleted", {SetLine("ran", 1)});
  deleted->SetDeleted(true);
  EXPECT_EQ(Run(context, deleted), kErrorMethodMissing);
  VMethodInfo* empty = fMethods.Add(LastDatabase(), 3, "empty", {SetLine("ran", 1)});
  empty->SetHasCode(false);
  EXPECT_EQ(Run(context, empty), kErrorMethodWithoutCode);
  EXPECT_EQ(LongOf(context, "ran"), -99999);
  EXPECT_EQ(ExecuteProjectMethodByName(context, mosa::VString("nothing"), 0, nullptr, nullptr, nullptr, 0, 0),
            kErrorMethodMissing);

  // The stack check: 40959 free bytes refuse, 40960 run.
  gFreeStack = 40959;
  EXPECT_EQ(Run(context, plain), kErrorNotEnoughStack);
  EXPECT_EQ(LongOf(context, "ran"), -99999);
  gFreeStack = 40960;
  EXPECT_EQ(Run(context, plain), 0);
  EXPECT_EQ(LongOf(context, "ran"), 1);
}

TEST_F(MethodRunTest, BlockTakesTheAbsoluteTableNumber) {
  VDBLanguageContext* context = NewDatabase("db");
  VMethodInfo* info = fMethods.Add(LastDatabase(), 1, "m", {SetLine("x", 1)});
  int16_t seen = 0;
  fMethods.fOnYield = [&] { seen = context->GetCurrentBlock()->fTableNumber; };
  EXPECT_EQ(Run(context, info, 0, nullptr, -5), 0);
  EXPECT_EQ(seen, 5);
  EXPECT_EQ(context->GetCurrentBlock(), nullptr);
}

TEST_F(MethodRunTest, AbortEndsTheRunAndIsClearedUnlessSticky) {
  VDBLanguageContext* context = NewDatabase("db");
  VMethodInfo* empty = fMethods.Add(LastDatabase(), 1, "empty", {});
  VMethodInfo* loop = fMethods.Add(LastDatabase(), 2, "loop",
                                   {SetLine("n", 0), KeyLine(kTokenRepeat), IncLine("n"), CondLine(kTokenUntil, 2)});
  // A method that ends while asked to abort.
  context->Abort(false);
  EXPECT_EQ(Run(context, empty), -1000);
  EXPECT_FALSE(context->IsAborted());
  context->Abort(true);
  EXPECT_EQ(Run(context, empty), -1000);
  EXPECT_TRUE(context->IsAborted());

  // An endless loop aborted from outside stops after the statement.
  VDBLanguageContext* other = NewDatabase("db2");
  VMethodInfo* loop2 = fMethods.Add(LastDatabase(), 2, "loop", {SetLine("n", 0), KeyLine(kTokenRepeat),
                                                                IncLine("n"), CondLine(kTokenUntil, 2)});
  (void)loop;
  int yields = 0;
  fMethods.fOnYield = [&] {
    if (++yields == 10) other->Abort(false);
  };
  EXPECT_EQ(Run(other, loop2), -1000);
  EXPECT_FALSE(other->IsAborted());

  // So does a loop of For lines alone that never ends: the inner For resets the outer variable.
  VDBLanguageContext* third = NewDatabase("db3");
  auto forLine = [](int32_t end) {
    return Line().Item(kTokenFor).Open().Var("i").Semi().Long(1).Semi().Long(end).Close().Take();
  };
  VMethodInfo* fors = fMethods.Add(LastDatabase(), 2, "fors",
                                   {forLine(5), forLine(3), KeyLine(kTokenEndFor), KeyLine(kTokenEndFor)});
  // And a Repeat closed by a misnested End while.
  VMethodInfo* misnested = fMethods.Add(LastDatabase(), 3, "misnested",
                                        {KeyLine(kTokenRepeat), KeyLine(kTokenEndCase), KeyLine(kTokenEndWhile)});
  for (VMethodInfo* method : {fors, misnested}) {
    for (bool compact : {false, true}) {
      SetFastLinesEnabled(compact);
      yields = 0;
      fMethods.fOnYield = [&] {
        if (++yields == 50) third->Abort(false);
        if (yields > 1000) LanguageErrorNumber = 1;  // ends the run should the abort go unseen
      };
      EXPECT_EQ(Run(third, method), -1000) << compact;
      EXPECT_LE(yields, 52) << compact;
    }
  }
  SetFastLinesEnabled(true);
}

TEST_F(MethodRunTest, CellPoolKeepsAtMost20) {
  NewDatabase("db");
  auto* context = dynamic_cast<VDBLanguageContext_interpreted*>(fContexts.back());
  ASSERT_NE(context, nullptr);
  std::vector<ValueCell*> cells;
  for (int i = 0; i < 25; ++i) cells.push_back(context->NewValueCell());
  for (ValueCell* c : cells) context->RecycleValueCell(c);
  context->RecycleValueCell(nullptr);
  EXPECT_EQ(context->GetPooledCellCount(), 20);
  EXPECT_EQ(sizeof(ValueCell), size_t(kValueCellSize));
}

// ---- Request 66 over a loopback

class ServerMethodTest : public MethodRunTest {
 protected:
  void SetUp() override {
    MethodRunTest::SetUp();
    fClient = NewDatabase("client");
    fClientDb = LastDatabase();
    fServerContext = NewDatabase("server");
    fMethods.fServerDatabase = LastDatabase();
    fMethods.fServer = dynamic_cast<VDBLanguageContext_interpreted*>(fServerContext);
  }
  VDBLanguageContext* fClient = nullptr;
  FakeDatabase* fClientDb = nullptr;
  VDBLanguageContext* fServerContext = nullptr;
};

TEST_F(ServerMethodTest, TwoPointersToOneVariableTravelOnce) {
  // a := $1; a-> := a-> + 1; b := $2; b-> := b-> + 10; $0 := 42
  std::vector<TokenizedCode> lines{
      Line().Var("a").Item(kTokenAssign).Param(1).Take(),
      Line().Var("a").Item(kTokenPointerOperator).Item(kTokenAssign).Var("a").Item(kTokenPointerOperator)
          .Op(kOpAdd).Long(1).Take(),
      Line().Var("b").Item(kTokenAssign).Param(2).Take(),
      Line().Var("b").Item(kTokenPointerOperator).Item(kTokenAssign).Var("b").Item(kTokenPointerOperator)
          .Op(kOpAdd).Long(10).Take(),
      Line().Param(0).Item(kTokenAssign).Long(42).Take()};
  VMethodInfo* serverInfo = fMethods.Add(fMethods.fServerDatabase, 7, "onServer", lines);
  serverInfo->SetRunsOnServer(true);
  VMethodInfo* clientInfo = fMethods.Add(fClientDb, 7, "onServer", {SetLine("local", 1)});
  clientInfo->SetRunsOnServer(true);

  ValueCell five = LongCell(5);
  ASSERT_EQ(fClient->StoreVariable(kScopeProcess, PName("v"), 0, &five, 0, nullptr, nullptr), 0);
  PointerRecord record{};
  ASSERT_TRUE(fClient->MakeVariableReference(kScopeProcess, PName("v"), -1, record));
  ValueCell cells[3];
  for (int i = 1; i <= 2; ++i) {
    cells[i].SetKind(kValuePointer);
    cells[i].pointer.handle = NewPointerRecordHandle(record);
  }
  EXPECT_EQ(Run(fClient, clientInfo, 2, cells), 0);
  EXPECT_EQ(fMethods.fRequestCode, 66);
  // Sent once (both parameters share p1 on the server: 5 + 1 + 10), written back once.
  EXPECT_EQ(LongOf(fClient, "v"), 16);
  EXPECT_EQ(fMethods.fReturnedVariables, 1);
  EXPECT_EQ(cells[0].Kind(), kValueLong);
  EXPECT_EQ(cells[0].longint.value, 42);
  EXPECT_EQ(LongOf(fClient, "local"), -99999);
  for (auto& c : cells) ClearValueCell(c);
}

TEST_F(ServerMethodTest, MethodNotMarkedForTheServerIsAnsweredAsMissing) {
  VMethodInfo* info = fMethods.Add(fMethods.fServerDatabase, 3, "plain", {SetLine("ran", 1)});
  (void)info;
  for (bool marked : {false, true}) {
    SCOPED_TRACE(marked);
    info->SetRunsOnServer(marked);
    mosa::VPtrStream request;
    request.OpenWriting();
    mosa::VString().WriteToStream(&request);
    request.PutLong(3);
    VLanguageParameterList empty(1);
    empty.WriteParameters(&request, *fServerContext);
    request.CloseWriting();
    mosa::VPtrStream in(const_cast<void*>(request.GetDataPtr()), request.GetDataSize());
    in.OpenReading();
    mosa::VPtrStream reply;
    reply.OpenWriting();
    fMethods.fTokenFetches = 0;
    int16_t r = fMethods.fServer->RunMethodForClient(in, reply);
    reply.CloseWriting();
    EXPECT_EQ(r, marked ? 0 : -1);
    EXPECT_EQ(fMethods.fTokenFetches, marked ? 1 : 0);
    EXPECT_EQ(LongOf(fServerContext, "ran"), marked ? 1 : -99999);
    EXPECT_EQ(reply.GetDataSize() > 0, marked);
  }
}

// ---- Parameter-list streams

TEST(ParameterListStreams, EmptyListsWriteZeros) {
  VLanguageParameterList empty;
  ILanguageValueContext context;
  struct Case {
    const char* what;
    std::function<mosa::VError(mosa::VStream*)> write;
    int64_t bytes;
  } cases[] = {
      {"Write", [&](mosa::VStream* s) { return empty.Write(s); }, 8},
      {"WriteParameters", [&](mosa::VStream* s) { return empty.WriteParameters(s, context); }, 8},
      {"WriteResult", [&](mosa::VStream* s) { return empty.WriteResult(s); }, 4},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    mosa::VPtrStream out;
    out.OpenWriting();
    EXPECT_EQ(c.write(&out), mosa::VE_OK);
    out.CloseWriting();
    ASSERT_EQ(out.GetDataSize(), c.bytes);
    for (int64_t i = 0; i < c.bytes; ++i) EXPECT_EQ(static_cast<const uint8_t*>(out.GetDataPtr())[i], 0);
  }
}

class RecordingWriter : public IVariableWriter {
 public:
  void WriteVariable(const PointerRecord& record, ValueCell& value) override {
    names.push_back(std::string(reinterpret_cast<const char*>(record.Name() + 1), record.Name()[0]));
    ClearValueCell(value);
  }
  std::vector<std::string> names;
};

TEST_F(MethodRunTest, ReturnedVariablesNeedAParameterPointer) {
  VDBLanguageContext* context = NewDatabase("db");
  PointerRecord record{};
  ASSERT_TRUE(context->MakeVariableReference(kScopeProcess, PName("v"), -1, record));
  VLanguageParameterList list(3);
  for (int i = 1; i <= 2; ++i) {
    list.GetCell(i)->SetKind(kValuePointer);
    list.GetCell(i)->pointer.handle = NewPointerRecordHandle(record);
  }
  // Entries "p0", "p3" (not below the count), "p2" and "x1" (the number in the name counts).
  oldmosa::CHandleBuffer entries;
  entries.InitWrite(false, false);
  for (const char* name : {"p0", "p3", "p2", "x1"}) {
    uint8_t p[8] = {uint8_t(std::strlen(name))};
    std::memcpy(p + 1, name, p[0]);
    entries.BufferWritePString(p);
    WriteValueCell(entries, LongCell(9));
  }
  mosa::VPtrStream stream;
  stream.OpenWriting();
  stream.PutLong(4);
  stream.PutLong(entries.length);
  stream.PutData(*entries.handle, entries.length);
  stream.CloseWriting();
  entries.Dispose();
  mosa::VPtrStream in(const_cast<void*>(stream.GetDataPtr()), stream.GetDataSize());
  in.OpenReading();
  RecordingWriter writer;
  EXPECT_EQ(list.ReadBackVariables(&in, *context, writer), mosa::VE_OK);
  EXPECT_EQ(writer.names, (std::vector<std::string>{"v", "v"}));
}

// ---- Compiled mode over a stub compiled root

// The compiled side: it knows the variables declared in its table, and creates none.
class StubCompiledContext : public VDBLanguageContext_interpreted {
 public:
  using VDBLanguageContext_interpreted::VDBLanguageContext_interpreted;
  VDBLanguageContext* GetInterpretedContext() override { return nullptr; }
  VDBLanguageContext* GetCompiledContext() override { return this; }
  bool LookupVariableInContext(uint8_t scope, const uint8_t* name, int32_t frameId, ValueCell* out, bool* declared,
                               bool* disabled, int32_t* counter) override {
    ++lookups;
    if (std::string(reinterpret_cast<const char*>(name + 1), name[0]) != "compiledVar") {
      if (out != nullptr) *out = ValueCell();
      return false;
    }
    return VDBLanguageContext_interpreted::LookupVariableInContext(scope, name, frameId, out, declared, disabled,
                                                                   counter);
  }
  int16_t StoreVariableInContext(uint8_t scope, const uint8_t* name, int32_t frameId, ValueCell* cell, int32_t mode,
                                 const bool* disabled, const int32_t* counter) override {
    if (std::string(reinterpret_cast<const char*>(name + 1), name[0]) != "compiledVar") return -1;
    return VDBLanguageContext_interpreted::StoreVariableInContext(scope, name, frameId, cell, mode, disabled, counter);
  }
  int32_t lookups = 0;
};

class StubCompiledRoot : public VDBLanguageRoot_interpreted {
 public:
  using VDBLanguageRoot_interpreted::VDBLanguageRoot_interpreted;
  VDBLanguageRoot* GetInterpretedRoot() override { return nullptr; }
  VDBLanguageRoot* GetCompiledRoot() override { return this; }
  VDBLanguageContext* NewContext(VDBBaseContext* base, VDBLanguageContext* parent) override {
    return new StubCompiledContext(this, base, parent);
  }
};

VDBLanguageRoot* MakeStubCompiledRoot(oldmosa::VZkDatabase* database, VDBLanguageRoot* parent) {
  return new StubCompiledRoot(database, parent, false);
}

TEST_F(MethodRunTest, CompiledModeContextFallsBackToTheInterpretedSide) {
  auto* d = new FakeDatabase{"compiled"};
  fDatabases.push_back(d);
  // Without compiled code the application database runs interpreted.
  VDBLanguageRoot* fallback = CreateApplicationModeRoot(Db(d), true);
  ASSERT_NE(fallback, nullptr);
  EXPECT_NE(dynamic_cast<VDBLanguageRoot_modeinterp*>(fallback), nullptr);
  EXPECT_EQ(fallback->GetCompiledRoot(), nullptr);
  fallback->Release();

  SetCompiledRootFactory(&MakeStubCompiledRoot);
  d->root = CreateApplicationModeRoot(Db(d), true);
  SetCompiledRootFactory(nullptr);
  ASSERT_NE(dynamic_cast<VDBLanguageRoot_modecomp*>(d->root), nullptr);
  d->root->SetRealComparisonPrecision(0.01);
  EXPECT_EQ(d->root->GetCompiledRoot()->GetRealComparisonPrecision(), 0.01);
  EXPECT_EQ(d->root->GetInterpretedRoot()->GetRealComparisonPrecision(), 0.01);

  VDBLanguageContext* mode = MakeContext(d->root);
  ASSERT_NE(mode, nullptr);
  fContexts.push_back(mode);
  auto* compiled = dynamic_cast<StubCompiledContext*>(mode->GetCompiledContext());
  VDBLanguageContext* interpreted = mode->GetInterpretedContext();
  ASSERT_NE(compiled, nullptr);
  ASSERT_NE(interpreted, nullptr);
  EXPECT_EQ(compiled->GetOwner(), mode);
  EXPECT_EQ(interpreted->GetOwner(), mode);

  // A variable the compiled side lacks is stored in, and found in, the interpreted context.
  ValueCell seven = LongCell(7);
  EXPECT_EQ(mode->StoreVariable(kScopeProcess, PName("formulaVar"), 0, &seven, 0, nullptr, nullptr), 0);
  ValueCell view;
  EXPECT_TRUE(interpreted->LookupVariableInContext(kScopeProcess, PName("formulaVar"), 0, &view, nullptr, nullptr,
                                                   nullptr));
  EXPECT_FALSE(compiled->VDBLanguageContext_interpreted::LookupVariableInContext(
      kScopeProcess, PName("formulaVar"), 0, &view, nullptr, nullptr, nullptr));
  int32_t before = compiled->lookups;
  EXPECT_EQ(LongOf(mode, "formulaVar"), 7);
  EXPECT_EQ(compiled->lookups, before + 1);
  // One the compiled side declares stays there.
  ValueCell eight = LongCell(8);
  EXPECT_EQ(mode->StoreVariable(kScopeProcess, PName("compiledVar"), 0, &eight, 0, nullptr, nullptr), 0);
  EXPECT_FALSE(interpreted->LookupVariableInContext(kScopeProcess, PName("compiledVar"), 0, &view, nullptr, nullptr,
                                                    nullptr));
  EXPECT_EQ(LongOf(mode, "compiledVar"), 8);

  // An abort reaches both inner contexts.
  mode->Abort(false);
  EXPECT_TRUE(compiled->IsAborted());
  EXPECT_TRUE(interpreted->IsAborted());
  mode->ResetAbort();
  EXPECT_FALSE(mode->IsAborted());
  compiled->Abort(false);
  EXPECT_TRUE(mode->IsAborted());
  mode->ResetAbort();

  // Token items of types 3 and 27 are never cached.
  auto* root = static_cast<VDBLanguageRoot_modecomp*>(d->root);
  TokenItem out;
  root->CacheTokenItem(mosa::VString("f"), TokenItem::Make(kTokenField));
  root->CacheTokenItem(mosa::VString("v"), TokenItem::Make(kTokenProcessVariable));
  EXPECT_FALSE(root->FindCachedTokenItem(mosa::VString("f"), out));
  EXPECT_TRUE(root->FindCachedTokenItem(mosa::VString("v"), out));
}

TEST_F(MethodRunTest, InterpretedModeContextRunsMethods) {
  auto* d = new FakeDatabase{"modal"};
  fDatabases.push_back(d);
  d->root = CreateInterpretedModeRoot(Db(d), nullptr);
  VDBLanguageContext* mode = MakeContext(d->root);
  fContexts.push_back(mode);
  EXPECT_EQ(mode->GetCompiledContext(), nullptr);
  EXPECT_EQ(mode->GetAlternateContext(), nullptr);
  EXPECT_EQ(d->root->GetAlternateRoot(), nullptr);
  VMethodInfo* info = fMethods.Add(d, 1, "m", {SetLine("n", 0), IncLine("n", 5)});
  EXPECT_EQ(Run(mode, info), 0);
  EXPECT_EQ(LongOf(mode, "n"), 5);
  EXPECT_EQ(LongOf(mode->GetInterpretedContext(), "n"), 5);
}

}  // namespace

namespace {

// The calls of the tests: command numbers with their text argument, and project methods by name.
struct CallLog {
  std::vector<int16_t> commands;
  std::vector<std::string> texts;
};
CallLog* gCalls = nullptr;
int32_t gMethodCalls = 0;

int16_t TestCallHandler(calculLink& link, const TokenItem& item, ValueCell* result) {
  if (item.Type() == kTokenMethodCall) {
    ++gMethodCalls;
    mosa::VString name;
    BytesToVString(item.Name() + 1, item.Name()[0], name);
    return ExecuteProjectMethodByName(link.Context(), name, 0, nullptr, nullptr, nullptr, 0, 0);
  }
  gCalls->commands.push_back(item.Number());
  TokenItem next;
  PeekEvalItem(next, link);
  if (next.Type() == kTokenOpenParen) {
    ReadEvalItem(next, link);
    ValueCell text;
    EvaluateExpression(text, link, false);
    mosa::VString s;
    GetValueCellText(text, s);
    gCalls->texts.push_back(s.ToUTF8());
    ClearValueCell(text);
    ReadEvalItem(next, link);
  }
  return 0;
}

TokenizedCode SQLText(const std::string& s) {
  TokenItem item = TokenItem::Make(kTokenSQLLine);
  item.SetLongText(s.data(), int32_t(s.size()));
  return Line().Add(item).Take();
}

}  // namespace

TEST_F(MethodRunTest, SQLBlockPassesItsLinesJoinedToOneCommand) {
  CallLog calls;
  gCalls = &calls;
  SetEvaluatorCallHandler(&TestCallHandler);
  VDBLanguageContext* context = NewDatabase("db");
  VMethodInfo* info = fMethods.Add(LastDatabase(), 1, "sql",
                                   {KeyLine(kTokenBeginSQL), SQLText("SELECT a"), SQLText("FROM t"),
                                    KeyLine(kTokenEndSQL)});
  EXPECT_EQ(Run(context, info), 0);
  SetEvaluatorCallHandler(nullptr);
  gCalls = nullptr;
  EXPECT_EQ(calls.commands, (std::vector<int16_t>{948, 947, 949}));
  ASSERT_EQ(calls.texts.size(), 1u);
  EXPECT_EQ(calls.texts[0], "SELECT a\rFROM t");
}

TEST_F(MethodRunTest, ErrorOfALineGoesToTheOnErrorServiceUnlessAborted) {
  VDBLanguageContext* context = NewDatabase("db");
  VMethodInfo* info = fMethods.Add(LastDatabase(), 1, "m", {CondLine(kTokenIf, 1), KeyLine(kTokenEndIf),
                                                           Line().Item(kTokenIf).Long(3).Take(), SetLine("n", 1)});
  context->SetOnErrorEnabled(1);
  EXPECT_EQ(Run(context, info), 55);
  EXPECT_EQ(fMethods.fOnErrorCalls, (std::vector<int16_t>{55}));
  EXPECT_EQ(LongOf(context, "n"), -99999);
  // Not for an abort.
  fMethods.fOnErrorCalls.clear();
  fMethods.fOnYield = [&] { context->Abort(false); };
  EXPECT_EQ(Run(context, info), -1000);
  EXPECT_TRUE(fMethods.fOnErrorCalls.empty());
}

namespace {

struct Recursion {
  VDBLanguageContext* context;
  VMethodInfo* info;
  int16_t result = 0;
  int32_t depth = 0;
};

void RunRecursion(void* arg) {
  auto* r = static_cast<Recursion*>(arg);
  r->result = ExecuteProjectMethod(r->context, r->info, 0, nullptr, nullptr, nullptr, 0, 0);
}

}  // namespace

TEST_F(MethodRunTest, EndlessRecursionStopsAtTheStackCheck) {
  SetFreeStackProbe(nullptr);
  SetEvaluatorCallHandler(&TestCallHandler);
  VDBLanguageContext* context = NewDatabase("db");
  TokenItem call = TokenItem::Make(kTokenMethodCall);
  call.SetName("again", 5);
  VMethodInfo* info = fMethods.Add(LastDatabase(), 1, "again", {Line().Add(call).Take()});
  fMethods.fProcessContext = context;
  gMethodCalls = 0;
  Recursion r{context, info};
  auto fiber = zk::task::Fiber::Create(&RunRecursion, &r, 1024 * 1024);
  ASSERT_NE(fiber, nullptr);
  fiber->Resume();
  SetEvaluatorCallHandler(nullptr);
  EXPECT_EQ(r.result, kErrorNotEnoughStack);
  // Each level called the next until the stack check refused one; the fiber came back.
  EXPECT_GT(gMethodCalls, 2);
  EXPECT_EQ(fiber->GetState(), zk::task::FiberState::kFinished);
}

TEST_F(MethodRunTest, MethodRunnerFindsComponentsAndRuns) {
  VDBLanguageContext* context = NewDatabase("app");
  FakeDatabase* app = LastDatabase();
  NewDatabase("comp");
  FakeDatabase* comp = LastDatabase();
  app->components.push_back(comp);
  fMethods.fServerDatabase = app;
  fMethods.Add(app, 1, "inHost", {Line().Param(0).Item(kTokenAssign).Long(7).Take()});
  fMethods.Add(comp, 1, "onlyInComp", {SetLine("x", 1)});
  _zkMethodRunner runner;
  EXPECT_TRUE(runner.SetMethodName(mosa::VString("onlyInComp")));
  ASSERT_NE(runner.GetComponentName(), nullptr);
  EXPECT_EQ(runner.GetComponentName()->ToUTF8(), "comp");
  EXPECT_FALSE(runner.SetMethodName(mosa::VString("nowhere")));
  EXPECT_EQ(runner.GetMethod(), nullptr);
  EXPECT_TRUE(runner.SetMethodName(mosa::VString("inHost")));
  EXPECT_EQ(runner.GetComponentName(), nullptr);

  fMethods.fProcessContext = context;
  VLanguageParameterList list(1);
  int16_t error = -1;
  EXPECT_TRUE(runner.Run(list, &error));
  EXPECT_EQ(error, 0);
  EXPECT_EQ(list.GetLongParameter(0), 7);
  EXPECT_EQ(list.GetLongParameter(1), 0);
  fMethods.fServerDatabase = nullptr;

}

namespace {

// ---- Methods in language processes

VDBLanguageContext* gProcessContext = nullptr;

bool GiveProcessContext(taskuser* record, bool) {
  record->languageContext = gProcessContext;
  return gProcessContext != nullptr;
}

class MethodProcessTest : public MethodRunTest {
 protected:
  void SetUp() override {
    MethodRunTest::SetUp();
    zk::task::TickClock::UseVirtual(1000000);
    InstallProcessScheduler();
    LanguageProcessServices services;
    services.makeLanguageContext = &GiveProcessContext;
    SetLanguageProcessServices(services);
  }
  void TearDown() override {
    RemoveProcessScheduler();
    ReleaseProcessTable();
    SetLanguageProcessServices(LanguageProcessServices());
    SetEvaluatorCallHandler(nullptr);
    gProcessContext = nullptr;
    zk::task::TickClock::UseReal();
    MethodRunTest::TearDown();
  }
  int32_t StartMethod(const char* method, VTaskStartupParameters_zkmethod** parameters) {
    return NewMethodProcess(Db(LastDatabase()), mosa::VString(method), 0, mosa::VString(method), 1,
                            kStartLanguageContext, nullptr, parameters);
  }
};

void OutlivingBody(taskuser*, void* ticks) {
  DelayProcess(GetCurrentProcessNumber(), *static_cast<int32_t*>(ticks));
  SchedulerYield();
}

TEST_F(MethodProcessTest, StartupMethodRunsInAProcessAndTheLoopEndsOnceEveryProcessEnded) {
  VDBLanguageContext* context = NewDatabase("db");
  gProcessContext = context;
  fMethods.fProcessContext = context;
  fMethods.Add(LastDatabase(), 1, "startup", {SetLine("n", 1), IncLine("n"), IncLine("n")});
  std::vector<int32_t> numbers;
  fMethods.fOnYield = [&] {
    numbers.push_back(GetCurrentProcessNumber());
    SchedulerYield();  // one line per slice
  };
  VTaskStartupParameters_zkmethod* parameters = nullptr;
  ASSERT_EQ(StartMethod("startup", &parameters), 1);
  int32_t ticks = 40;
  auto* options = new VTaskStartupOptions(0, nullptr);
  ASSERT_EQ(StartLanguageProcess(&OutlivingBody, 0, mosa::VString("later"), 1, options, nullptr, nullptr, &ticks,
                                 nullptr),
            2);
  options->Release();
  // The application's run loop: steps until no process is left.
  bool methodEndedFirst = false;
  int steps = 0;
  while (CountProcesses() > 0 && steps++ < 5000) {
    MainLoopStep(-1);
    if (CountProcesses() == 1 && GetProcessEntry(2) != nullptr && LongOf(context, "n") == 3) methodEndedFirst = true;
  }
  EXPECT_EQ(CountProcesses(), 0);
  EXPECT_TRUE(methodEndedFirst);
  EXPECT_EQ(LongOf(context, "n"), 3);
  EXPECT_EQ(parameters->result, 0);
  EXPECT_EQ(numbers, (std::vector<int32_t>{1, 1, 1}));
  parameters->Release();
}

TEST_F(MethodProcessTest, RunawayRecursionInAProcessEndsWithTheStackError) {
  SetFreeStackProbe(nullptr);
  SetEvaluatorCallHandler(&TestCallHandler);
  VDBLanguageContext* context = NewDatabase("db");
  gProcessContext = context;
  fMethods.fProcessContext = context;
  TokenItem call = TokenItem::Make(kTokenMethodCall);
  call.SetName("again", 5);
  fMethods.Add(LastDatabase(), 1, "again", {Line().Add(call).Take()});
  gMethodCalls = 0;
  VTaskStartupParameters_zkmethod* parameters = nullptr;
  ASSERT_EQ(StartMethod("again", &parameters), 1);
  for (int i = 0; i < 100 && CountProcesses() > 0; ++i) RunMainLoopStep(true, true);
  EXPECT_EQ(CountProcesses(), 0);
  EXPECT_EQ(parameters->result, kErrorNotEnoughStack);
  EXPECT_GT(gMethodCalls, 2);
  parameters->Release();
  // A method that does not exist ends its process with -10508.
  ASSERT_EQ(StartMethod("nowhere", &parameters), 1);
  for (int i = 0; i < 100 && CountProcesses() > 0; ++i) RunMainLoopStep(true, true);
  EXPECT_EQ(parameters->result, -10508);
  parameters->Release();
}

}  // namespace
// ---- Calls from the evaluator through the call builders and the dispatcher

namespace {

std::map<int32_t, std::vector<CommandSyntaxState>> gSyntax;
const std::vector<CommandSyntaxState>* TestSyntax(int32_t number) {
  auto it = gSyntax.find(number);
  return it != gSyntax.end() ? &it->second : nullptr;
}

struct CommandRecord {
  int32_t number;
  std::vector<std::string> parameters;  // each parameter as text ("#n" for numbers)
};
std::vector<CommandRecord>* gCommandRecords = nullptr;

void RecordCommand(CommandCallBlock& call, int32_t) {
  CommandRecord record{call.number, {}};
  for (int32_t n = 1; n <= call.count; ++n) {
    mosa::VString s;
    if (call.IsTextParameter(n) && call.GetTextParameter(n, s)) record.parameters.push_back(s.ToUTF8());
    else record.parameters.push_back("#" + std::to_string(call.GetLongParameter(n)));
  }
  if (gCommandRecords != nullptr) gCommandRecords->push_back(record);
}

// A state taking one value of the kind and staying there for the next parameter.
CommandSyntaxState Variadic(uint8_t kind) {
  CommandSyntaxState s;
  s.kind = kind;
  s.optional = 1;
  s.mode = 1;
  return s;
}

TokenizedCode CommandLine(int32_t number, const std::vector<int32_t>& values) {
  Line line;
  TokenItem command = TokenItem::Make(kTokenCommand);
  command.SetNumber(int16_t(number));
  line.Add(command);
  if (!values.empty()) {
    line.Item(kTokenOpenParen);
    for (size_t i = 0; i < values.size(); ++i) {
      if (i > 0) line.Item(kTokenSeparator);
      line.Long(values[i]);
    }
    line.Item(kTokenCloseParen);
  }
  return line.Take();
}

class EvaluatorCallsTest : public MethodRunTest {
 protected:
  void SetUp() override {
    MethodRunTest::SetUp();
    SetCommandSyntaxProvider(&TestSyntax);
    gCommandRecords = &fRecords;
    for (int32_t n : {7, 947, 948, 949, kCommandAssert}) InstallCommandImplementation(n, &RecordCommand);
  }
  void TearDown() override {
    ClearCommandImplementations();
    gCommandRecords = nullptr;
    gSyntax.clear();
    SetCommandSyntaxProvider(nullptr);
    MethodRunTest::TearDown();
  }
  std::vector<CommandRecord> fRecords;
};

}  // namespace

TEST_F(EvaluatorCallsTest, VariadicStateTakesAnyNumberOfParameters) {
  gSyntax[7] = {Variadic(9)};
  VDBLanguageContext* context = NewDatabase("db");
  struct Case {
    std::vector<int32_t> values;
  } cases[] = {{{1}}, {{1, 2}}, {{5, 4, 3, 2, 1, 0, -1, -2, -3, -4, -5, -6}}};
  int16_t method = 10;
  for (const Case& c : cases) {
    fRecords.clear();
    VMethodInfo* info = fMethods.Add(LastDatabase(), method++, "m", {CommandLine(7, c.values)});
    EXPECT_EQ(Run(context, info), 0);
    ASSERT_EQ(fRecords.size(), 1u);
    ASSERT_EQ(fRecords[0].parameters.size(), c.values.size());
    for (size_t i = 0; i < c.values.size(); ++i) EXPECT_EQ(fRecords[0].parameters[i], "#" + std::to_string(c.values[i]));
  }
  // A state that asks for a boolean refuses a number: error 59.
  CommandSyntaxState boolean;
  boolean.kind = 6;
  gSyntax[7] = {boolean};
  fRecords.clear();
  VMethodInfo* info = fMethods.Add(LastDatabase(), 20, "m", {CommandLine(7, {1})});
  EXPECT_EQ(Run(context, info), 59);
  EXPECT_TRUE(fRecords.empty());
  // Parameters where the syntax needs a list but none is given: error 1.
  info = fMethods.Add(LastDatabase(), 21, "m", {CommandLine(7, {})});
  EXPECT_EQ(Run(context, info), 1);
}

TEST_F(EvaluatorCallsTest, AssertionRunsOnlyWithTheCodeOptionSet) {
  gSyntax[kCommandAssert] = {Variadic(9)};
  VDBLanguageContext* context = NewDatabase("db");
  VMethodInfo* info = fMethods.Add(LastDatabase(), 1, "m", {CommandLine(kCommandAssert, {1})});
  context->SetCodeOption(0);
  EXPECT_EQ(Run(context, info), 0);
  EXPECT_TRUE(fRecords.empty());
  context->SetCodeOption(1);
  EXPECT_EQ(Run(context, info), 0);
  ASSERT_EQ(fRecords.size(), 1u);
  EXPECT_EQ(fRecords[0].parameters, (std::vector<std::string>{"#1"}));
}

TEST_F(EvaluatorCallsTest, MethodCalledWith25ParametersGetsThemAll) {
  VDBLanguageContext* context = NewDatabase("db");
  fMethods.Add(LastDatabase(), 2, "callee",
               {Line().Var("last").Item(kTokenAssign).Param(25).Take(),
                Line().Var("first").Item(kTokenAssign).Param(1).Take()});
  Line call;
  TokenItem item = TokenItem::Make(kTokenMethodCall);
  item.SetName("callee", 6);
  call.Add(item).Item(kTokenOpenParen);
  for (int32_t i = 1; i <= 25; ++i) {
    if (i > 1) call.Item(kTokenSeparator);
    call.Long(i * 10);
  }
  call.Item(kTokenCloseParen);
  VMethodInfo* info = fMethods.Add(LastDatabase(), 1, "caller", {call.Take()});
  EXPECT_EQ(Run(context, info), 0);
  EXPECT_EQ(LongOf(context, "last"), 250);
  EXPECT_EQ(LongOf(context, "first"), 10);
}

// The block's lines are joined by one carriage return, and the empty text closes the joined text.
TEST_F(EvaluatorCallsTest, SQLBlockReachesCommand947AsOneJoinedText) {
  gSyntax[947] = {Variadic(4)};
  VDBLanguageContext* context = NewDatabase("db");
  VMethodInfo* info = fMethods.Add(LastDatabase(), 1, "sql",
                                   {KeyLine(kTokenBeginSQL), SQLText("SELECT a"), SQLText("FROM t"),
                                    KeyLine(kTokenEndSQL)});
  EXPECT_EQ(Run(context, info), 0);
  ASSERT_EQ(fRecords.size(), 3u);
  EXPECT_EQ(fRecords[0].number, 948);
  EXPECT_EQ(fRecords[1].number, 947);
  EXPECT_EQ(fRecords[1].parameters, (std::vector<std::string>{"SELECT a\rFROM t"}));
  EXPECT_EQ(fRecords[2].number, 949);
}

// Local and interprocess variables reach a command as references it can write.
TEST_F(EvaluatorCallsTest, VariablesOfEveryScopeArePassedAsReferences) {
  CommandSyntaxState reference = Variadic(11);
  gSyntax[7] = {reference};
  InstallCommandImplementation(7, [](CommandCallBlock& call, int32_t) {
    for (int32_t n = 1; n <= call.count; ++n) call.SetLongParameter(n, 40 + n);
  });
  VDBLanguageContext* context = NewDatabase("db");
  Line call;
  TokenItem command = TokenItem::Make(kTokenCommand);
  command.SetNumber(7);
  TokenItem interprocess = TokenItem::Make(kTokenInterprocessVariable);
  interprocess.SetName("shared", 6);
  interprocess.SetElementIndex(-1);
  call.Add(command).Item(kTokenOpenParen).Var("p").Item(kTokenSeparator).Add(interprocess).Item(kTokenCloseParen);
  VMethodInfo* info = fMethods.Add(LastDatabase(), 1, "m", {call.Take()});
  EXPECT_EQ(Run(context, info), 0);
  EXPECT_EQ(LongOf(context, "p"), 41);
  ValueCell v;
  ASSERT_TRUE(context->LookupVariable(kScopeInterprocess, PName("shared"), 0, &v, nullptr, nullptr, nullptr));
  ASSERT_EQ(v.Kind(), kValueLong);
  EXPECT_EQ(v.longint.value, 42);
}

// A list the syntax does not take to its ")" is refused: a repeat group whose item does not
// match, or more parameters than the syntax takes. Lists that fit run unchanged.
TEST_F(EvaluatorCallsTest, ListNotTakenToItsEndIsRefused) {
  // (number; variable) pairs, repeated: the first state's loop link leaves the group.
  CommandSyntaxState number;
  number.kind = 1;
  number.mode = 1;
  number.nextA = 2;
  CommandSyntaxState variable;
  variable.kind = 11;
  variable.mode = 2;
  variable.nextB = 1;
  gSyntax[7] = {number, variable};
  VDBLanguageContext* context = NewDatabase("db");
  auto pairs = [](int32_t count, bool lastIsVariable) {
    Line line;
    TokenItem command = TokenItem::Make(kTokenCommand);
    command.SetNumber(7);
    line.Add(command).Item(kTokenOpenParen);
    for (int32_t i = 1; i <= count; ++i) {
      if (i > 1) line.Item(kTokenSeparator);
      if (i % 2 == 1) line.Long(i);
      else if (i < count || lastIsVariable) line.Var("v");
      else line.Long(i);
    }
    return line.Item(kTokenCloseParen).Take();
  };
  const struct {
    TokenizedCode code;
    int16_t error;
    size_t parameters;
  } cases[] = {
      {pairs(2, true), 0, 2},
      {pairs(4, true), 0, 4},
      {pairs(3, true), 0, 3},  // a group may stop after an item when the list ends
      {pairs(2, false), 59, 0},
      {pairs(4, false), 59, 0},
      {CommandLine(7, {1, 2}), 59, 0},
  };
  int16_t id = 30;
  for (const auto& c : cases) {
    fRecords.clear();
    VMethodInfo* info =
        fMethods.Add(LastDatabase(), id, "m", {Line().Var("v").Item(kTokenAssign).Long(0).Take(), c.code});
    EXPECT_EQ(Run(context, info), c.error) << id;
    if (c.error == 0) {
      ASSERT_EQ(fRecords.size(), 1u) << id;
      EXPECT_EQ(fRecords[0].parameters.size(), c.parameters) << id;
    } else {
      EXPECT_TRUE(fRecords.empty()) << id;
    }
    ++id;
  }
  // One number only: a second one is refused.
  CommandSyntaxState one;
  one.kind = 1;
  gSyntax[7] = {one};
  fRecords.clear();
  EXPECT_EQ(Run(context, fMethods.Add(LastDatabase(), 40, "m", {CommandLine(7, {1})})), 0);
  EXPECT_EQ(fRecords.size(), 1u);
  fRecords.clear();
  EXPECT_EQ(Run(context, fMethods.Add(LastDatabase(), 41, "m", {CommandLine(7, {1, 2})})), 58);
  EXPECT_TRUE(fRecords.empty());
}
