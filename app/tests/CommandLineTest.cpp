// The command line: a table of lines and what the parser takes from them; the usage text of
// the program itself; path resolution.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/startup/CommandLine.h"
#include "tools/testsupport/ProgramPaths.h"

extern char** environ;

namespace {

struct Line {
  std::vector<std::string> words;
  const char* structure;  // null: none
  const char* data;
  bool help;
};

// Parses the words with a sentinel after the last one that must never be read.
void Check(const Line& line) {
  std::vector<char*> argv;
  for (const std::string& w : line.words) argv.push_back(const_cast<char*>(w.c_str()));
  static char sentinel[] = "READ-PAST-THE-END";
  argv.push_back(sentinel);
  kzCmdLine parsed(int(line.words.size()), argv.data());
  std::string all;
  for (const std::string& w : line.words) all += w + " ";
  SCOPED_TRACE(all);
  auto text = [](const char* s) { return s != nullptr ? std::string(s) : std::string("<null>"); };
  EXPECT_EQ(text(parsed.GetStructurePath()), text(line.structure));
  EXPECT_EQ(text(parsed.GetDataPath()), text(line.data));
  EXPECT_EQ(parsed.GetHelp(), line.help);
  EXPECT_STREQ(parsed.GetProgramPath(), line.words[0].c_str());
}

TEST(CommandLineTest, TableOfLines) {
  const Line lines[] = {
      {{"zkapp"}, nullptr, nullptr, false},
      {{"zkapp", "base.4DB"}, "base.4DB", nullptr, false},
      // "-d" before or after the structure path.
      {{"zkapp", "-d", "data.4DD", "base.4DB"}, "base.4DB", "data.4DD", false},
      {{"zkapp", "base.4DB", "-d", "data.4DD"}, "base.4DB", "data.4DD", false},
      // Of two plain words the first is the structure path.
      {{"zkapp", "one", "two"}, "one", nullptr, false},
      // "-s" and unknown options are ignored.
      {{"zkapp", "-s", "base.4DB"}, "base.4DB", nullptr, false},
      {{"zkapp", "base.4DB", "-s"}, "base.4DB", nullptr, false},
      {{"zkapp", "-x", "base.4DB"}, "base.4DB", nullptr, false},
      // An option is the whole word: "-dx" is an unknown option.
      {{"zkapp", "-dx", "base.4DB"}, "base.4DB", nullptr, false},
      // "-d" twice: the second is ignored and its value becomes the structure path.
      {{"zkapp", "-d", "first", "-d", "second", "base.4DB"}, "second", "first", false},
      // The word after "-d" is the data path even when it begins with a dash.
      {{"zkapp", "-d", "-weird", "base.4DB"}, "base.4DB", "-weird", false},
      // An option last has no value and is ignored (nothing is read past the vector).
      {{"zkapp", "base.4DB", "-d"}, "base.4DB", nullptr, false},
      {{"zkapp", "base.4DB", "-u"}, "base.4DB", nullptr, false},
      {{"zkapp", "-g"}, nullptr, nullptr, false},
      // "-h" anywhere.
      {{"zkapp", "-h"}, nullptr, nullptr, true},
      {{"zkapp", "base.4DB", "-h"}, "base.4DB", nullptr, true},
      {{"zkapp", "-d", "data", "-h", "base"}, "base", "data", true},
  };
  for (const Line& line : lines) Check(line);
}

TEST(CommandLineTest, UnknownUserAndGroupStayUnset) {
  char program[] = "zkapp", u[] = "-u", user[] = "no-such-user-zk", g[] = "-g", group[] = "no-such-group-zk";
  char* argv[] = {program, u, user, g, group, nullptr};
  kzCmdLine parsed(5, argv);
  EXPECT_EQ(parsed.GetUserID(), -1);
  EXPECT_EQ(parsed.GetGroupID(), -1);
  EXPECT_EQ(parsed.GetStructurePath(), nullptr);  // the names are values, not paths
  // root is known to every system: user 0; the group root (0) is not taken.
  char root[] = "root";
  char* argv2[] = {program, u, root, g, root, nullptr};
  kzCmdLine known(5, argv2);
  EXPECT_EQ(known.GetUserID(), 0);
  EXPECT_EQ(known.GetGroupID(), -1);
}

// Runs the program with the given vector; answers its exit status and standard output.
int RunProgram(const std::vector<std::string>& words, std::string& output) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<char*> argv;
  for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, ZK_APP_EXECUTABLE, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  output.clear();
  char buffer[512];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, size_t(n));
  close(pipeFds[0]);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CommandLineTest, HelpPrintsTheExactUsageTextAndStartsNothing) {
  const std::string expected =
      "-- Zk Developer --\n"
      "usage: zkapp [-h] [-u username] [-g groupname] [-d data_path] structure_path [-s]\n"
      "\tif username is specified, it will be used to setuid after initialization\n"
      "\tif groupname is specified, it will be used to setgid after initialization\n"
      "prefered way to quit from the command line: kill -s INT process_id\n"
      "\tif -s parameter is specified, Ve Vodode will start as service\n"
      "\t";
  struct Case {
    std::vector<std::string> words;
    std::string output;
  } cases[] = {
      {{"/some/folder/zkapp", "-h"}, expected},
      {{"zkapp", "base.4DB", "-d", "data", "-h"}, expected},
      {{"", "-h"}, ""},  // empty argument 0: nothing printed
  };
  for (const Case& c : cases) {
    std::string output;
    EXPECT_EQ(RunProgram(c.words, output), 0);
    EXPECT_EQ(output, c.output);
  }
}

TEST(CommandLineTest, UsageNameIsTheLastComponent) {
  FILE* out = tmpfile();
  ASSERT_NE(out, nullptr);
  PrintUsage("a/b/prog", out);
  PrintUsage(nullptr, out);
  PrintUsage("", out);
  rewind(out);
  char line[128] = {0};
  ASSERT_NE(fgets(line, sizeof line, out), nullptr);
  ASSERT_NE(fgets(line, sizeof line, out), nullptr);
  EXPECT_EQ(std::string(line).rfind("usage: prog [-h]", 0), 0u);
  fclose(out);
}

TEST(CommandLineTest, ResolvesExistingPathsOnly) {
  mosa::VFilePath path;
  EXPECT_FALSE(ResolveCommandLinePath(nullptr, path));
  EXPECT_FALSE(ResolveCommandLinePath("/no/such/file/zk", path));
  ASSERT_TRUE(ResolveCommandLinePath("/tmp/../tmp", path));
  EXPECT_EQ(path.GetPosixPath(), "/tmp");
}

}  // namespace
