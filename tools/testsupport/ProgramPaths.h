// Folders and programs that the build's own programs need (tests, benchmarks, fuzz targets, the
// demo maker). The build writes them to
// "<program>.paths" beside the program (one NAME=VALUE a line) instead of compiling them in: a
// compiled-in absolute folder would make each clone of the sources miss the compiler cache.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include <limits.h>
#include <unistd.h>

namespace zk::programpaths {

inline std::string PathsFile() {
  char exe[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return {};
  return std::string(exe, static_cast<size_t>(n)) + ".paths";
}

inline const std::map<std::string, std::string>& Table() {
  static const std::map<std::string, std::string> table = [] {
    std::map<std::string, std::string> t;
    std::ifstream in(PathsFile());
    std::string line;
    while (std::getline(in, line)) {
      const size_t eq = line.find('=');
      if (eq != std::string::npos && eq > 0) t[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return t;
  }();
  return table;
}

// The value of <name>; a program that lacks it stops with a message naming the file.
inline const char* Get(const char* name) {
  const auto& table = Table();
  if (auto it = table.find(name); it != table.end()) return it->second.c_str();
  std::fprintf(stderr, "%s is not known to this program: %s lacks it (rebuild the program)\n", name,
               PathsFile().c_str());
  std::abort();
}

}  // namespace zk::programpaths

#define ZK_TEST_SOURCE_DIR ::zk::programpaths::Get("ZK_TEST_SOURCE_DIR")
#define ZK_TEST_BINARY_DIR ::zk::programpaths::Get("ZK_TEST_BINARY_DIR")
#define ZK_APP_RESOURCES_DIR ::zk::programpaths::Get("ZK_APP_RESOURCES_DIR")
#define ZK_APP_EXECUTABLE ::zk::programpaths::Get("ZK_APP_EXECUTABLE")
#define ZK_ZKDEMO ::zk::programpaths::Get("ZK_ZKDEMO")
#define ZK_DEMO_SOURCES ::zk::programpaths::Get("ZK_DEMO_SOURCES")
#define ZK_SELFTEST_DATA_DIR ::zk::programpaths::Get("ZK_SELFTEST_DATA_DIR")
#define ZK_RESOURCE_DATA_DIR ::zk::programpaths::Get("ZK_RESOURCE_DATA_DIR")
#define ZK_RESCOMPILE ::zk::programpaths::Get("ZK_RESCOMPILE")
#define ZK_SYNTAXGEN ::zk::programpaths::Get("ZK_SYNTAXGEN")
#define ZK_COMMANDS_TABLE ::zk::programpaths::Get("ZK_COMMANDS_TABLE")
#define ZK_TEST_CODE_LIBRARY ::zk::programpaths::Get("ZK_TEST_CODE_LIBRARY")
#define ZK_COMMAND_NAMES_SOURCE ::zk::programpaths::Get("ZK_COMMAND_NAMES_SOURCE")
#define ZK_DEMO_DEFINITION ::zk::programpaths::Get("ZK_DEMO_DEFINITION")
