// DOM documents, element references and the DOM commands, called through the dispatcher.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "language/runtime/CommandDesignations.h"
#include "language/runtime/CommandDispatcher.h"
#include "language/runtime/DataSources.h"
#include "language/runtime/DocumentParameters.h"
#include "language/runtime/LanguageContexts.h"
#include "language/runtime/tests/RuntimeTestSupport.h"
#include "language/values/LanguageErrorHost.h"
#include "language/values/ArrayValues.h"
#include "language/values/TextCharacters.h"
#include "language/values/TokenizedCode.h"
#include "language/values/ValueStorage.h"
#include "language/values/ValueText.h"
#include "platform/mac/memory/MacMemory.h"
#include "server/xml/DOMCommands.h"
#include "server/xml/XMLMgr.h"
#include "server/xml/XMLValues.h"
#include "server/xml/XMLZkDoc.h"

using namespace runtime_test;

// Xerces-C 3.2.4 loses the root element declaration that its scanner makes whenever an external
// DTD subset is read (a leak inside the library); the font library's suppression is kept.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:xercesc_3_2::XMLScanner::scanProlog\nleak:xercesc_3_2::IGXMLScanner::scanDocTypeDecl\n";
}

namespace {

class DomQuietErrors : public ILanguageErrorHost {
 public:
  bool CurrentProcessSuppressesErrors() override { return true; }
};

ValueCell DomTextCell(const std::string& text) {
  ValueCell c;
  InitValueCell(kValueUnicode, 0, c);
  SetUnicodeTextValue(mosa::VString(text.c_str()), c);
  return c;
}

ValueCell DomVar(const std::string& name) {
  TokenItem item = TokenItem::Make(kTokenProcessVariable);
  item.SetName(name.data(), int32_t(name.size()));
  item.SetElementIndex(-1);
  item.SetScope(kScopeProcess);
  ValueCell cell;
  std::memcpy(cell.raw, item.bytes, sizeof item.bytes);
  SetAccessMark(cell, kParameterReference);
  return cell;
}

ValueCell DomStar() {
  ValueCell c;
  std::memset(c.raw, 0, sizeof c.raw);
  c.raw[0] = kTokenOperator;
  c.raw[2] = kSymbolStar;
  SetAccessMark(c, kParameterReference);
  return c;
}

// A parameter: a text, a long, a variable reference or a prepared cell.
struct P {
  ValueCell cell;
  P(const char* text) : cell(DomTextCell(text)) {}
  P(const std::string& text) : cell(DomTextCell(text)) {}
  P(int32_t v) : cell(LongCell(v)) {}
  explicit P(ValueCell c) : cell(c) {}
};
P Var(const std::string& name) { return P(DomVar(name)); }

// A process serving web requests, confined to one folder.
class DomConfinedServices : public IDocumentServices {
 public:
  explicit DomConfinedServices(std::string folder) : fFolder(std::move(folder)) {}
  mosa::VFolder* RetainBaseFolder(oldmosa::VZkDatabase*) override {
    return new mosa::VFolder(mosa::VFilePath(fFolder, true));
  }
  bool IsConfinedProcess(calcblock*) override { return true; }

 private:
  std::string fFolder;
};

class DomCommandsTest : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    SetLanguageErrorHost(&fQuiet);
    MakeRoot(fDatabase);
    fContext = MakeContext(fDatabase.root);
    fBlock = std::make_unique<calcblock>(fContext, nullptr, -1, nullptr);
    InstallXMLValueCommands();
    InstallDOMCommands();
    XMLMgr::CreateInstance();
  }
  void TearDown() override {
    ClearValueCell(fResultCell);
    XMLMgr::DeleteInstance();
    ClearCommandImplementations();
    fBlock.reset();
    fContext->Release();
    fDatabase.root->Release();
    SetLanguageErrorHost(nullptr);
    RuntimeTest::TearDown();
  }

  // Runs a command; answers the error it raised (0 for none). The text result goes to fResult.
  int16_t Run(int32_t number, std::vector<P> parameters) {
    std::vector<P> owned = std::move(parameters);
    std::vector<ValueCell*> cells;
    for (P& p : owned) cells.push_back(&p.cell);
    ClearValueCell(fResultCell);
    InitValueCell(kValueUndefined, 0, fResultCell);
    CommandCallBlock call;
    call.block = fBlock.get();
    call.parameters = cells.data();
    call.count = int32_t(cells.size());
    call.number = number;
    call.result = &fResultCell;
    fContext->SetOKVariable(true);
    int32_t returned = ExecuteCommand(call);
    int16_t pending = ResolvePendingErrors(fBlock.get());
    int16_t raised = returned != 0 ? int16_t(returned) : pending;
    fResult.clear();
    fLongResult = 0;
    if (fResultCell.Kind() == kValueLong) {
      fLongResult = fResultCell.longint.value;
    } else if (fResultCell.Kind() != kValueUndefined) {
      mosa::VString s;
      GetValueCellText(fResultCell, s);
      fResult = s.ToUTF8();
    }
    for (P& p : owned)
      if (GetAccessMark(p.cell) == kParameterValue) ClearValueCell(p.cell);
    return raised;
  }
  bool OK() { return fContext->GetOKVariable(); }

  ValueCell Variable(const std::string& name) {
    VDataSource_variable source(fContext, kScopeProcess, PName(name), kSourceConvert);
    ValueCell view, copy;
    if (source.GetValue(view) == 0) DuplicateValueCell(view, copy);
    return copy;
  }
  std::string TextVar(const std::string& name) {
    ValueCell c = Variable(name);
    mosa::VString s;
    GetValueCellText(c, s);
    ClearValueCell(c);
    return s.ToUTF8();
  }
  int32_t LongVar(const std::string& name) {
    ValueCell c = Variable(name);
    int32_t v = c.Kind() == kValueLong ? c.longint.value : -1;
    ClearValueCell(c);
    return v;
  }
  std::vector<int32_t> LongArrayVar(const std::string& name) {
    ValueCell c = Variable(name);
    std::vector<int32_t> out;
    if (c.Kind() == kValueLongArray)
      for (int32_t i = 1; i <= GetArrayValueCount(c); ++i) {
        int32_t v = 0;
        std::memcpy(&v, ArrayElementAddress(c, i), 4);
        out.push_back(v);
      }
    ClearValueCell(c);
    return out;
  }
  void SetTextArrayVar(const std::string& name, const std::vector<std::string>& texts) {
    ValueCell reference = DomVar(name);
    ValueCell* cells[] = {&reference};
    CommandCallBlock call;
    call.block = fBlock.get();
    call.parameters = cells;
    call.count = 1;
    std::vector<mosa::VString> values;
    for (const std::string& t : texts) values.emplace_back(t.c_str());
    ASSERT_TRUE(call.SetTextArrayParameter(1, values));
  }
  int32_t ArrayCount(const std::string& name) {
    ValueCell c = Variable(name);
    int32_t n = IsArrayValueKind(c.Kind()) ? GetArrayValueCount(c) : -1;
    ClearValueCell(c);
    return n;
  }

  // Parses a text into a document; answers the root reference.
  std::string Parse(const std::string& xml) {
    EXPECT_EQ(Run(720, {xml}), 0) << xml;
    EXPECT_TRUE(OK());
    return fResult;
  }

  DomQuietErrors fQuiet;
  FakeDatabase fDatabase{"db"};
  VDBLanguageContext* fContext = nullptr;
  std::unique_ptr<calcblock> fBlock;
  ValueCell fResultCell;
  std::string fResult;
  int32_t fLongResult = 0;
};

const char kZeros[] = "0000000000000000";

TEST_F(DomCommandsTest, EndToEndParseFindSetAppendExportClose) {
  std::string root = Parse("<Root><A><B>old</B></A><A/></Root>");
  ASSERT_EQ(root.size(), 16u);
  ASSERT_EQ(Run(864, {root, "/Root/A/B"}), 0);
  ASSERT_TRUE(OK());
  std::string b = fResult;
  EXPECT_EQ(Run(868, {b, "new & <value>"}), 0);
  EXPECT_TRUE(OK());
  EXPECT_EQ(Run(865, {b, "C", "k", "v"}), 0);
  EXPECT_TRUE(OK());
  EXPECT_EQ(Run(1090, {root, 4, 2}), 0);  // no indentation
  EXPECT_EQ(Run(863, {root, Var("out")}), 0);
  EXPECT_TRUE(OK());
  std::string exported = TextVar("out");
  EXPECT_NE(exported.find("<B>new &amp; &lt;value&gt;<C k=\"v\"/></B>"), std::string::npos) << exported;
  EXPECT_NE(exported.find("encoding=\"UTF-8\""), std::string::npos) << exported;

  // xmllint accepts the exported text (written as UTF-8, as its declaration says).
  char path[] = "/tmp/zk_dom_exportXXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, exported.data(), exported.size()), ssize_t(exported.size()));
  close(fd);
  std::string command = std::string("xmllint --noout --nonet ") + path + " 2>/dev/null";
  if (std::system("command -v xmllint >/dev/null 2>&1") == 0) EXPECT_EQ(std::system(command.c_str()), 0);
  std::remove(path);

  EXPECT_EQ(Run(722, {root}), 0);
  EXPECT_TRUE(OK());
  EXPECT_EQ(Run(730, {b, Var("n")}), kXMLErrNotLiveReference);
  // A later document (even under a new manager) never takes the closed one's id.
  XMLMgr::DeleteInstance();
  XMLMgr::CreateInstance();
  Parse("<Root><A><B/></A></Root>");
  ASSERT_EQ(Run(864, {fResult, "/Root/A/B"}), 0);
  EXPECT_NE(fResult, b);
  EXPECT_EQ(Run(730, {b, Var("n")}), kXMLErrNotLiveReference);
}

TEST_F(DomCommandsTest, ReferencesResolveOnlyWhileLiveAndExact) {
  std::string root = Parse("<r><a><b/></a><c/></r>");
  ASSERT_EQ(Run(723, {root}), 0);
  std::string a = fResult;
  ASSERT_EQ(Run(723, {a}), 0);
  std::string b = fResult;
  ASSERT_EQ(Run(925, {root}), 0);
  std::string c = fResult;

  std::string doc8 = root.substr(0, 8);
  for (const std::string& bad : {std::string(kZeros), root.substr(0, 15), root + "0", doc8 + "00000000",
                                 std::string("")}) {
    EXPECT_EQ(Run(730, {bad, Var("n")}), kXMLErrNotLiveReference) << bad;
    EXPECT_FALSE(OK());
  }
  // Lower-case digits are skipped, so the value differs: a reference with letters (node ids
  // from 10 on) stops resolving once lowered.
  std::string many = Parse("<m><i/><i/><i/><i/><i/><i/><i/><i/><i/><i/><i/><i/></m>");
  ASSERT_EQ(Run(1081, {many, Var("kinds"), Var("refs")}), 0);
  ASSERT_EQ(Run(725, {many, "i", 12}), 0);
  std::string lettered = fResult;
  ASSERT_NE(lettered.find_first_of("ABCDEF"), std::string::npos) << lettered;
  std::string lower = lettered;
  for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  EXPECT_EQ(Run(730, {lettered, Var("n")}), 0);
  EXPECT_EQ(Run(730, {lower, Var("n")}), kXMLErrNotLiveReference) << lower;

  // Moving inside the document keeps the references; removing drops the subtree's.
  EXPECT_EQ(Run(1082, {c, a, 1}), 0);
  EXPECT_EQ(fResult, a);
  EXPECT_EQ(Run(923, {a, Var("parent")}), 0);
  EXPECT_EQ(TextVar("parent"), "c");
  EXPECT_EQ(Run(730, {b, Var("n")}), 0);
  EXPECT_EQ(TextVar("n"), "b");
  EXPECT_EQ(Run(869, {a}), 0);
  for (const std::string& gone : {a, b}) EXPECT_EQ(Run(730, {gone, Var("n")}), kXMLErrNotLiveReference);
  EXPECT_EQ(Run(730, {c, Var("n")}), 0);

  // The document node (parent of the root) acts as the root where commands expand.
  ASSERT_EQ(Run(923, {root}), 0);
  std::string documentNode = fResult;
  EXPECT_NE(documentNode, root);
  EXPECT_EQ(Run(723, {documentNode, Var("n")}), 0);
  EXPECT_EQ(fResult, c);
  ASSERT_EQ(Run(1088, {c}), 0);
  EXPECT_EQ(fResult, documentNode);
  ASSERT_EQ(Run(1053, {c}), 0);
  EXPECT_EQ(fResult, root);
}

TEST_F(DomCommandsTest, ParsingDocumentsAndTheirReports) {
  // A text variable is parsed as UTF-16 whatever its declaration says.
  std::string root = Parse("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xC3\xA9t\xC3\xA9</r>");
  EXPECT_EQ(Run(731, {root, Var("v")}), 0);
  EXPECT_EQ(TextVar("v"), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(Run(721, {root, 4}), 0);
  EXPECT_EQ(fResult, "ISO-8859-1");
  EXPECT_EQ(Run(721, {root, 7}), 0);
  EXPECT_EQ(fResult, "");
  EXPECT_EQ(Run(721, {kZeros, 4}), 0);
  EXPECT_EQ(fResult, "");

  // An unsupported encoding keeps the previous one.
  EXPECT_EQ(Run(859, {root, "NO-SUCH-ENCODING"}), kXMLErrInvalidOption);
  EXPECT_FALSE(OK());
  EXPECT_EQ(Run(721, {root, 4}), 0);
  EXPECT_EQ(fResult, "ISO-8859-1");
  EXPECT_EQ(Run(859, {root, "UTF-16"}), 0);
  EXPECT_TRUE(OK());

  // A text export keeps the document's encoding label.
  EXPECT_EQ(Run(859, {root, "ISO-8859-1"}), 0);
  EXPECT_EQ(Run(863, {root, Var("t")}), 0);
  EXPECT_NE(TextVar("t").find("encoding=\"ISO-8859-1\""), std::string::npos) << TextVar("t");

  // A malformed text fails with -9935; a BLOB is parsed from its bytes.
  EXPECT_EQ(Run(720, {"<r><a></r>"}), kXMLErrDOMParse);
  EXPECT_FALSE(OK());
  EXPECT_EQ(fResult, kZeros);
  ValueCell blob;
  InitValueCell(kValueBlob, 0, blob);
  const char bytes[] = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xE9</r>";
  blob.blob.handle = NewHandle(int32_t(sizeof bytes - 1));
  std::memcpy(*blob.blob.handle, bytes, sizeof bytes - 1);
  blob.blob.size = int32_t(sizeof bytes - 1);
  ASSERT_EQ(Run(720, {P(blob)}), 0);
  EXPECT_EQ(Run(731, {fResult, Var("v")}), 0);
  EXPECT_EQ(TextVar("v"), "\xC3\xA9");

  // A parse with only warnings succeeds and keeps the last one.
  std::string warned = Parse("<?xml version=\"1.0\"?><!DOCTYPE r [<!ATTLIST r a CDATA #IMPLIED>"
                             "<!ATTLIST r a CDATA #IMPLIED>]><r/>");
  EXPECT_EQ(Run(732, {warned, Var("m"), Var("l"), Var("c")}), 0);
  EXPECT_TRUE(OK());
  EXPECT_EQ(Run(732, {kZeros, Var("m")}), kXMLErrNoOpenDocument);

  // 722 on an element other than the document element: -9926 and the document stays open.
  ASSERT_EQ(Run(723, {root}), 0);  // root has no element child
  std::string doc2 = Parse("<r><x/></r>");
  ASSERT_EQ(Run(723, {doc2}), 0);
  std::string x = fResult;
  EXPECT_EQ(Run(722, {x}), kXMLErrNotLiveReference);
  EXPECT_FALSE(OK());
  EXPECT_EQ(Run(730, {x, Var("n")}), 0);
}

TEST_F(DomCommandsTest, WarningsAreKept) {
  // Duplicate attribute-list declarations are reported as warnings only.
  std::string root = Parse("<!DOCTYPE r [<!ELEMENT r EMPTY><!ATTLIST r a CDATA #IMPLIED>"
                           "<!ATTLIST r a CDATA #IMPLIED>]><r/>");
  ASSERT_EQ(Run(732, {root, Var("m"), Var("l"), Var("c")}), 0);
  XMLZkDoc* document = nullptr;
  ASSERT_TRUE(ParseElementReference(mosa::VString(root.c_str()), document, nullptr, true));
  ASSERT_NE(document->fErrors, nullptr);
  EXPECT_EQ(document->fErrors->fLevel, 2);
  EXPECT_FALSE(document->fErrors->fMessage.IsEmpty());
  EXPECT_EQ(TextVar("m"), document->fErrors->fMessage.ToUTF8());
}

TEST_F(DomCommandsTest, ReadingChildrenValuesAndNodeLists) {
  std::string root = Parse("<!DOCTYPE r SYSTEM \"r.dtd\"><!--note--><r a=\"1\" b=\"2\">t1<e/>t2<f>in</f>"
                           "<f/><![CDATA[cd]]></r>");
  // 725: index 2 with one match, an absent name, index 0.
  struct Case {
    const char* name;
    int32_t index;
    int16_t error;
  } cases[] = {{"e", 2, kXMLErrElementIndex}, {"zz", 1, kXMLErrNoChildElement}, {"e", 0, kXMLErrElementIndex},
               {"f", 2, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(Run(725, {root, c.name, c.index}), c.error) << c.name << c.index;
    EXPECT_EQ(OK(), c.error == 0);
    if (c.error != 0) EXPECT_EQ(fResult, root.substr(0, 8) + "00000000");
  }
  // 731: the texts directly under the node, CDATA apart.
  EXPECT_EQ(Run(731, {root, Var("v"), Var("cd")}), 0);
  EXPECT_EQ(TextVar("v"), "t1t2");
  EXPECT_EQ(TextVar("cd"), "cd");
  // 723 on an element with only text children: half reference, OK 0, no error.
  ASSERT_EQ(Run(725, {root, "f", 1}), 0);
  EXPECT_EQ(Run(723, {fResult}), 0);
  EXPECT_FALSE(OK());
  EXPECT_EQ(fResult, root.substr(0, 8) + "00000000");
  // Counts and attributes.
  EXPECT_EQ(Run(726, {root, "f"}), 0);
  EXPECT_EQ(fLongResult, 2);
  EXPECT_EQ(Run(727, {root}), 0);
  EXPECT_EQ(fLongResult, 2);
  EXPECT_EQ(Run(728, {root, "b", Var("av")}), 0);
  EXPECT_EQ(TextVar("av"), "2");
  EXPECT_EQ(Run(728, {root, "zz", Var("av")}), kXMLErrNoAttribute);
  EXPECT_EQ(Run(729, {root, 3, Var("an")}), kXMLErrAttributeIndex);
  EXPECT_EQ(Run(729, {root, 1, Var("an"), Var("av")}), 0);
  EXPECT_EQ(TextVar("an"), "a");
  // 1081 on the document node: DOCTYPE, comment, root.
  ASSERT_EQ(Run(923, {root}), 0);
  EXPECT_EQ(Run(1081, {fResult, Var("kinds"), Var("values")}), 0);
  EXPECT_TRUE(OK());
  EXPECT_EQ(LongArrayVar("kinds"), (std::vector<int32_t>{10, 2, 11}));
  EXPECT_EQ(ArrayCount("values"), 3);
  // 1081 on an element: its text, element and CDATA children in order.
  EXPECT_EQ(Run(1081, {root, Var("kinds"), Var("values")}), 0);
  EXPECT_EQ(LongArrayVar("kinds"), (std::vector<int32_t>{6, 11, 6, 11, 11, 7}));
  // 864 with an array: every match; no match: zeros and nothing resized.
  EXPECT_EQ(Run(864, {root, "r/f", Var("refs")}), 0);
  EXPECT_EQ(ArrayCount("refs"), 2);
  EXPECT_EQ(Run(864, {root, "r/none", Var("refs")}), 0);
  EXPECT_FALSE(OK());
  EXPECT_EQ(fResult, kZeros);
  EXPECT_EQ(ArrayCount("refs"), 2);
  EXPECT_EQ(Run(864, {root, "/r[0]"}), kXMLErrInvalidElementName);
}

TEST_F(DomCommandsTest, EditingAttributesValuesAndNodes) {
  std::string root = Parse("<r><c/><d/></r>");
  EXPECT_EQ(Run(1090, {root, 4, 2}), 0);  // no indentation
  // 866 with an odd number of parameters: the complete pairs, then -9922.
  EXPECT_EQ(Run(866, {root, "x", "1", "c/y", "2", "z", "3", "w"}), kXMLErrAttributeValue);
  EXPECT_FALSE(OK());
  EXPECT_EQ(Run(863, {root, Var("t")}), 0);
  std::string text = TextVar("t");
  EXPECT_NE(text.find("<r x=\"1\">"), std::string::npos) << text;
  EXPECT_NE(text.find("<c y=\"2\" z=\"3\"/>"), std::string::npos) << text;
  // 1084: a missing attribute raises -9930 with OK 1.
  EXPECT_EQ(Run(1084, {root, "nope"}), kXMLErrNoAttribute);
  EXPECT_TRUE(OK());
  EXPECT_EQ(Run(1084, {root, "x"}), 0);
  EXPECT_EQ(Run(727, {root}), 0);
  EXPECT_EQ(fLongResult, 0);
  // 868: text replaced, CDATA with a star, invalid path, path without match.
  ASSERT_EQ(Run(723, {root}), 0);
  std::string c = fResult;
  EXPECT_EQ(Run(868, {c, "one"}), 0);
  EXPECT_EQ(Run(868, {c, "two"}), 0);
  EXPECT_EQ(Run(868, {c, "cd", P(DomStar())}), 0);
  EXPECT_EQ(Run(731, {c, Var("v"), Var("cd")}), 0);
  EXPECT_EQ(TextVar("v"), "two");
  EXPECT_EQ(TextVar("cd"), "cd");
  // Raw strings: text with markup is appended as XML after the content, other text as CDATA.
  EXPECT_EQ(Run(1090, {root, 1, 2}), 0);
  EXPECT_EQ(Run(868, {c, "<k>v</k>tail"}), 0);
  EXPECT_EQ(Run(868, {c, "plain"}), 0);
  EXPECT_EQ(Run(863, {c, Var("t")}), 0);
  // (The CDATA section replaces the earlier one, at the end.)
  EXPECT_EQ(TextVar("t"), "<c y=\"2\" z=\"3\">two<k>v</k>tail<![CDATA[plain]]></c>");
  EXPECT_EQ(Run(1090, {root, 1, 1}), 0);
  EXPECT_EQ(Run(868, {root, "r/[", "v"}), kXMLErrInvalidElementName);
  EXPECT_EQ(Run(868, {root, "r/none", "v"}), kXMLErrPathNotFound);
  // 1083 past the children inserts before the first element child.
  std::string other = Parse("<o><p/></o>");
  ASSERT_EQ(Run(723, {other}), 0);
  std::string p = fResult;
  EXPECT_EQ(Run(1083, {root, p, 99}), 0);
  EXPECT_EQ(Run(723, {root, Var("n")}), 0);
  EXPECT_EQ(TextVar("n"), "p");
  // 1082 moving from another document: the source references stop resolving.
  EXPECT_EQ(Run(1082, {root, p, 1}), 0);
  std::string moved = fResult;
  EXPECT_EQ(moved.substr(0, 8), root.substr(0, 8));
  EXPECT_EQ(Run(730, {p, Var("n")}), kXMLErrNotLiveReference);
  EXPECT_EQ(Run(730, {moved, Var("n")}), 0);
  EXPECT_EQ(Run(726, {other, "p"}), 0);
  EXPECT_EQ(fLongResult, 0);
  // Moving an element into its own subtree fails with -9760.
  EXPECT_EQ(Run(1082, {c, root, 1}), kXMLErrNodeCreation);
}

TEST_F(DomCommandsTest, CreatingElementsWithAttributeArrays) {
  std::string root = Parse("<r><c/></r>");
  EXPECT_EQ(Run(1090, {root, 4, 2}), 0);  // no indentation
  SetTextArrayVar("names", {"a", "d"});
  SetTextArrayVar("values", {"1", "3"});
  ASSERT_EQ(Run(1097, {root, "item", Var("names"), Var("values")}), 0);
  EXPECT_TRUE(OK());
  EXPECT_EQ(Run(863, {root, Var("t")}), 0);
  std::string text = TextVar("t");
  EXPECT_NE(text.find("<c/><item a=\"1\" d=\"3\"/>"), std::string::npos) << text;
  // Names without values give empty attributes; a name that is not an array is refused.
  ASSERT_EQ(Run(1097, {root, "bare", Var("names")}), 0);
  EXPECT_EQ(Run(728, {fResult, "a", Var("v")}), 0);
  EXPECT_EQ(TextVar("v"), "");
  EXPECT_EQ(Run(1097, {root, "x", "a", "1"}), 52);
  EXPECT_EQ(fResult, kZeros);
  SetTextArrayVar("names", {"ok", ""});
  EXPECT_EQ(Run(1097, {root, "y", Var("names")}), kXMLErrEmptyAttributeName);
  EXPECT_FALSE(OK());
}

TEST_F(DomCommandsTest, AddingNodesOfAKind) {
  std::string root = Parse("<r/>");
  ASSERT_EQ(Run(923, {root}), 0);
  std::string documentNode = fResult;
  struct Case {
    bool onDocument;
    int32_t kind;
    const char* value;
    int16_t error;
  } cases[] = {
      {true, 10, "r SYSTEM", 0},           {true, 10, "r", kXMLErrNodeCreation},
      {true, 10, "r PUBLIC \"p\" \"s\"", 0}, {true, 2, "c", 0},
      {false, 3, "target", kXMLErrNodeCreation}, {false, 3, "pi data", 0},
      {false, 6, "text", 0},               {true, 6, "text", kXMLErrNodeCreation},
      {false, 7, "cd", 0},                 {false, 11, "<x a=\"1\"/><y/>", 0},
      {false, 11, "z", 0},                 {false, 11, "1bad", kXMLErrNodeCreation},
      {false, 4, "v", kXMLErrNodeCreation}, {false, 2, "", kXMLErrNodeCreation},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(1080, {c.onDocument ? documentNode : root, c.kind, c.value}), c.error) << c.kind << c.value;
    EXPECT_EQ(OK(), c.error == 0) << c.kind << c.value;
  }
  EXPECT_EQ(Run(721, {root, 1}), 0);
  EXPECT_EQ(fResult, "p");
  EXPECT_EQ(Run(721, {root, 2}), 0);
  EXPECT_EQ(fResult, "s");
  EXPECT_EQ(Run(1081, {documentNode, Var("kinds"), Var("values")}), 0);
  EXPECT_EQ(LongArrayVar("kinds"), (std::vector<int32_t>{10, 2, 11}));
  EXPECT_EQ(Run(1081, {root, Var("kinds"), Var("values")}), 0);
  EXPECT_EQ(LongArrayVar("kinds"), (std::vector<int32_t>{3, 6, 7, 11, 11, 11}));
}

TEST_F(DomCommandsTest, CreatedDocumentsIdsAndOptions) {
  ASSERT_EQ(Run(861, {"doc", "urn:x", "a", "1"}), 0);
  std::string root = fResult;
  EXPECT_EQ(Run(1090, {root, 4, 2}), 0);  // no indentation
  EXPECT_TRUE(OK());
  EXPECT_EQ(Run(861, {"1bad"}), kXMLErrInvalidElementName);
  EXPECT_EQ(fResult, kZeros);
  EXPECT_EQ(Run(732, {root, Var("m"), Var("l")}), 0);
  EXPECT_EQ(TextVar("m"), "");
  // Find by identifier: descendants only, and stale ids after removal.
  ASSERT_EQ(Run(865, {root, "item", "id", "k1"}), 0);
  std::string item = fResult;
  EXPECT_EQ(Run(1010, {root, "k1"}), 0);
  EXPECT_EQ(fResult, item);
  EXPECT_EQ(Run(866, {root, "id", "top"}), 0);
  EXPECT_EQ(Run(1010, {root, "top"}), 0);
  EXPECT_FALSE(OK());
  EXPECT_EQ(Run(869, {item}), 0);
  EXPECT_EQ(Run(1010, {root, "k1"}), 0);
  EXPECT_FALSE(OK());
  EXPECT_EQ(fResult, kZeros);
  // Options through an element reference (the check of the option follows the reference's).
  EXPECT_EQ(Run(1090, {root, 4, 2}), 0);
  EXPECT_TRUE(OK());
  EXPECT_EQ(Run(1096, {root, 4, Var("o")}), 0);
  EXPECT_EQ(LongVar("o"), 2);
  EXPECT_EQ(Run(1090, {root, 2, 6}), kXMLErrInvalidOption);
  EXPECT_EQ(Run(1090, {kZeros, 2, 6}), kXMLErrInvalidReference);
  // Exports to a file: an empty path with the dialog cancelled sets OK 0.
  EXPECT_EQ(Run(862, {root, ""}), 0);
  EXPECT_FALSE(OK());
  char path[] = "/tmp/zk_dom_fileXXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_EQ(Run(862, {root, LanguagePathOf(mosa::VFilePath(path)).ToUTF8()}), 0);
  EXPECT_TRUE(OK());
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(bytes.find("<doc xmlns=\"urn:x\" a=\"1\" id=\"top\"/>"), std::string::npos) << bytes;
  std::remove(path);
  EXPECT_EQ(Run(722, {root}), 0);
  EXPECT_TRUE(OK());
}

TEST_F(DomCommandsTest, OutsideResourcesStayInAllowedFolders) {
  // An external entity beside the document loads; one outside its folder or on the network is
  // refused, which fails the parse as an unreachable resource does.
  char folder[] = "/tmp/zk_dom_resXXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string dir(folder);
  std::ofstream(dir + "/inside.txt") << "INSIDE";
  std::ofstream(dir + "/doc.xml") << "<!DOCTYPE r [<!ENTITY in SYSTEM \"inside.txt\">]><r>&in;</r>";
  ASSERT_EQ(Run(719, {dir + "/doc.xml"}), 0);
  ASSERT_TRUE(OK());
  EXPECT_EQ(Run(731, {fResult, Var("v")}), 0);
  EXPECT_EQ(TextVar("v"), "INSIDE");
  for (const char* outside : {"file:///etc/hostname", "../../etc/hostname", "http://127.0.0.1:9/x"}) {
    std::ofstream(dir + "/doc.xml") << "<!DOCTYPE r [<!ENTITY out SYSTEM \"" << outside << "\">]><r>&out;</r>";
    EXPECT_EQ(Run(719, {dir + "/doc.xml"}), kXMLErrDOMParse) << outside;
    EXPECT_FALSE(OK());
  }
  // A DTD location given with validation answers every outside request.
  std::ofstream(dir + "/r.dtd") << "<!ELEMENT r (#PCDATA)><!ENTITY e \"from-dtd\">";
  std::ofstream(dir + "/doc.xml") << "<!DOCTYPE r SYSTEM \"elsewhere/none.dtd\"><r>&e;</r>";
  ValueCell yes;
  InitValueCell(kValueBoolean, 0, yes);
  yes.boolean.value = 1;
  ASSERT_EQ(Run(719, {dir + "/doc.xml", P(yes), dir + "/r.dtd"}), 0);
  EXPECT_EQ(Run(731, {fResult, Var("v")}), 0);
  EXPECT_EQ(TextVar("v"), "from-dtd");
  std::ofstream(dir + "/doc.xml") << "<!DOCTYPE r SYSTEM \"r.dtd\"><r><bad/></r>";
  EXPECT_EQ(Run(719, {dir + "/doc.xml", P(yes), dir + "/r.dtd"}), kXMLErrDOMParse);
  std::remove((dir + "/r.dtd").c_str());
  // A process serving web requests opens documents only inside its folders.
  std::ofstream(dir + "/doc.xml") << "<r/>";
  DomConfinedServices confined(dir + "/inner");
  SetDocumentServices(&confined);
  EXPECT_EQ(Run(719, {dir + "/doc.xml"}), kErrDocumentOutsideFolders);
  EXPECT_FALSE(OK());
  SetDocumentServices(nullptr);
  EXPECT_EQ(Run(719, {dir + "/doc.xml"}), 0);
  EXPECT_TRUE(OK());
  // From a variable, nothing outside is read.
  EXPECT_EQ(Run(720, {"<!DOCTYPE r [<!ENTITY in SYSTEM \"file://" + dir + "/inside.txt\">]><r>&in;</r>"}),
            kXMLErrDOMParse);
  // A billion laughs stops at the expansion bound.
  const char* names = "abcdefgh";
  std::string bombs = "<!DOCTYPE r [<!ENTITY a \"xxxxxxxxxx\">";
  std::string prev = "a";
  for (int i = 1; i < 8; ++i) {
    std::string name(1, names[i]);
    bombs += "<!ENTITY " + name + " \"";
    for (int k = 0; k < 10; ++k) bombs += "&" + prev + ";";
    bombs += "\">";
    prev = name;
  }
  bombs += "]><r>&h;</r>";
  EXPECT_NE(Run(720, {bombs}), 0);
  EXPECT_FALSE(OK());
  std::remove((dir + "/inside.txt").c_str());
  std::remove((dir + "/doc.xml").c_str());
  rmdir(folder);
}

}  // namespace
