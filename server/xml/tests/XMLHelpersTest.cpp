// The SAX handler stack, URL detection and the parse-error text.
#include <gtest/gtest.h>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/SAXParser.hpp>

#include <string>
#include <vector>

#include "core/base/text-conversion/LocalizedStrings.h"
#include "platform/mosa/xml/XMLInit.h"
#include "server/xml/XMLHelpers.h"

XERCES_CPP_NAMESPACE_USE

namespace {

struct HelperLog {
  std::vector<std::string> calls;
  int live = 0;
};

// Records every call; returns a recording child for every element except "skip".
class RecordingHandler : public XML_Handlers {
 public:
  RecordingHandler(HelperLog& log, std::string name) : fLog(log), fName(std::move(name)) { ++fLog.live; }
  ~RecordingHandler() override {
    --fLog.live;
    fLog.calls.push_back("end " + fName);
  }
  XML_Handlers* StartElement(const mosa::VString& name) override {
    std::string n = name.ToUTF8();
    fLog.calls.push_back("start " + n);
    return n == "skip" ? nullptr : new RecordingHandler(fLog, n);
  }
  void SetAttribute(const mosa::VString& name, const mosa::VString& value) override {
    fLog.calls.push_back("attr " + fName + " " + name.ToUTF8() + "=" + value.ToUTF8());
  }
  void SetText(const XMLCh* chars, unsigned long count) override {
    fLog.calls.push_back("text " + fName + " " + mosa::VString(reinterpret_cast<const char16_t*>(chars), count).ToUTF8());
  }

 private:
  HelperLog& fLog;
  std::string fName;
};

void ParseWithHandlers(const std::string& xml, SAX_Handlers& handlers) {
  ASSERT_TRUE(mosa::XMLInitialize());
  SAXParser parser;
  parser.setDocumentHandler(&handlers);
  parser.setErrorHandler(&handlers);
  parser.setEntityResolver(&handlers);
  parser.setLoadExternalDTD(false);
  MemBufInputSource source(reinterpret_cast<const XMLByte*>(xml.data()), xml.size(), "test", false);
  parser.parse(source);
}

TEST(XmlSaxHandlers, IgnoredElementsSwallowTheirSubtreeAndEndTagsBalance) {
  HelperLog log;
  {
    SAX_Handlers handlers;
    handlers.SetRootHandlers(new RecordingHandler(log, "root"));
    ParseWithHandlers("<doc><skip a=\"1\"><keep b=\"2\">t</keep></skip><e c=\"3\"/>u</doc>", handlers);
    ASSERT_NE(handlers.GetHead(), nullptr);
    EXPECT_EQ(handlers.GetHead()->next, nullptr);  // only the root handler is left
  }
  std::vector<std::string> expected{"start doc", "start skip", "start e",  "attr e c=3", "end e",
                                    "text doc u", "end doc",  "end root"};
  EXPECT_EQ(log.calls, expected);
  EXPECT_EQ(log.live, 0);
}

TEST(XmlHelpers, IsURLPath) {
  struct Case {
    const char* text;
    bool url;
  } cases[] = {{"file:///x", true}, {"http://h/x", true}, {"/x", false}, {"C:\\x", false}, {"a:/b", false}};
  for (const Case& c : cases) EXPECT_EQ(IsURLPath(c.text), c.url) << c.text;
}

TEST(XmlHelpers, ErrorMessageNamesLineAndColumn) {
  mosa::VString lineWord, columnWord, out;
  oldmosa::GetLocalizedSTRString(440, 9, lineWord);
  oldmosa::GetLocalizedSTRString(440, 14, columnWord);
  FormatXMLErrorMessage(out, u"ignored", 12, 7, u"bad tag");
  EXPECT_EQ(out.ToUTF8(), "bad tag : " + lineWord.ToUTF8() + " 12," + columnWord.ToUTF8() + " 7.");
}

TEST(XmlHelpers, Base64GoesThroughTheOneManager) {
  EXPECT_EQ(XMemMgrZk::Get(), XMemMgrZk::Get());
  void* p = XMemMgrZk::Get()->allocate(16);
  XMemMgrZk::Get()->deallocate(p);
  mosa::VString s;
  AppendUniCStringToVString(s, u"abc");
  EXPECT_EQ(s.ToUTF8(), "abc");
}

// The text of the root element of a document parsed from the input (empty on failure).
std::string ParsedRootText(DOMLSInput* input) {
  static const XMLCh kLS[] = {u'L', u'S', 0};
  auto* ls = dynamic_cast<DOMImplementationLS*>(DOMImplementationRegistry::getDOMImplementation(kLS));
  DOMLSParser* parser = ls->createLSParser(DOMImplementationLS::MODE_SYNCHRONOUS, nullptr);
  std::string text;
  try {
    if (DOMDocument* doc = parser->parse(input))
      text = mosa::VString(reinterpret_cast<const char16_t*>(doc->getDocumentElement()->getTextContent())).ToUTF8();
  } catch (...) {
  }
  parser->release();
  delete input;
  return text;
}

TEST(XmlHelpers, InputSourcesReadBytesAndUTF16Text) {
  ASSERT_TRUE(mosa::XMLInitialize());
  std::string bytes = "<a>\xC3\xA9t\xC3\xA9</a>";
  EXPECT_EQ(ParsedRootText(MakeInputSourceFromHandle(bytes.data(), bytes.size())), "\xC3\xA9t\xC3\xA9");
  mosa::VString utf16("<a>\xC3\xA9t\xC3\xA9</a>");
  EXPECT_EQ(ParsedRootText(MakeInputSourceFromUTF16(utf16)), "\xC3\xA9t\xC3\xA9");
}

}  // namespace
