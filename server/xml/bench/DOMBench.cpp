// A 5 MB document: parsed into a registered DOM document and exported, with xmllint parsing and
// writing the same file as the peer (skipped when xmllint is not installed); and searched by
// path 10,000 times.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/mosa/xml/XMLInit.h"
#include "server/xml/XMLMgr.h"
#include "server/xml/XMLZkDoc.h"

namespace {

const std::string& DomBenchFile() {
  static const std::string path = [] {
    std::string p = "/tmp/zk-dom-bench-" + std::to_string(getpid()) + ".xml";
    std::ofstream out(p, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Catalog>\n";
    for (int i = 0; out.tellp() < 5 * 1024 * 1024; ++i)
      out << "  <Item id=\"i" << i << "\" kind=\"k" << (i % 7) << "\"><Name>Item number " << i
          << "</Name><Price>" << (i % 1000) << ".50</Price><Note>some text &amp; more text</Note></Item>\n";
    out << "  <Last><Deep><Value>end</Value></Deep></Last>\n</Catalog>\n";
    std::atexit([] { unlink(("/tmp/zk-dom-bench-" + std::to_string(getpid()) + ".xml").c_str()); });
    return p;
  }();
  return path;
}

XMLZkDoc* DomBenchParse() {
  mosa::XMLInitialize();
  XMLMgr::CreateInstance();
  mosa::VString location(DomBenchFile().c_str());
  DOMParseOptions options;
  return ParseDOMDocument(nullptr, nullptr, reinterpret_cast<const XMLCh*>(location.GetCPointer()), options);
}

void BM_DOMParseExport(benchmark::State& state) {
  for (auto _ : state) {
    XMLZkDoc* document = DomBenchParse();
    if (document == nullptr) {
      state.SkipWithError("the document does not parse");
      return;
    }
    document->fPaths.Serialize(false, document->fDocumentElement, nullptr, "UTF-8");
    benchmark::DoNotOptimize(document->fPaths.GetOutput().size());
    XMLMgr::sManager->RemoveDocument(document);
  }
}
BENCHMARK(BM_DOMParseExport)->Unit(benchmark::kMillisecond);

// 10,000 finds of an element near the start (0) and of the last one (1), which walks every
// child of the document element each time.
void BM_DOMFindByPath10000(benchmark::State& state) {
  XMLZkDoc* document = DomBenchParse();
  if (document == nullptr) {
    state.SkipWithError("the document does not parse");
    return;
  }
  const mosa::VString path(state.range(0) == 0 ? "/Catalog/Item/Price" : "/Catalog/Last/Deep/Value");
  for (auto _ : state)
    for (int i = 0; i < 10000; ++i)
      benchmark::DoNotOptimize(document->fPaths.FindNode(document->fDocumentElement, path, false, false));
  XMLMgr::sManager->RemoveDocument(document);
}
BENCHMARK(BM_DOMFindByPath10000)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_XmllintParseWrite(benchmark::State& state) {
  const std::string command = "xmllint --nonet --output /dev/null " + DomBenchFile() + " 2>/dev/null";
  if (std::system("xmllint --version >/dev/null 2>&1") != 0) {
    state.SkipWithError("xmllint is not installed");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
}
BENCHMARK(BM_XmllintParseWrite)->Unit(benchmark::kMillisecond);

}  // namespace
