// The small programs measured against Lua 5.4 and CPython, written the same way in the language
// (as token lines), in Lua and in Python, each giving one checksum; a harness that runs them as a
// project method of a Unicode-mode database, and the peers started with an argument vector (no
// shell), their programs printing the checksum of one call of their function. Shared by the
// benchmark (which runs the peers' functions in its own process) and by the checksum test.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/text/intl/VIntlMgr.h"
#include "core/text/tests/IntlTestSupport.h"
#include "design/structure/MethodInfo.h"
#include "language/runtime/InterpretedContext.h"
#include "language/runtime/MethodExecution.h"
#include "language/runtime/RuntimeHost.h"
#include "language/runtime/tests/TokenLines.h"
#include "language/values/ArrayElements.h"
#include "language/values/ArrayValues.h"
#include "language/values/LanguageErrorHost.h"
#include "language/values/VZkTokens.h"
#include "language/values/ValueStorage.h"
#include "language/values/eval/Evaluator.h"
#include "language/values/eval/Operators.h"
#include "platform/mac/memory/MacMemory.h"

extern char** environ;

namespace interpreter_bench {

// ---- Sizes and the shared generator

struct Sizes {
  int32_t loop = 10000000;    // program 1: For iterations
  double whileEnd = 1000000;  // program 1: the While loop's real bound (steps of 0.5)
  int32_t pairs = 50000;      // program 2: two characters appended per iteration
  int32_t sort = 3000;        // program 3: elements sorted
  int32_t fib = 25;           // program 4: the argument of the recursive method
  int32_t build = 50000;      // program 5: characters appended, each by a character index
};

inline Sizes SmallSizes() { return Sizes{1000, 100, 500, 50, 10, 300}; }

constexpr int kPrograms = 5;
const char* const kAlphabet = "abcdefghijklmnopqrstuvwxyz";

// The calls of fib(n): 1 for n < 2, else 1 + calls(n - 1) + calls(n - 2).
inline int64_t FibCalls(int32_t n) {
  int64_t a = 1, b = 1;  // calls(0), calls(1)
  for (int32_t i = 2; i <= n; ++i) {
    const int64_t c = 1 + a + b;
    a = b;
    b = c;
  }
  return n < 1 ? 1 : b;
}

// The linear congruential generator of program 3: x := (x × 1103515245 + 12345) mod 2^31, element
// x mod 100000, from x = 12345.
inline std::vector<int32_t> SortInput(int32_t n) {
  std::vector<int32_t> out;
  int64_t x = 12345;
  for (int32_t i = 0; i < n; ++i) {
    x = (x * 1103515245 + 12345) % 2147483648LL;
    out.push_back(int32_t(x % 100000));
  }
  return out;
}

// The checksum each program must print, computed here.
inline int64_t ExpectedChecksum(int which, const Sizes& s) {
  if (which == 1) {
    int64_t sum = 0, c = 0;
    for (int64_t i = 1; i <= s.loop; ++i) sum += (i * 3) % 7;
    for (double x = 0; x < s.whileEnd;) {
      x += 0.5;
      if (x > s.whileEnd / 2) ++c;
    }
    return sum + c;
  }
  if (which == 2) return int64_t(s.pairs) * 2;
  if (which == 4) {
    int64_t a = 0, b = 1;
    for (int32_t i = 0; i < s.fib; ++i) {
      const int64_t c = a + b;
      a = b;
      b = c;
    }
    return a;
  }
  if (which == 5) {
    // The length, and the sum of the character codes at positions that are multiples of 7.
    int64_t sum = 0;
    for (int32_t k = 1; k <= s.build; ++k)
      if (k % 7 == 0) sum += kAlphabet[k % 26];
    return s.build + sum * 100000;
  }
  std::vector<int32_t> a = SortInput(s.sort);
  for (size_t i = 1; i < a.size(); ++i)
    for (size_t j = i; j > 0 && a[j - 1] > a[j]; --j) std::swap(a[j - 1], a[j]);
  int64_t sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += int64_t(a[i]) * int64_t(i + 1);
  return sum;
}

// ---- The peers' programs (one checksum printed)

inline std::string Num(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

// A Lua chunk answering the program's function (called once, it answers the checksum).
inline std::string LuaFunction(int which, const Sizes& s) {
  switch (which) {
    case 1:
      return "return function()\n"
             "local s = 0\n"
             "for i = 1, " + std::to_string(s.loop) + " do s = s + (i * 3) % 7 end\n"
             "local x, c = 0.0, 0\n"
             "while x < " + Num(s.whileEnd) + " do\n"
             "  x = x + 0.5\n"
             "  if x > " + Num(s.whileEnd / 2) + " then c = c + 1 end\n"
             "end\n"
             "return s + c\n"
             "end\n";
    case 2:
      return "return function()\n"
             "local t = ''\n"
             "for i = 1, " + std::to_string(s.pairs) + " do t = t .. 'ab' end\n"
             "return #t\n"
             "end\n";
    case 4:
      return "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
             "return function() return fib(" + std::to_string(s.fib) + ") end\n";
    case 5:
      return "return function()\n"
             "local s, t = '" + std::string(kAlphabet) + "', ''\n"
             "for k = 1, " + std::to_string(s.build) + " do local i = k % 26 + 1; t = t .. s:sub(i, i) end\n"
             "local sum = 0\n"
             "for k = 7, #t, 7 do sum = sum + t:byte(k) end\n"
             "return #t + sum * 100000\n"
             "end\n";
    default:
      return "return function()\n"
             "local n = " + std::to_string(s.sort) + "\n"
             "local a, x = {}, 12345\n"
             "for i = 1, n do x = (x * 1103515245 + 12345) % 2147483648; a[i] = x % 100000 end\n"
             "for i = 2, n do\n"
             "  local k, j, p = a[i], i - 1, 0\n"
             "  while j > 0 do\n"
             "    if a[j] > k then a[j + 1] = a[j]; j = j - 1 else p = j; j = 0 end\n"
             "  end\n"
             "  a[p + 1] = k\n"
             "end\n"
             "local sum = 0\n"
             "for i = 1, n do sum = sum + a[i] * i end\n"
             "return sum\n"
             "end\n";
  }
}

// The program for lua -e: prints its function's checksum.
inline std::string LuaProgram(int which, const Sizes& s) {
  return "print(math.tointeger((function() " + LuaFunction(which, s) + " end)()()))\n";
}

// Python code defining main(), which answers the checksum.
inline std::string PythonFunction(int which, const Sizes& s) {
  switch (which) {
    case 1:
      return "def main():\n"
             "    s = 0\n"
             "    for i in range(1, " + std::to_string(s.loop) + " + 1):\n"
             "        s = s + (i * 3) % 7\n"
             "    x, c = 0.0, 0\n"
             "    while x < " + Num(s.whileEnd) + ":\n"
             "        x = x + 0.5\n"
             "        if x > " + Num(s.whileEnd / 2) + ":\n"
             "            c = c + 1\n"
             "    return s + c\n";
    case 2:
      return "def main():\n"
             "    t = ''\n"
             "    for i in range(" + std::to_string(s.pairs) + "):\n"
             "        t = t + 'ab'\n"
             "    return len(t)\n";
    case 4:
      return "def fib(n):\n"
             "    if n < 2:\n"
             "        return n\n"
             "    return fib(n - 1) + fib(n - 2)\n"
             "def main():\n"
             "    return fib(" + std::to_string(s.fib) + ")\n";
    case 5:
      return "def main():\n"
             "    s, t = '" + std::string(kAlphabet) + "', ''\n"
             "    for k in range(1, " + std::to_string(s.build) + " + 1):\n"
             "        t = t + s[k % 26]\n"
             "    return len(t) + sum(ord(t[k - 1]) for k in range(7, len(t) + 1, 7)) * 100000\n";
    default:
      return "def main():\n"
             "    n = " + std::to_string(s.sort) + "\n"
             "    a, x = [0] * (n + 1), 12345\n"
             "    for i in range(1, n + 1):\n"
             "        x = (x * 1103515245 + 12345) % 2147483648\n"
             "        a[i] = x % 100000\n"
             "    for i in range(2, n + 1):\n"
             "        k, j, p = a[i], i - 1, 0\n"
             "        while j > 0:\n"
             "            if a[j] > k:\n"
             "                a[j + 1] = a[j]\n"
             "                j = j - 1\n"
             "            else:\n"
             "                p = j\n"
             "                j = 0\n"
             "        a[p + 1] = k\n"
             "    return sum(a[i] * i for i in range(1, n + 1))\n";
  }
}

// The program for python3 -c: prints its function's checksum.
inline std::string PythonProgram(int which, const Sizes& s) { return PythonFunction(which, s) + "print(main())\n"; }

// Runs program with the interpreter (argv[0] a path) and the code as its argument; the first
// line it prints, or "" when it cannot be started or fails.
inline std::string RunPeer(const std::string& interpreter, const char* codeFlag, const std::string& code) {
  if (access(interpreter.c_str(), X_OK) != 0) return std::string();
  int out[2];
  if (pipe(out) != 0) return std::string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<char*> argv = {const_cast<char*>(interpreter.c_str()), const_cast<char*>(codeFlag),
                             const_cast<char*>(code.c_str()), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, interpreter.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  if (spawned == 0) {
    char buf[256];
    ssize_t n = 0;
    while ((n = read(out[0], buf, sizeof buf)) > 0 && text.size() < 4096) text.append(buf, size_t(n));
  }
  close(out[0]);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::string();
  const size_t end = text.find('\n');
  return end == std::string::npos ? text : text.substr(0, end);
}

inline const char* kLua = "/usr/bin/lua5.4";
inline const char* kPython = "/usr/bin/python3";

// ---- The language's programs, as token lines

using token_lines::Line;

// Program 1: s:=0; For(i;1;N) s:=s+((i*3)%7) End for; x:=0.0; c:=0;
// While(x<W) x:=x+0.5; If(x>W/2) c:=c+1 End if End while. Checksum s + c.
inline std::vector<TokenizedCode> LoopProgram(const Sizes& s) {
  return {
      Line().Var("s").Assign().Long(0).Take(),
      Line().Item(kTokenFor).Open().Var("i").Semi().Long(1).Semi().Long(s.loop).Close().Take(),
      Line().Var("s").Assign().Var("s").Op(kOpAdd).Open().Open().Var("i").Op(kOpMultiply).Long(3).Close()
          .Op(kOpModulo).Long(7).Close().Take(),
      Line().Item(kTokenEndFor).Take(),
      Line().Var("x").Assign().Real(0).Take(),
      Line().Var("c").Assign().Long(0).Take(),
      Line().Item(kTokenWhile).Open().Var("x").Op(kOpLess).Real(s.whileEnd).Close().Take(),
      Line().Var("x").Assign().Var("x").Op(kOpAdd).Real(0.5).Take(),
      Line().Item(kTokenIf).Open().Var("x").Op(kOpGreater).Real(s.whileEnd / 2).Close().Take(),
      Line().Var("c").Assign().Var("c").Op(kOpAdd).Long(1).Take(),
      Line().Item(kTokenEndIf).Take(),
      Line().Item(kTokenEndWhile).Take(),
  };
}

// Program 2: t:=""; For(i;1;P) t:=t+"ab" End for. Checksum the length of t.
inline std::vector<TokenizedCode> StringProgram(const Sizes& s) {
  return {
      Line().Var("t").Assign().Str("").Take(),
      Line().Item(kTokenFor).Open().Var("i").Semi().Long(1).Semi().Long(s.pairs).Close().Take(),
      Line().Var("t").Assign().Var("t").Op(kOpAdd).Str("ab").Take(),
      Line().Item(kTokenEndFor).Take(),
  };
}

// Program 4: method fib: If ($1 < 2) $0 := $1 Else $0 := fib($1 - 1) + fib($1 - 2) End if; the
// program r := fib(N). Checksum r.
inline TokenItem MethodCallItem(const char* name) {
  TokenItem call = TokenItem::Make(kTokenMethodCall);
  call.SetName(name, int32_t(std::strlen(name)));
  return call;
}
inline std::vector<TokenizedCode> FibMethod() {
  return {
      Line().Item(kTokenIf).Open().Param(1).Op(kOpLess).Long(2).Close().Take(),
      Line().Param(0).Assign().Param(1).Take(),
      Line().Item(kTokenElse).Take(),
      Line().Param(0).Assign().Add(MethodCallItem("fib")).Open().Param(1).Op(kOpSubtract).Long(1).Close()
          .Op(kOpAdd).Add(MethodCallItem("fib")).Open().Param(1).Op(kOpSubtract).Long(2).Close().Take(),
      Line().Item(kTokenEndIf).Take(),
  };
}
inline std::vector<TokenizedCode> FibProgram(const Sizes& s) {
  return {Line().Var("r").Assign().Add(MethodCallItem("fib")).Open().Long(s.fib).Close().Take()};
}

// Program 5: s := "a..z"; t := ""; For(k;1;N) t := t + s[[(k % 26) + 1]] End for; then the
// checksum of t: its length + 100000 × the sum of the codes of its characters 7, 14, ...
// (read back by the harness).
inline std::vector<TokenizedCode> BuildProgram(const Sizes& s) {
  return {
      Line().Var("s").Assign().Str(kAlphabet).Take(),
      Line().Var("t").Assign().Str("").Take(),
      Line().Item(kTokenFor).Open().Var("k").Semi().Long(1).Semi().Long(s.build).Close().Take(),
      Line().Var("t").Assign().Var("t").Op(kOpAdd).Var("s").Item(kTokenOpenBracket).Open().Var("k").Op(kOpModulo)
          .Long(26).Close().Op(kOpAdd).Long(1).Item(kTokenCloseBracket).Take(),
      Line().Item(kTokenEndFor).Take(),
  };
}

// Program 3 over the long integer array a (made by the harness):
// For(i;2;N) k:=a{i}; j:=i-1; p:=0; While(j>0) If(a{j}>k) a{j+1}:=a{j}; j:=j-1
// Else p:=j; j:=0 End if End while; a{p+1}:=k End for. Checksum the sum of a{i} × i.
inline std::vector<TokenizedCode> SortProgram(const Sizes& s) {
  return {
      Line().Item(kTokenFor).Open().Var("i").Semi().Long(2).Semi().Long(s.sort).Close().Take(),
      Line().Var("k").Assign().Var("a").Brace().Var("i").EndBrace().Take(),
      Line().Var("j").Assign().Var("i").Op(kOpSubtract).Long(1).Take(),
      Line().Var("p").Assign().Long(0).Take(),
      Line().Item(kTokenWhile).Open().Var("j").Op(kOpGreater).Long(0).Close().Take(),
      Line().Item(kTokenIf).Open().Var("a").Brace().Var("j").EndBrace().Op(kOpGreater).Var("k").Close().Take(),
      Line().Var("a").Brace().Var("j").Op(kOpAdd).Long(1).EndBrace().Assign().Var("a").Brace().Var("j").EndBrace()
          .Take(),
      Line().Var("j").Assign().Var("j").Op(kOpSubtract).Long(1).Take(),
      Line().Item(kTokenElse).Take(),
      Line().Var("p").Assign().Var("j").Take(),
      Line().Var("j").Assign().Long(0).Take(),
      Line().Item(kTokenEndIf).Take(),
      Line().Item(kTokenEndWhile).Take(),
      Line().Var("a").Brace().Var("p").Op(kOpAdd).Long(1).EndBrace().Assign().Var("k").Take(),
      Line().Item(kTokenEndFor).Take(),
  };
}

// ---- The harness: one Unicode-mode database with a root and a process context

class ErrorsQuiet : public ILanguageErrorHost {
 public:
  bool CurrentProcessSuppressesErrors() override { return true; }
};

class Harness : public ILanguageRuntimeHost {
 public:
  Harness() {
    oldmosa::IntlInit(1033);
    InstallValueCellServices();
    InstallLanguageRuntimeServices();
    SetLanguageRuntimeHost(this);
    SetLanguageErrorHost(&fErrors);
    fRoot = CreateInterpretedRoot(Database(), nullptr);
    mosa::VIntlMgr settings(1033);
    fContext = ::NewLanguageContext(fRoot, nullptr, nullptr, &settings);
  }
  ~Harness() override {
    for (auto& [number, m] : fMethods)
      for (TokenizedCode l : m.lines) DisposeHandle(l);
    if (fContext != nullptr) fContext->Release();
    if (fRoot != nullptr) fRoot->Release();
    SetLanguageErrorHost(nullptr);
    SetLanguageRuntimeHost(nullptr);
  }
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  oldmosa::VZkDatabase* Database() { return reinterpret_cast<oldmosa::VZkDatabase*>(&fDatabaseToken); }
  VDBLanguageContext* Context() { return fContext; }

  // Installs the method's lines (taken over); null clears them. Its code changes: the stamp moves.
  void SetLanguage(std::vector<TokenizedCode>* lines) { SetMethod(1, "Bench", lines); }
  // Installs the lines (taken over; null clears them) of method number (1: the one Run runs) under
  // the name.
  void SetMethod(int32_t number, const std::string& name, std::vector<TokenizedCode>* lines) {
    Method& m = fMethods[number];
    for (TokenizedCode l : m.lines) DisposeHandle(l);
    m.lines.clear();
    m.name = name;
    if (lines != nullptr) m.lines = std::move(*lines);
    ++fStamp;
  }
  // Runs the installed lines as method 1; the language error (0 when none), taken back from the
  // process's error number so that nothing stays pending after the run.
  int16_t Run() {
    LanguageErrorNumber = 0;
    VMethodInfo* info = new VMethodInfo(Database(), 1, mosa::VString("Bench"));
    const int16_t result = ExecuteProjectMethod(fContext, info, 0, nullptr, nullptr, nullptr, 0, 0);
    info->Release();
    const int16_t error = result != 0 ? result : int16_t(LanguageErrorNumber);
    LanguageErrorNumber = 0;
    return error;
  }

  bool ReadVariable(const std::string& name, ValueCell& out) {
    uint8_t pname[256] = {uint8_t(name.size())};
    std::memcpy(pname + 1, name.data(), name.size());
    return fContext->LookupVariable(kScopeProcess, pname, 0, &out, nullptr, nullptr, nullptr);
  }
  int64_t LongOf(const std::string& name) {
    ValueCell v;
    if (!ReadVariable(name, v)) return -1;
    if (v.Kind() == kValueLong) return v.longint.value;
    if (v.Kind() == kValueReal) return int64_t(v.real.value);
    return -1;
  }
  // Program 5's checksum of the text variable (see BuildProgram).
  int64_t BuildChecksumOf(const std::string& name) {
    ValueCell v;
    if (!ReadVariable(name, v) || v.Kind() != kValueUnicode) return -1;
    const mosa::VInlineString& u = v.uni.value;
    int64_t sum = 0;
    for (int32_t k = 7; k <= u.fLength; k += 7) sum += u.fString[k - 1];
    return u.fLength + sum * 100000;
  }
  int64_t TextLengthOf(const std::string& name) {
    ValueCell v;
    if (!ReadVariable(name, v)) return -1;
    if (v.Kind() == kValueUnicode) return v.uni.value.fLength;
    if (v.Kind() == kValueText) return v.text.length;
    return -1;
  }
  // The long integer array a, filled from the generator.
  bool MakeSortArray(int32_t n) {
    ValueCell array;
    if (NewLongArrayValue(array, n) != 0) return false;
    const std::vector<int32_t> input = SortInput(n);
    for (int32_t i = 1; i <= n; ++i) std::memcpy(ArrayElementAddress(array, i), &input[size_t(i - 1)], 4);
    uint8_t pname[2] = {1, 'a'};
    const bool stored = fContext->StoreVariable(kScopeProcess, pname, 0, &array, 0, nullptr, nullptr) == 0;
    ClearValueCell(array);  // the variable holds its own copy
    return stored;
  }
  int64_t SortChecksum(int32_t n) {
    ValueCell v;
    if (!ReadVariable("a", v) || v.Kind() != kValueLongArray || GetArrayValueCount(v) < n) return -1;
    int64_t sum = 0;
    for (int32_t i = 1; i <= n; ++i) {
      int32_t e = 0;
      std::memcpy(&e, ArrayElementAddress(v, i), 4);
      sum += int64_t(e) * i;
    }
    return sum;
  }

  // ILanguageRuntimeHost
  VDBLanguageContext* GetCurrentProcessContext() override { return fContext; }
  bool IsUnicodeMode(oldmosa::VZkDatabase*) override { return true; }
  VDBLanguageContext* NewLanguageContext(oldmosa::VZkDatabase*, VDBBaseContext* base,
                                         VDBLanguageContext* parent) override {
    return ::NewLanguageContext(fRoot, base, parent, nullptr);
  }
  VMethodInfo* GetMethodInfoByName(oldmosa::VZkDatabase* database, const mosa::VString& name) override {
    for (auto& [number, m] : fMethods)
      if (!m.lines.empty() && name.ToUTF8() == m.name)
        return new VMethodInfo(database, int16_t(number), mosa::VString(m.name.c_str()));
    return nullptr;
  }
  uint64_t GetCodeStamp(oldmosa::VZkDatabase*) override { return fStamp; }
  VZkTokens* GetMethodTokens(oldmosa::VZkDatabase*, int32_t number, int16_t* error) override {
    *error = 0;
    auto it = fMethods.find(number);
    if (it == fMethods.end()) {
      *error = -5;
      return nullptr;
    }
    ++fTokenFetches;
    auto* tokens = new VZkTokens();
    for (TokenizedCode l : it->second.lines) {
      Handle copy = l;
      HandToHand(&copy);
      tokens->AddLine(copy);
    }
    return tokens;
  }
  bool YieldBeforeStatement() override { return false; }  // no other process

  // The times the method's lines were asked for.
  int64_t TokenFetches() const { return fTokenFetches; }

 private:
  struct Method {
    std::string name;
    std::vector<TokenizedCode> lines;
  };
  oldmosa::test::IntlEnvironmentScope fScope;
  ErrorsQuiet fErrors;
  int fDatabaseToken = 0;
  VDBLanguageRoot* fRoot = nullptr;
  VDBLanguageContext* fContext = nullptr;
  std::map<int32_t, Method> fMethods;
  uint64_t fStamp = 1;
  int64_t fTokenFetches = 0;
};

// One program with the interpreter; its checksum, or -1 with the language error in error.
inline int64_t RunOurs(Harness& h, int which, const Sizes& s, int16_t& error) {
  std::vector<TokenizedCode> lines = which == 1   ? LoopProgram(s)
                                     : which == 2 ? StringProgram(s)
                                     : which == 4 ? FibProgram(s)
                                     : which == 5 ? BuildProgram(s)
                                                  : SortProgram(s);
  h.SetLanguage(&lines);
  if (which == 4) {
    std::vector<TokenizedCode> fib = FibMethod();
    h.SetMethod(2, "fib", &fib);
  }
  if (which == 3 && !h.MakeSortArray(s.sort)) {
    error = -108;
    return -1;
  }
  error = h.Run();
  if (error != 0) return -1;
  switch (which) {
    case 1: return h.LongOf("s") + h.LongOf("c");
    case 2: return h.TextLengthOf("t");
    case 4: return h.LongOf("r");
    case 5: return h.BuildChecksumOf("t");
    default: return h.SortChecksum(s.sort);
  }
}

}  // namespace interpreter_bench
