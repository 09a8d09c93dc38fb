// Page tags over a table of variables; includes over a temporary web folder.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "server/web/VZkTagsParser.h"

namespace {

namespace fs = std::filesystem;

class TableLanguage : public ITagsLanguage {
public:
  bool EvaluateText(const std::string& expression, std::string& text, std::string& message) override {
    auto found = fValues.find(expression);
    if (found == fValues.end()) return false;
    text = found->second;
    return true;
  }
  bool EvaluateBoolean(const std::string& expression, bool& value) override {
    if (expression != "True" && expression != "False") return false;
    value = expression == "True";
    return true;
  }
  std::string CallURLMethod(const std::string& url) override {
    fCalls.push_back(url);
    return "Hello <42>";
  }
  std::string GetMessage(int16_t list, int16_t item) override {
    return "msg " + std::to_string(list) + "/" + std::to_string(item) + (list == 872 ? " %1" : "");
  }
  std::map<std::string, std::string> fValues;
  std::vector<std::string> fCalls;
};

std::string Expand(TableLanguage& language, const std::string& page, TagsParserOptions options = {}) {
  VZkTagsParser parser(&language, std::move(options));
  std::string out;
  EXPECT_EQ(parser.Parse(page, out), mosa::VError(0));
  return out;
}

TEST(TagsParserTest, ValuesConditionsAndMethods) {
  TableLanguage language;
  language.fValues["vBold"] = "<b>";
  language.fValues["vTag"] = "<!--#ZkVAR vBold-->";
  struct Case {
    const char *page, *expected;
  };
  const Case cases[] = {
      {"a<!--#ZkVAR vBold-->z", "a&lt;b&gt;z"},
      {"a<!--ZkVAR vBold  -->z", "a&lt;b&gt;z"},
      {"<!--#ZkHTMLVAR vBold-->", "<b>"},
      {"<!--#ZkHTMLVAR vTag-->", "&lt;b&gt;"},  // parsed again
      {"<!--#ZkTEXT vBold-->", "&lt;b&gt;"},
      {"<!--#ZkVAR nothing-->", "&lt;!--#ZkVAR nothing--&gt; : msg 50/9"},
      {"<!--#ZkVAR vBold;x-->", "&lt;!--#ZkVAR vBold;x--&gt; : msg 50/9"},
      {"<!-- plain -->", "<!-- plain -->"},
      {"x<!--#ZkVAR vBold", "x&lt;!--#ZkVAR ... : msg 872/13 --&gt;<!--#ZkVAR vBold"},
      {"<!--#ZkIF True-->yes<!--#ZkELSE-->no<!--#ZkENDIF-->.", "yes."},
      {"<!--#ZkIF False-->yes<!--#ZkELSE-->no<!--#ZkENDIF-->.", "no."},
      {"<!--#ZkIF False-->1<!--#ZkELSEIF True-->2<!--#ZkELSE-->3<!--#ZkENDIF-->", "2"},
      {"<!--#ZkIF True--><!--#ZkIF False-->a<!--#ZkELSE-->b<!--#ZkENDIF-->c<!--#ZkELSE-->d<!--#ZkENDIF-->", "bc"},
      {"<!--#ZkIF vBold-->yes<!--#ZkELSE-->no<!--#ZkENDIF-->", "&lt;!--ZkIF vBold--&gt; : msg 29/55"},
      {"a<!--#ZkIF True-->b", "a&lt;!--ZkIF True--&gt; : msg 872/14 ZkENDIFb"},
      {"<!--#ZkSCRIPT/Hello/x-->", "Hello &lt;42&gt;"},
  };
  for (const Case& c : cases) EXPECT_EQ(Expand(language, c.page), c.expected) << c.page;
  EXPECT_EQ(language.fCalls.back(), "#ZkSCRIPT/Hello/x");
}

TEST(TagsParserTest, TagsThatKeepMakingTagsStopAfterTheLastPass) {
  TableLanguage language;
  language.fValues["vSelf"] = "x<!--#ZkHTMLVAR vSelf-->";
  const std::string out = Expand(language, "<!--#ZkHTMLVAR vSelf-->");
  EXPECT_EQ(out, std::string(VZkTagsParser::kMaxPasses, 'x') + "<!--#ZkHTMLVAR vSelf-->");
}

TEST(TagsParserTest, TagsThatDoubleEachPassStopGrowing) {
  TableLanguage language;
  language.fValues["v"] = "<!--#ZkHTMLVAR v--><!--#ZkHTMLVAR v-->";
  TagsParserOptions options;
  options.maxRepeatBytes = 100000;
  const std::string out = Expand(language, "<!--#ZkHTMLVAR v-->", options);
  EXPECT_GT(out.size(), options.maxRepeatBytes);
  EXPECT_LT(out.size(), 4 * options.maxRepeatBytes);
}

class TagsIncludeTest : public ::testing::Test {
protected:
  void SetUp() override {
    fBase = fs::temp_directory_path() / ("zk-tags-" + std::to_string(::getpid()));
    fs::remove_all(fBase);
    fs::create_directories(fBase / "root" / "sub");
    fs::create_directories(fBase / "root2");
    Write(fBase / "root" / "page.shtml", "<!--#ZkINCLUDE part.html-->");
    Write(fBase / "root" / "part.html", "<html><BODY class=x>in <!--#ZkVAR v--></body></html>");
    Write(fBase / "root" / "sub" / "deep.html", "deep");
    Write(fBase / "root2" / "other.html", "other");
    Write(fBase / "outside.html", "outside");
    fs::create_symlink(fBase / "root2", fBase / "root" / "link");
  }
  void TearDown() override { fs::remove_all(fBase); }
  static void Write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }
  TagsParserOptions Options() const {
    TagsParserOptions o;
    o.inRequest = true;
    o.currentFile = fBase / "root" / "page.shtml";
    o.htmlRoot = fBase / "root";
    return o;
  }
  fs::path fBase;
};

TEST_F(TagsIncludeTest, IncludesStayInsideTheRoot) {
  TableLanguage language;
  language.fValues["v"] = "1";
  const std::string refused = "&lt;!--ZkINCLUDE %s--&gt; : msg 91/56";
  auto refusal = [&](const std::string& path) {
    std::string r = refused;
    return r.replace(r.find("%s"), 2, path);
  };
  struct Case {
    std::string path, expected;
  };
  const Case cases[] = {
      {"part.html", "in 1"},
      {"sub/deep.html", "deep"},
      {"./sub/../sub/deep.html", "deep"},
      {"../outside.html", refusal("../outside.html")},
      {"../root2/other.html", refusal("../root2/other.html")},  // a sibling sharing the prefix
      {"link/other.html", refusal("link/other.html")},          // a link out of the root
      {"page.shtml", refusal("page.shtml")},                    // the served file itself
      {"missing.html", refusal("missing.html")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Expand(language, "<!--#ZkINCLUDE " + c.path + " -->", Options()), c.expected) << c.path;
}

TEST(TagsParserTest, MetaCharSet) {
  EXPECT_EQ(FindMetaCharSetName("<META HTTP-EQUIV=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\">"),
            "ISO-8859-1");
  EXPECT_EQ(FindMetaCharSetName("<meta http-equiv=\"content-type\" content=\"text/html; charset =ISO-8859-1\">"), "");
  EXPECT_EQ(FindMetaCharSetName("<meta http-equiv=a content-type charset=utf-8\"><meta http-equiv=b content-type "
                                "charset=windows-1252\">"),
            "windows-1252");
  EXPECT_EQ(FindMetaCharSetName("<p>no meta</p>"), "");
}

}  // namespace

namespace {

TEST(TagsParserTest, MethodCallsNamedByURLs) {
  struct Case {
    const char *url, *name, *parameter;
    int16_t error;
  };
  const Case cases[] = {
      {"/zkaction/Hello/x?y=1", "Hello", "/x?y=1", 0},
      {"/zkaction/Hello", "Hello", "", 0},
      {"/zkaction/Hello?y=1", "Hello", "", 0},
      {"#ZkSCRIPT/Hello/x", "Hello", "/x", 0},
      {"#ZkSCRIPT /Hello/x", "Hello", "/x", 0},
      {"/zkaction/", "", "", -43},
      {"/zkaction", "", "", -43},
      {"//Hello", "", "", -43},
      {"/zkaction/a@b/x", "", "", -43},
      {"/zkaction/Hello/x/../y?z=/w", "Hello", "/x/../y?z=/w", 0},
  };
  for (const Case& c : cases) {
    std::string name, parameter;
    EXPECT_EQ(ParseURLMethodCall(c.url, name, parameter), c.error) << c.url;
    EXPECT_EQ(name, c.name) << c.url;
    EXPECT_EQ(parameter, c.parameter) << c.url;
  }
}

}  // namespace
