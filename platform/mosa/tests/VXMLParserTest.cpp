// The one-call XML parser: handler trees, skipped elements, text, errors, and no entity or DTD
// read from outside the document.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/mosa/core/VFile.h"
#include "platform/mosa/xml/VXMLParser.h"

namespace {

// Writes what it is told into a shared log; answers a new child for every element but "skip".
class LogHandler : public mosa::IXMLHandler {
 public:
  LogHandler(std::vector<std::string>& log, int32_t& alive, std::string path)
      : fLog(log), fAlive(alive), fPath(std::move(path)) {
    ++fAlive;
  }
  ~LogHandler() override { --fAlive; }
  mosa::IXMLHandler* StartElement(const mosa::VString& name) override {
    const std::string n = name.ToUTF8();
    fLog.push_back(fPath + " start " + n);
    if (n == "skip") return nullptr;
    return new LogHandler(fLog, fAlive, fPath + "/" + n);
  }
  void EndElement(const mosa::VString& name) override { fLog.push_back(fPath + " end " + name.ToUTF8()); }
  void SetAttribute(const mosa::VString& name, const mosa::VString& value) override {
    fLog.push_back(fPath + " @" + name.ToUTF8() + "=" + value.ToUTF8());
  }
  void SetText(const mosa::VString& text) override { fLog.push_back(fPath + " text [" + text.ToUTF8() + "]"); }

 private:
  std::vector<std::string>& fLog;
  int32_t& fAlive;
  std::string fPath;
};

struct ParseResult {
  bool ok;
  std::vector<std::string> log;
};

ParseResult ParseText(const std::string& xml) {
  ParseResult r;
  int32_t alive = 0;
  auto* root = new LogHandler(r.log, alive, "");
  r.ok = mosa::VXMLParser().Parse(xml, root);
  root->Release();
  EXPECT_EQ(alive, 0) << "every handler released";
  return r;
}

TEST(VXMLParser, HandlersAttributesTextAndSkippedElements) {
  const ParseResult r = ParseText(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<a x=\"1\" y=\"&lt;&#233;&gt;\">one<b z=\"2\"/>two<skip q=\"3\"><c/>hidden</skip><![CDATA[<cd>]]></a>");
  ASSERT_TRUE(r.ok);
  const std::vector<std::string> expected = {
      " start a",         "/a @x=1",          "/a @y=<\xC3\xA9>", "/a text [one]", "/a start b", "/a/b @z=2",
      "/a/b end b",       "/a text [two]",    "/a start skip",    "/a text [<cd>]", "/a end a"};
  EXPECT_EQ(r.log, expected);
}

TEST(VXMLParser, MalformedDocumentsFail) {
  for (const char* text : {"", "<a>", "<a></b>", "<a x=\"1\" x=\"2\"/>", "<a/><b/>", "not xml", "<a>&undefined;</a>"})
    EXPECT_FALSE(ParseText(text).ok) << text;
  EXPECT_FALSE(mosa::VXMLParser().Parse("<a/>", nullptr));
}

TEST(VXMLParser, NothingIsReadFromOutsideTheDocument) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vxml-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string secret = (dir / "secret.txt").string();
  std::ofstream(secret) << "SECRET";
  std::ofstream(dir / "ext.dtd") << "<!ENTITY fromdtd \"DTD-TEXT\">";
  // An external entity and an external DTD give nothing; an expansion bomb stops.
  const ParseResult external = ParseText("<!DOCTYPE a [<!ENTITY e SYSTEM \"file://" + secret + "\">]><a>[&e;]</a>");
  for (const std::string& line : external.log) EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
  const ParseResult dtd = ParseText("<!DOCTYPE a SYSTEM \"file://" + (dir / "ext.dtd").string() + "\"><a>x</a>");
  EXPECT_TRUE(dtd.ok);
  for (const std::string& line : dtd.log) EXPECT_EQ(line.find("DTD-TEXT"), std::string::npos) << line;
  std::string bomb = "<!DOCTYPE a [<!ENTITY l0 \"ha\">";
  for (int i = 1; i < 10; ++i)
    bomb += "<!ENTITY l" + std::to_string(i) + " \"" + std::string() +
            [&] {
              std::string s;
              for (int k = 0; k < 10; ++k) s += "&l" + std::to_string(i - 1) + ";";
              return s;
            }() +
            "\">";
  EXPECT_FALSE(ParseText(bomb + "]><a>&l9;</a>").ok);
  // A file parses the same as its bytes; a missing one fails.
  std::ofstream(dir / "doc.xml") << "<a k=\"v\"/>";
  std::vector<std::string> log;
  int32_t alive = 0;
  auto* root = new LogHandler(log, alive, "");
  EXPECT_TRUE(mosa::VXMLParser().Parse(mosa::VFile(mosa::VFilePath((dir / "doc.xml").string())), root));
  EXPECT_FALSE(mosa::VXMLParser().Parse(mosa::VFile(mosa::VFilePath((dir / "none.xml").string())), root));
  root->Release();
  EXPECT_EQ(log, (std::vector<std::string>{" start a", "/a @k=v", "/a end a"}));
  std::filesystem::remove_all(dir);
}

}  // namespace
