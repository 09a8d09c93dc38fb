// Loading and saving a 1 MB preference file, and value conversions, with xmllint parsing the
// same file as the peer (skipped when xmllint is not installed).
#include <benchmark/benchmark.h>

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
    for (int i = 0; i < 20000; ++i) items.emplace_back(("value number " + std::to_string(i)).c_str());
    prefs.SetStringArray("/Prefs/List", items);
    prefs.Save();
    std::atexit([] { unlink(("/tmp/zk-xml-bench-" + std::to_string(getpid()) + ".xml").c_str()); });
    return p;
  }();
  return path;
}

void BM_PrefsLoadAndSave(benchmark::State& state) {
  const std::string& path = BenchPrefsFile();
  for (auto _ : state) {
    VXmlPrefsFile prefs{mosa::VFilePath(path)};
    benchmark::DoNotOptimize(prefs.Load());
    prefs.Save();
  }
}
BENCHMARK(BM_PrefsLoadAndSave)->Unit(benchmark::kMillisecond);

void BM_XmllintParse(benchmark::State& state) {
  const std::string command = "xmllint --noout " + BenchPrefsFile() + " 2>/dev/null";
  if (std::system("xmllint --version >/dev/null 2>&1") != 0) {
    state.SkipWithError("xmllint is not installed");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
}
BENCHMARK(BM_XmllintParse)->Unit(benchmark::kMillisecond);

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
