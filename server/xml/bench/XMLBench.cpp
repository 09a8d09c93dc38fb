// Loading and saving a 1 MB preference file, and value conversions, with xmllint parsing the
// same file as the peer (skipped when xmllint is not installed).
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "language/values/ValueStorage.h"
#include "server/xml/VXmlPrefs.h"
#include "server/xml/XMLValues.h"

namespace {

const std::string& BenchPrefsFile() {
  static const std::string path = [] {
    std::string p = "/tmp/zk-xml-bench-" + std::to_string(getpid()) + ".xml";
    VXmlPrefsFile prefs{mosa::VFilePath(p)};
    std::vector<mosa::VString> items;
    for (int i = 0; i < 23000; ++i) items.emplace_back(("value number " + std::to_string(i)).c_str());
    prefs.SetStringArray("/Prefs/List", items);
    prefs.Save();
    std::atexit([] { unlink(("/tmp/zk-xml-bench-" + std::to_string(getpid()) + ".xml").c_str()); });
    return p;
  }();
  return path;
}

void BM_PrefsLoad(benchmark::State& state) {
  const std::string& path = BenchPrefsFile();
  for (auto _ : state) {
    VXmlPrefsFile prefs{mosa::VFilePath(path)};
    if (!prefs.Load()) state.SkipWithError("the file does not load");
  }
  struct stat st {};
  state.counters["bytes"] = stat(path.c_str(), &st) == 0 ? double(st.st_size) : 0;
}
BENCHMARK(BM_PrefsLoad)->Unit(benchmark::kMillisecond);

// One value changed each time, so that every save writes the file.
void BM_PrefsLoadAndSave(benchmark::State& state) {
  const std::string& path = BenchPrefsFile();
  long stamp = 0;
  for (auto _ : state) {
    VXmlPrefsFile prefs{mosa::VFilePath(path)};
    benchmark::DoNotOptimize(prefs.Load());
    prefs.SetLongArray("/Prefs/Stamp", {++stamp});
    prefs.Save();
  }
}
BENCHMARK(BM_PrefsLoadAndSave)->Unit(benchmark::kMillisecond);

bool PrefsBenchHasXmllint(benchmark::State& state) {
  if (std::system("xmllint --version >/dev/null 2>&1") == 0) return true;
  state.SkipWithError("xmllint is not installed");
  return false;
}

// The peers: xmllint parsing the same file, and parsing and writing it.
void BM_XmllintParse(benchmark::State& state) {
  const std::string command = "xmllint --noout " + BenchPrefsFile() + " 2>/dev/null";
  if (!PrefsBenchHasXmllint(state)) return;
  for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
}
BENCHMARK(BM_XmllintParse)->Unit(benchmark::kMillisecond);

void BM_XmllintPrefsParseWrite(benchmark::State& state) {
  const std::string out = BenchPrefsFile() + ".out";
  const std::string command = "xmllint --output " + out + " " + BenchPrefsFile() + " 2>/dev/null";
  if (!PrefsBenchHasXmllint(state)) return;
  for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
  unlink(out.c_str());
}
BENCHMARK(BM_XmllintPrefsParseWrite)->Unit(benchmark::kMillisecond);

void BM_ValueConversions(benchmark::State& state) {
  const mosa::VString texts[] = {"3,5", "2009-05-01T23:30:00+02:00", "PT1H", "12345"};
  const uint8_t kinds[] = {kValueReal, kValueDate, kValueTime, kValueLong};
  VXMLSettings settings;
  mosa::VString out;
  for (auto _ : state) {
    for (int i = 0; i < 100000; ++i) {
      ValueCell cell;
      InitValueCell(kinds[i % 4], 0, cell);
      XMLTextToValueCell(texts[i % 4], cell);
      ValueCellToXMLText(cell, out, false, settings, false);
    }
  }
}
BENCHMARK(BM_ValueConversions)->Unit(benchmark::kMillisecond);

}  // namespace
