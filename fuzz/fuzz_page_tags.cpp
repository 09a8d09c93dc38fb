// Page tags of a served page: the parser over any text, with values, conditions and method
// results made of the names in it, and includes inside a scratch web folder; the same bytes as the
// URL of a method call and of a record's picture.
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "server/web/VWebMessage.h"
#include "server/web/VZkTagsParser.h"

namespace {

namespace fs = std::filesystem;

class FuzzTags : public ITagsLanguage {
public:
  bool EvaluateText(const std::string& expression, std::string& text, std::string&) override {
    if (expression.empty() || expression[0] == '?') return false;
    text = expression.size() % 3 == 0 ? "<!--#ZkVAR " + expression.substr(1) + "-->" : expression;
    return true;
  }
  bool EvaluateBoolean(const std::string& expression, bool& value) override {
    if (expression != "True" && expression != "False") return false;
    value = expression == "True";
    return true;
  }
  std::string CallURLMethod(const std::string& url) override { return url; }
  std::string GetMessage(int16_t, int16_t) override { return "m %1"; }
};

zkfuzz::Seeds MakeSeeds() {
  zkfuzz::Seeds seeds;
  int n = 0;
  for (const char* page :
       {"<p><!--#ZkVAR vName--></p>", "<!--#ZkHTMLVAR abc-->", "<!--#ZkIF True-->a<!--#ZkELSEIF False-->b<!--#ZkELSE-->c<!--#ZkENDIF-->",
        "<!--#ZkINCLUDE part.html-->", "<!--#ZkINCLUDE ../x-->", "<!--#ZkSCRIPT/Hello/x-->", "<!--ZkIF x", "<!-- c -->",
        "/zkimgfield/2.5.17-123"})
    seeds.push_back({"page" + std::to_string(++n), zkfuzz::ToBytes(std::string(page))});
  return seeds;
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path root = [] {
    const fs::path folder = fs::path(zkfuzz::ScratchFolder()) / "pagetags";
    fs::create_directories(folder);
    std::ofstream(folder / "part.html") << "<body>in <!--#ZkVAR part--></body>";
    return folder;
  }();
  FuzzTags language;
  TagsParserOptions options;
  options.inRequest = true;
  options.htmlRoot = root;
  options.currentFile = root / "page.shtml";
  VZkTagsParser parser(&language, options);
  std::string out;
  parser.Parse(std::string(reinterpret_cast<const char*>(data), size), out);
  const std::string text(reinterpret_cast<const char*>(data), size);
  FindMetaCharSetName(text);
  // The same bytes as the URL of a method call and of a record's picture.
  std::string name, parameter;
  ParseURLMethodCall(text, name, parameter);
  int16_t table = 0, field = 0;
  int32_t record = 0;
  mosa::VString url;
  url.FromUTF8(text);
  ParsePictureFieldURL(url, table, field, record);
  return 0;
}
