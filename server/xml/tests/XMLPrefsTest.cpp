// Path lookups, typed values and preference files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "server/xml/VXmlPrefs.h"

XERCES_CPP_NAMESPACE_USE

namespace {

std::string NodeName(DOMNode* n) {
  return n == nullptr ? std::string("<null>") : mosa::VString(reinterpret_cast<const char16_t*>(n->getNodeName())).ToUTF8();
}

int CountChildren(DOMNode* parent, const char16_t* name) {
  int n = 0;
  for (DOMNode* c = parent->getFirstChild(); c != nullptr; c = c->getNextSibling())
    if (c->getNodeType() == DOMNode::ELEMENT_NODE && std::u16string_view(reinterpret_cast<const char16_t*>(c->getNodeName())) == name) ++n;
  return n;
}

class XmlPathTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(prefs.ParseText("<Root><A/><A><B>x</B></A></Root>")); }
  VXmlPrefs prefs;
};

TEST_F(XmlPathTest, IndexSelectsTheElementAndUnindexedFollowsTheFirst) {
  EXPECT_EQ(prefs.FindNode(nullptr, "/Root/A/B", false, false), nullptr);
  DOMNode* b = prefs.FindNode(nullptr, "/Root/A[2]/B", false, false);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(NodeName(b), "B");
  EXPECT_EQ(NodeName(prefs.FindNode(nullptr, "Root", false, false)), "Root");
  EXPECT_EQ(prefs.FindNode(nullptr, "/Other/A", false, false), nullptr);
  EXPECT_EQ(NodeName(prefs.FindNode(nullptr, "/Root//A", false, false)), "A");
  EXPECT_EQ(prefs.FindNode(nullptr, "/Root///A", false, false), nullptr);
}

TEST_F(XmlPathTest, FindNodesCollectsEveryMatchOfTheLastComponent) {
  VXmlPrefs::NodeVector nodes;
  EXPECT_NE(prefs.FindNodes(nullptr, "/Root/A", nodes, false, false), nullptr);
  EXPECT_EQ(nodes.size(), 2u);
  prefs.FindNodes(nullptr, "/Root/A[2]", nodes, false, false);
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_NE(nodes[0]->getFirstChild(), nullptr);
}

TEST_F(XmlPathTest, CreatingAnIndexedPathAddsTheMissingElements) {
  DOMNode* c = prefs.FindNode(nullptr, "/Root/C[3]", true, false);
  DOMNode* root = prefs.GetDocument()->getDocumentElement();
  EXPECT_EQ(CountChildren(root, u"C"), 3);
  EXPECT_EQ(c, root->getLastChild());
  // appendNew adds one more child even when one exists.
  DOMNode* a = prefs.FindNode(nullptr, "/Root/A", false, false);
  prefs.FindNode(a, "Item", true, true);
  prefs.FindNode(a, "Item", true, true);
  EXPECT_EQ(CountChildren(a, u"Item"), 2);
}

TEST(XmlPathEmpty, ADocumentIsCreatedFromTheFirstComponentAndCommentsComeFirst) {
  VXmlPrefs prefs;
  ASSERT_TRUE(prefs.SetStringValue("/Prefs/Section/Key", "v"));
  EXPECT_EQ(NodeName(prefs.GetDocument()->getDocumentElement()), "Prefs");
  EXPECT_FALSE(prefs.SetStringValue("/Other/Key", "v"));
  VXmlPrefs commented;
  ASSERT_TRUE(commented.ParseText("<!-- c --><Root><A/></Root>"));
  EXPECT_EQ(commented.FindNode(nullptr, "/Root/A", false, false), nullptr);
}

TEST(XmlPrefsValues, TypedValuesRoundTrip) {
  VXmlPrefs prefs;
  bool flag = true;
  long n = -1;
  ASSERT_TRUE(prefs.ParseText("<R><T>TRUE</T><Y>yes</Y><E/><Mixed><X/></Mixed><Min>-9223372036854775808</Min></R>"));
  EXPECT_TRUE(prefs.GetBooleanValue("/R/T", flag));
  EXPECT_TRUE(flag);
  EXPECT_FALSE(prefs.GetBooleanValue("/R/Y", flag));
  EXPECT_FALSE(flag);
  EXPECT_TRUE(prefs.GetLongValue("/R/E", n));
  EXPECT_EQ(n, 0);
  EXPECT_FALSE(prefs.GetLongValue("/R/Missing", n));
  EXPECT_TRUE(prefs.GetLongValue("/R/Min", n));
  EXPECT_EQ(n, INT64_MIN);
  ASSERT_TRUE(prefs.SetStringValue("/R/Mixed", "text"));
  mosa::VString s;
  EXPECT_TRUE(prefs.GetValueByPath("/R/Mixed", s));
  EXPECT_EQ(s.ToUTF8(), "text");

  ASSERT_TRUE(prefs.SetTimeValue("/R/Time", 3661));
  prefs.GetValueByPath("/R/Time", s);
  EXPECT_EQ(s.ToUTF8(), "0000-00-00T01:01:01");
  long seconds = 0;
  EXPECT_TRUE(prefs.GetTimeValue("/R/Time", seconds));
  EXPECT_EQ(seconds, 3661);

  std::vector<VXmlPrefs::Date> dates{{2009, 5, 1}, {2009, 2, 30}}, back;
  ASSERT_TRUE(prefs.SetDateArray("/R/Dates", dates));
  prefs.GetValueByPath("/R/Dates/Item1", s);
  EXPECT_EQ(s.ToUTF8(), "2009-05-01T00:00:00");
  ASSERT_TRUE(prefs.GetDateArray("/R/Dates", &back));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0], (VXmlPrefs::Date{2009, 5, 1}));
  EXPECT_EQ(back[1], (VXmlPrefs::Date{}));
}

TEST(XmlPrefsValues, ShorterArrayLeavesOldItemsButReadsItsOwnCount) {
  VXmlPrefs prefs;
  ASSERT_TRUE(prefs.SetStringArray("/R/L", {"a", "b", "c"}));
  ASSERT_TRUE(prefs.SetStringArray("/R/L", {"x", "y"}));
  mosa::VString s;
  EXPECT_TRUE(prefs.GetValueByPath("/R/L/Item3", s));
  EXPECT_EQ(s.ToUTF8(), "c");
  std::vector<mosa::VString> items;
  ASSERT_TRUE(prefs.GetStringArray("/R/L", &items));
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1].ToUTF8(), "y");
  EXPECT_FALSE(prefs.GetStringArray("/R/None", &items));
}

class PairNode : public VXmlComplexNode {
 public:
  PairNode() {
    fName = "Entry";
    fFieldCount = 2;
  }
  VXmlComplexNode* NewInstance() const override { return new PairNode(); }
  bool GetFieldName(long f, mosa::VString& out) const override {
    if (f < 1 || f > 2) return false;
    out = f == 1 ? "Name" : "Value";
    return true;
  }
  bool GetFieldValue(long f, mosa::VString& out) const override {
    if (f < 1 || f > 2) return false;
    out = values[f - 1];
    return true;
  }
  bool SetFieldValue(long f, const mosa::VString& v) override {
    if (f < 1 || f > 2) return false;
    values[f - 1] = v;
    return true;
  }
  mosa::VString values[2];
};

TEST(XmlPrefsValues, RecordListsRoundTrip) {
  VXmlPrefs prefs;
  PairNode a, b;
  a.values[0] = "a";
  a.values[1] = "1";
  b.values[0] = "b";
  std::vector<VXmlComplexNode*> list{&a, &b}, back;
  ASSERT_TRUE(prefs.WriteComplexNodeList("/R/List", list));
  ASSERT_TRUE(prefs.ReadComplexNodeList("/R/List", "Entry", PairNode(), back));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(static_cast<PairNode*>(back[1])->values[0].ToUTF8(), "b");
  for (auto* n : back) delete n;
  back.clear();
  EXPECT_FALSE(prefs.ReadComplexNodeList("/R/Other", "Entry", PairNode(), back));
}

TEST(XmlPrefsSerialize, ElementAndUTF16TextHaveNoMark) {
  VXmlPrefs prefs;
  ASSERT_TRUE(prefs.ParseText("<R><A k=\"v\">t</A></R>"));
  mosa::VString s;
  prefs.Serialize(false, prefs.FindNode(nullptr, "/R/A", false, false), &s);
  EXPECT_EQ(s.ToUTF8(), "<A k=\"v\">t</A>");
  prefs.Serialize(false, nullptr, &s, "UTF-16");
  EXPECT_EQ(s.ToUTF8().rfind("<?xml", 0), 0u) << s.ToUTF8();
}

class XmlPrefsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zk-xmlprefs-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    path = dir + "/Prefs.xml";
  }
  void TearDown() override {
    unlink(path.c_str());
    rmdir(dir.c_str());
  }
  void Write(const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
  std::string dir, path;
};

TEST_F(XmlPrefsFileTest, MissingEmptyAndUTF16Files) {
  VXmlPrefsFile missing{mosa::VFilePath(path)};
  EXPECT_TRUE(missing.Load());
  EXPECT_EQ(missing.GetDocument(), nullptr);
  Write("");
  VXmlPrefsFile empty{mosa::VFilePath(path)};
  EXPECT_TRUE(empty.Load());
  EXPECT_EQ(empty.GetDocument(), nullptr);
  Write(std::string("\xFF\xFE<\0R\0/\0>\0", 10));
  VXmlPrefsFile utf16{mosa::VFilePath(path)};
  EXPECT_FALSE(utf16.Load());
  Write("<R><A>1</A>");
  VXmlPrefsFile broken{mosa::VFilePath(path)};
  EXPECT_FALSE(broken.Load());
  EXPECT_NE(broken.GetLastError().ToUTF8().find("[line: "), std::string::npos);
}

TEST_F(XmlPrefsFileTest, ExternalEntitiesAreNotFetched) {
  Write("<?xml version=\"1.0\"?><!DOCTYPE R [<!ENTITY e SYSTEM \"file:///etc/hostname\">]><R><A>&e;</A></R>");
  VXmlPrefsFile prefs{mosa::VFilePath(path)};
  mosa::VString s;
  if (prefs.Load()) {
    prefs.GetValueByPath("/R/A", s);
    EXPECT_TRUE(s.IsEmpty());
  }
}

TEST(XmlPrefsParse, EntityExpansionIsBounded) {
  std::string doc = "<!DOCTYPE R [<!ENTITY a0 \"xxxxxxxxxx\">";
  for (int i = 1; i <= 4; ++i)
    doc += "<!ENTITY a" + std::to_string(i) + " \"" + [&] {
      std::string ten;
      for (int k = 0; k < 10; ++k) ten += "&a" + std::to_string(i - 1) + ";";
      return ten;
    }() + "\">";
  doc += "]><R>&a4;</R>";  // 1,111 expansions
  VXmlPrefs prefs;
  EXPECT_FALSE(prefs.ParseText(doc.c_str()));
  EXPECT_NE(prefs.GetLastError().ToUTF8().find("1000"), std::string::npos) << prefs.GetLastError().ToUTF8();
  // The predefined entities and character references do not count.
  std::string many = "<R>";
  for (int i = 0; i < 3000; ++i) many += "&amp;&#233;";
  many += "</R>";
  VXmlPrefs plain;
  EXPECT_TRUE(plain.ParseText(many.c_str())) << plain.GetLastError().ToUTF8();
}

TEST_F(XmlPrefsFileTest, SaveWritesOnlyChangesAndResetDeletes) {
  {
    VXmlPrefsFile prefs(mosa::VFilePath(path), "http://namespace/reserved/2004/cache");
    ASSERT_TRUE(prefs.Load());
    ASSERT_TRUE(prefs.SetLongValue("/Cache/Count", 42));
    prefs.Save();
  }
  struct stat before {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF<?xml", 0), 0u);
  EXPECT_NE(bytes.find("xmlns=\"http://namespace/reserved/2004/cache\""), std::string::npos);
  // Push the file's time back, so that a rewrite would be seen.
  struct timespec times[2] = {{1000000, 0}, {1000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);

  VXmlPrefsFile again{mosa::VFilePath(path)};
  ASSERT_TRUE(again.Load());
  long n = 0;
  EXPECT_TRUE(again.GetLongValue("/Cache/Count", n));
  EXPECT_EQ(n, 42);
  again.Save();
  struct stat after {};
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_mtim.tv_sec, 1000000);
  again.Reset();
  again.Save();
  EXPECT_NE(access(path.c_str(), F_OK), 0);
}

}  // namespace
