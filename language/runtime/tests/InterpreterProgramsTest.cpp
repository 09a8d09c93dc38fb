// The benchmark's programs at a small size: the interpreter's checksum, and Lua's and
// Python's when those interpreters are installed, equal the one computed here. With an
// allocation counter (operator new and the handle allocator), the loops' iterations allocate
// nothing once the first has run.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "language/runtime/CommandCalls.h"
#include "language/runtime/CommandDispatcher.h"
#include "language/runtime/DataSources.h"
#include "language/runtime/DebugLog.h"
#include "language/runtime/bench/InterpreterPrograms.h"
#include "language/values/TextCharacters.h"
#include "language/values/ValueText.h"

namespace {
std::atomic<int64_t> gNews{0};
}

// Counting replacements of the global allocation functions of this test program.
void* operator new(std::size_t n) {
  gNews.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n != 0 ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return ::operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  gNews.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n != 0 ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return ::operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using namespace interpreter_bench;

ValueCell LongCellOf(int32_t v) {
  ValueCell c;
  InitValueCell(kValueLong, 0, c);
  c.longint.value = v;
  return c;
}

int64_t Allocations() { return gNews.load(std::memory_order_relaxed) + MacMemoryAllocations(); }

TEST(InterpreterPrograms, SmallRunsGiveTheSameChecksumInEveryLanguage) {
  const Sizes sizes = SmallSizes();
  Harness harness;
  for (int which = 1; which <= kPrograms; ++which) {
    const int64_t expected = ExpectedChecksum(which, sizes);
    int16_t error = 0;
    EXPECT_EQ(RunOurs(harness, which, sizes, error), expected) << "program " << which << ", error " << error;
    EXPECT_EQ(error, 0) << "program " << which;
    // The peers are installed only for the benchmark build.
    if (access(kLua, X_OK) == 0) {
      EXPECT_EQ(RunPeer(kLua, "-e", LuaProgram(which, sizes)), std::to_string(expected)) << "Lua " << which;
    }
    if (access(kPython, X_OK) == 0) {
      EXPECT_EQ(RunPeer(kPython, "-c", PythonProgram(which, sizes)), std::to_string(expected)) << "Python " << which;
    }
  }
}

// Allocations of one run of program 1 at the given sizes.
int64_t LoopAllocations(Harness& harness, int32_t loop, double whileEnd) {
  Sizes sizes = SmallSizes();
  sizes.loop = loop;
  sizes.whileEnd = whileEnd;
  int16_t error = 0;
  const int64_t before = Allocations();
  EXPECT_EQ(RunOurs(harness, 1, sizes, error), ExpectedChecksum(1, sizes));
  return Allocations() - before;
}

TEST(InterpreterPrograms, LoopIterationsAllocateNothingAfterTheFirst) {
  Harness harness;
  LoopAllocations(harness, 10, 5);  // variables made
  const int64_t few = LoopAllocations(harness, 10, 5);
  EXPECT_EQ(LoopAllocations(harness, 1000, 5), few) << "For iterations";
  EXPECT_EQ(LoopAllocations(harness, 10, 500), few) << "While iterations";
}

// A string literal in a loop body is converted to Unicode once per run, not per evaluation.
TEST(InterpreterPrograms, AStringLiteralInALoopIsConvertedOncePerRun) {
  Harness harness;
  auto run = [&](int32_t n) {
    std::vector<TokenizedCode> lines = {
        Line().Item(kTokenFor).Open().Var("i").Semi().Long(1).Semi().Long(n).Close().Take(),
        Line().Var("u").Assign().Open().Str("ab").Op(kOpEqual).Str("ab").Close().Take(),
        Line().Item(kTokenEndFor).Take(),
    };
    harness.SetLanguage(&lines);
    const int64_t before = Allocations();
    EXPECT_EQ(harness.Run(), 0);
    return Allocations() - before;
  };
  run(2);
  const int64_t few = run(2);
  EXPECT_EQ(run(1000), few);
}

// Parameters of the expected kind are read, and long, real and text results stored into a
// result of the matching kind or an undefined one, without a data source (and so without
// allocating); a conversion goes through one.
TEST(InterpreterPrograms, ParametersAndResultsOfTheExpectedKindNeedNoDataSource) {
  Harness harness;
  ValueCell longCell = LongCellOf(7), realCell, textCell, boolCell, dateCell, timeCell;
  realCell.SetKind(kValueReal);
  realCell.real.value = 2.5;
  ASSERT_EQ(SetUnicodeTextValue(mosa::VString("abc"), textCell), 0);
  boolCell.SetKind(kValueBoolean);
  boolCell.boolean.value = 1;
  dateCell.SetKind(kValueDate);
  dateCell.date.value = {3, 4, 2026};
  timeCell.SetKind(kValueTime);
  timeCell.longint.value = 3600;
  ValueCell* parameters[] = {&longCell, &realCell, &textCell, &boolCell, &dateCell, &timeCell};
  ValueCell result;
  InitValueCell(kValueUndefined, 0, result);
  CommandCallBlock call;
  call.parameters = parameters;
  call.count = 6;
  call.result = &result;
  mosa::VString text("xyz"), read;
  const int64_t before = Allocations();
  const int64_t sources = CountDataSourcesMade();
  EXPECT_EQ(call.GetLongParameter(1), 7);
  EXPECT_EQ(call.GetRealParameter(2), 2.5);
  EXPECT_TRUE(call.GetTextParameter(3, read));
  EXPECT_TRUE(call.GetBooleanParameter(4));
  DateValue date{0, 0, 0};
  call.GetDateParameter(5, date);
  EXPECT_EQ(date.year, 2026);
  EXPECT_EQ(call.GetTimeParameter(6), 3600);
  call.SetLongResult(9);
  EXPECT_EQ(result.Kind(), kValueLong);
  EXPECT_EQ(result.longint.value, 9);
  call.SetLongResult(10);
  InitValueCell(kValueUndefined, 0, result);
  call.SetRealResult(1.5);
  EXPECT_EQ(result.Kind(), kValueReal);
  call.SetRealResult(2.5);
  InitValueCell(kValueUndefined, 0, result);
  call.SetTextResult(text);  // shares the string's buffer
  EXPECT_EQ(result.Kind(), kValueUnicode);
  const int32_t firstTag = result.uni.value.fTag;
  call.SetTextResult(text);  // into a text result: the old buffer released, a new tag
  EXPECT_NE(result.uni.value.fTag, firstTag);
  EXPECT_EQ(CountDataSourcesMade() - sources, 0);
  EXPECT_EQ(Allocations() - before, 0);
  EXPECT_EQ(read, mosa::VString("abc"));
  mosa::VString stored;
  ASSERT_TRUE(GetValueCellText(result, stored));
  EXPECT_EQ(stored, text);

  // A conversion goes through a data source: a long read as a real, a long result stored into
  // a text result.
  EXPECT_EQ(call.GetRealParameter(1), 7.0);
  EXPECT_EQ(CountDataSourcesMade() - sources, 1);
  call.SetLongResult(5);
  EXPECT_EQ(CountDataSourcesMade() - sources, 2);
  ClearValueCell(result);
  ClearValueCell(textCell);
}

// With the log off, the debug-log calls of every command ask the host nothing and allocate
// nothing.
class CountingLogHost : public IDebugLogHost {
 public:
  bool IsDatabaseOpen() override { return ++calls, true; }
  bool IsDialogDatabase(VDBLanguageContext*) override { return ++calls, false; }
  std::string GetLogFolder() override { return ++calls, std::string(); }
  std::string GetCommandName(int32_t) override { return ++calls, std::string(); }
  int64_t GetCurrentTime() override { return ++calls, 0; }
  int calls = 0;
};

TEST(InterpreterPrograms, DebugLogCallsReturnAtOnceWhenTheLogIsOff) {
  CountingLogHost host;
  SetDebugLogHost(&host);
  ASSERT_EQ(GetDebugLogLevel(), 0);
  CommandCallBlock call;
  call.number = 1;
  const int64_t before = Allocations();
  for (int i = 0; i < 100; ++i) {
    DebugLogCommand(call);
    DebugLogCommandEnd(call);
    DebugLogText(nullptr, "x");
  }
  EXPECT_EQ(Allocations() - before, 0);
  EXPECT_EQ(host.calls, 0);
  SetDebugLogHost(nullptr);
}

// A command call through the dispatcher, the log being off, allocates nothing and asks the log
// host nothing.
TEST(InterpreterPrograms, ACommandCallAllocatesNothingWhenTheLogIsOff) {
  CountingLogHost host;
  SetDebugLogHost(&host);
  static int32_t sCalls;
  sCalls = 0;
  ASSERT_TRUE(InstallCommandImplementation(7, [](CommandCallBlock&, int32_t) { ++sCalls; }));
  ValueCell result;
  InitValueCell(kValueUndefined, 0, result);
  CommandCallBlock call;
  call.number = 7;
  call.result = &result;
  EXPECT_EQ(ExecuteCommand(call), 0);  // the table made
  const int64_t before = Allocations();
  for (int i = 0; i < 100; ++i) EXPECT_EQ(ExecuteCommand(call), 0);
  EXPECT_EQ(Allocations() - before, 0);
  EXPECT_EQ(sCalls, 101);
  EXPECT_EQ(host.calls, 0);
  ClearCommandImplementations();
  SetDebugLogHost(nullptr);
}

}  // namespace
