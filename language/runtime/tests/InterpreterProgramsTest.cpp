// The benchmark's three programs at a small size: the interpreter's checksum, and Lua's and
// Python's when those interpreters are installed, equal the one computed here.
#include <gtest/gtest.h>

#include "language/runtime/bench/InterpreterPrograms.h"

namespace {

using namespace interpreter_bench;

TEST(InterpreterPrograms, SmallRunsGiveTheSameChecksumInEveryLanguage) {
  const Sizes sizes = SmallSizes();
  Harness harness;
  for (int which = 1; which <= 3; ++which) {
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

}  // namespace
