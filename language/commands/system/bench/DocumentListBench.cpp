// Listing a tree of 100,000 files as command 474 does (recursive, relative POSIX paths) against
// find over the same tree, both in this run.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "language/commands/system/files/FileHelpers.h"

namespace {

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 1000;

const std::string& Tree() {
  static std::string root;
  if (!root.empty()) return root;
  char pattern[] = "/tmp/zk-doclist-XXXXXX";
  root = ::mkdtemp(pattern);
  for (int f = 0; f < kFolders; ++f) {
    const std::string folder = root + "/d" + std::to_string(f);
    std::filesystem::create_directory(folder);
    for (int i = 0; i < kFilesPerFolder; ++i) std::ofstream(folder + "/f" + std::to_string(i) + ".txt");
  }
  std::atexit([] { std::filesystem::remove_all(root); });
  return root;
}

void BM_DocumentList(benchmark::State& state) {
  const std::string& root = Tree();
  for (auto _ : state) {
    std::vector<mosa::VString> names;
    ListDocuments(root, std::string(), ListingOptions{true, false, true, true}, names, 0);
    if (names.size() != size_t(kFolders) * kFilesPerFolder) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(names.data());
  }
}
BENCHMARK(BM_DocumentList)->Unit(benchmark::kMillisecond);

void BM_Find(benchmark::State& state) {
  const std::string command = "cd '" + Tree() + "' && find . -type f";
  for (auto _ : state) {
    FILE* pipe = ::popen(command.c_str(), "r");
    size_t lines = 0;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) ++lines;
    ::pclose(pipe);
    if (lines != size_t(kFolders) * kFilesPerFolder) state.SkipWithError("wrong count");
  }
}
BENCHMARK(BM_Find)->Unit(benchmark::kMillisecond);

}  // namespace
