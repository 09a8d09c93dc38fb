#include "platform/mosa/core/VValueBag.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "platform/mosa/core/VBlob.h"
#include "platform/mosa/core/VBoolean.h"
#include "platform/mosa/core/VEmpty.h"
#include "platform/mosa/core/VErrorBase.h"
#include "platform/mosa/core/VHandleStream.h"
#include "platform/mosa/core/VLong.h"
#include "platform/mosa/core/VPtrStream.h"
#include "platform/mosa/core/VReal.h"
#include "platform/mosa/core/VTime.h"
#include "platform/mosa/core/VUUID.h"

namespace {

using namespace mosa;

const StPackedDictionaryKey kName6("name6");
const StPackedDictionaryKey kTyu5("tyu5");

void CheckDictionaryContents(const VPackedVValueDictionary& d) {
  for (int i = 0; i < 3; ++i) {
    const VValueSingle* v = d.GetValue(kName6);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetLong(), 586);
  }
  for (int i = 0; i < 2; ++i) {
    const VValueSingle* v = d.GetValue(kTyu5);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetLong(), 586);
  }
  EXPECT_EQ(d.GetValue(StPackedDictionaryKey("ty")), nullptr);
  EXPECT_EQ(d.GetValue(StPackedDictionaryKey("tyu55")), nullptr);
  VLong n;
  n.FromLong(0);
  EXPECT_TRUE(d.GetValue(StPackedDictionaryKey("coucou"), n));
  EXPECT_EQ(n.GetLong(), 42);
  EXPECT_TRUE(d.GetValue(kName6, n));
  EXPECT_EQ(n.GetLong(), 586);
  VStr<15> s;
  EXPECT_TRUE(d.GetValue(StPackedDictionaryKey("schmoll"), s));
  EXPECT_TRUE(s.EqualToString(VString("this is a quite big stuff hehe!"), true));
  EXPECT_EQ(s.GetLength(), 31);
}

TEST(VPackedDictionary, LookUpConvertCopyAndStream) {
  VPackedVValueDictionary d;
  EXPECT_EQ(d.GetValue(StPackedDictionaryKey("hi")), nullptr);
  VLong v42(42), v586(586);
  VString s586("586");
  EXPECT_TRUE(d.Append("coucou", v42));
  EXPECT_TRUE(d.Append("truc", s586));
  EXPECT_TRUE(d.Append("tyu", s586));
  EXPECT_TRUE(d.Append("name", s586));
  EXPECT_TRUE(d.Append("schmoll", VString("this is a quite big stuff hehe!")));
  EXPECT_TRUE(d.Append("coucou2", v42));
  EXPECT_TRUE(d.Append("truc3", s586));
  EXPECT_TRUE(d.Append(kTyu5, v586));
  EXPECT_TRUE(d.Append(kName6, s586));
  EXPECT_TRUE(d.Append("schmoll4", s586));
  EXPECT_FALSE(d.Append("truc", v42)) << "a key is appended once";
  CheckDictionaryContents(d);
  {
    VPackedVValueDictionary d2(d);
    CheckDictionaryContents(d2);
  }
  VHandleStream stream;
  ASSERT_EQ(stream.OpenWriting(), VE_OK);
  ASSERT_EQ(d.WriteToStream(&stream, true), VE_OK);
  ASSERT_EQ(stream.CloseWriting(), VE_OK);
  d.ReplaceOrAppend("stale", v42);  // reading replaces the former contents
  ASSERT_EQ(stream.OpenReading(), VE_OK);
  ASSERT_EQ(d.ReadFromStream(&stream), VE_OK);
  ASSERT_EQ(stream.CloseReading(), VE_OK);
  CheckDictionaryContents(d);
  EXPECT_FALSE(d.Exists("stale"));
  EXPECT_EQ(d.GetCount(), 10);
  EXPECT_EQ(d.GetNthKey(1), "coucou");
  EXPECT_EQ(d.GetNthKey(10), "schmoll4");
}

TEST(VValueBag, ElementsCopyRemoveAndEmptyDump) {
  auto* b = new VValueBag();
  auto* e = new VValueBag();
  e->GetAttributes().ReplaceOrAppend("attr", VString("value"));
  b->AddElement("elem", e);
  e->Release();
  ASSERT_NE(b->GetElements("elem"), nullptr);
  EXPECT_EQ(b->GetElements("elem")->GetCount(), 1);
  VValueBag* child = b->GetElements("elem")->GetNth(1);
  ASSERT_NE(child, nullptr);
  VString s;
  EXPECT_TRUE(child->GetString("attr", s));
  EXPECT_TRUE(s.EqualToString(VString("value"), false));

  VValueBag* c = child->Clone();
  c->SetString("attr", VString("another_value"));
  b->AddElement("elem2", c);
  c->Release();
  EXPECT_TRUE(child->GetString("attr", s));
  EXPECT_EQ(s.ToUTF8(), "value") << "the copy is deep";
  b->RemoveElements("elem2");
  EXPECT_EQ(b->GetElementsCount("elem2"), 0);
  EXPECT_EQ(b->GetElements("elem2"), nullptr);
  EXPECT_EQ(b->GetElementsCount("elem"), 1);
  b->RemoveElements("elem");
  EXPECT_EQ(b->GetElementsCount("elem"), 0);
  VString xml;
  b->DumpXML(xml, VString("test"), false);
  EXPECT_EQ(xml.ToUTF8(), "<test/>");
  b->Release();
}

TEST(VValueBag, TypedAttributesConvert) {
  VValueBag b;
  b.SetString("n", VString("586"));
  b.SetLong("l", -7);
  b.SetReal("r", 2.75);
  b.SetBool("t", true);
  b.SetLong8("big", int64_t(1) << 40);
  int32_t l = 0;
  EXPECT_TRUE(b.GetLong("n", l));
  EXPECT_EQ(l, 586);
  double r = 0;
  EXPECT_TRUE(b.GetReal("l", r));
  EXPECT_EQ(r, -7.0);
  EXPECT_TRUE(b.GetLong("r", l));
  EXPECT_EQ(l, 2);
  bool t = false;
  EXPECT_TRUE(b.GetBool("t", t));
  EXPECT_TRUE(t);
  EXPECT_TRUE(b.GetLong("big", l));
  EXPECT_EQ(l, 2147483647) << "narrowing saturates";
  int16_t w = 0;
  EXPECT_TRUE(b.GetLong("n", w));
  EXPECT_EQ(w, 586);
  VString s;
  EXPECT_TRUE(b.GetString("r", s));
  EXPECT_EQ(s.ToUTF8(), "2.75");
  l = 99;
  EXPECT_FALSE(b.GetLong("missing", l));
  EXPECT_EQ(l, 99) << "an absent key leaves the output";
  b.SetLong("n", 1);  // replacing keeps the position
  EXPECT_EQ(b.GetAttributes().GetNthKey(1), "n");
  EXPECT_EQ(b.GetAttribute("n")->GetValueKind(), VK_LONG);
}

// A bag with every kind, nested elements and the character data.
VValueBag* MakeRichBag() {
  auto* b = new VValueBag();
  b->SetString("name", VString(u"caf\u00e9 \"<&>\""));
  b->SetBool("flag", true);
  b->SetByte("byte", 200);
  b->SetWord("word", -12345);
  b->SetLong("long", -2000000000);
  b->SetLong8("long8", -(int64_t(1) << 50));
  b->SetReal("real", -1.5e-300);
  VTime t;
  t.FromUTCTime(2024, 2, 29, 23, 59, 58, 7);
  b->SetTime("time", t);
  b->SetDuration("duration", VDuration(-90061001));
  b->SetUUID("uuid", VUUID("19D215C0388445afA17314F5CCD73C49"));
  uint8_t bytes[] = {0, 1, 2, 255};
  b->SetAttribute("blob", VBlobWithPtr(bytes, sizeof bytes));
  VString nullString;
  nullString.SetNull(true);
  b->SetAttribute("null", nullString);
  b->SetAttribute("empty", VEmpty());
  b->SetCData(VString("text"));
  for (int i = 0; i < 3; ++i) {
    auto* child = new VValueBag();
    child->SetLong("i", i);
    auto* grand = new VValueBag();
    grand->SetString("deep", VString("x"));
    child->AddElement("grand", grand);
    grand->Release();
    b->AddElement(i == 1 ? "other" : "child", child);
    child->Release();
  }
  return b;
}

void ExpectSameBags(const VValueBag& a, const VValueBag& b) {
  ASSERT_EQ(a.GetAttributesCount(), b.GetAttributesCount());
  for (int32_t i = 1; i <= a.GetAttributesCount(); ++i) {
    VString ka, kb;
    const VValueSingle* va = a.GetNthAttribute(i, &ka);
    const VValueSingle* vb = b.GetNthAttribute(i, &kb);
    EXPECT_EQ(ka.ToUTF8(), kb.ToUTF8());
    EXPECT_EQ(va->GetValueKind(), vb->GetValueKind()) << ka.ToUTF8();
    EXPECT_EQ(va->IsNull(), vb->IsNull()) << ka.ToUTF8();
    EXPECT_TRUE(va->EqualTo(*vb, true)) << ka.ToUTF8();
  }
  ASSERT_EQ(a.GetElementNamesCount(), b.GetElementNamesCount());
  for (int32_t i = 1; i <= a.GetElementNamesCount(); ++i) {
    VString na, nb;
    const VBagArray* la = a.GetNthElementName(i, &na);
    const VBagArray* lb = b.GetNthElementName(i, &nb);
    EXPECT_EQ(na.ToUTF8(), nb.ToUTF8());
    ASSERT_EQ(la->GetCount(), lb->GetCount());
    for (int32_t j = 1; j <= la->GetCount(); ++j) ExpectSameBags(*la->GetNth(j), *lb->GetNth(j));
  }
}

std::vector<uint8_t> WriteBag(const VValueBag& bag, bool bigEndianStream = false) {
  VPtrStream s;
  EXPECT_EQ(s.OpenWriting(), VE_OK);
  if (bigEndianStream) s.SetBigEndian();
  EXPECT_EQ(bag.WriteToStream(&s), VE_OK);
  EXPECT_EQ(s.CloseWriting(), VE_OK);
  const auto* p = static_cast<const uint8_t*>(s.GetDataPtr());
  return std::vector<uint8_t>(p, p + s.GetDataSize());
}

VError ReadBag(std::vector<uint8_t> bytes, VValueBag& bag) {
  StErrorContextInstaller quiet(false);
  VPtrStream s(bytes.data(), int64_t(bytes.size()));
  VError e = s.OpenReading();
  if (e == VE_OK) e = bag.ReadFromStream(&s);
  s.CloseReading();
  return e;
}

TEST(VValueBagStream, RoundTripKeepsKindsNullsAndOrder) {
  VRefPtr<VValueBag> b(MakeRichBag());
  std::vector<uint8_t> bytes = WriteBag(*b);
  EXPECT_EQ(WriteBag(*b, true), bytes) << "the form is little-endian whatever the stream's order";
  ASSERT_GE(bytes.size(), 6u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "VBAG");
  EXPECT_EQ(bytes[4], 1);
  EXPECT_EQ(bytes[5], 0);
  VValueBag back;
  back.SetLong("stale", 1);
  ASSERT_EQ(ReadBag(bytes, back), VE_OK);
  ExpectSameBags(*b, back);
  EXPECT_FALSE(back.AttributeExists("stale"));
  EXPECT_EQ(WriteBag(back), bytes);

  VValueBag empty;
  VValueBag emptyBack;
  ASSERT_EQ(ReadBag(WriteBag(empty), emptyBack), VE_OK);
  EXPECT_TRUE(emptyBack.IsEmpty());
}

// A stream holding a time at the ends of the 64-bit stamp (found by fuzzing: the smallest one
// overflowed in the day arithmetic of every text form).
TEST(VValueBagStream, TimesAtTheEndsOfTheStampReadAndDump) {
  for (int64_t stamp : {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::min() + 1,
                        std::numeric_limits<int64_t>::max(), int64_t(-1)}) {
    SCOPED_TRACE(stamp);
    VValueBag bag;
    VTime t;
    t.FromStamp(stamp);
    bag.SetTime("t", t);
    VValueBag back;
    ASSERT_EQ(ReadBag(WriteBag(bag), back), VE_OK);
    const auto* read = dynamic_cast<const VTime*>(back.GetAttribute("t"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetStamp(), stamp);
    int32_t y, mo, d, h, mi, sec, ms;
    read->GetUTCTime(y, mo, d, h, mi, sec, ms);
    EXPECT_TRUE(mo >= 1 && mo <= 12 && d >= 1 && d <= 31 && h >= 0 && h < 24 && ms >= 0 && ms < 1000);
    VString xml, json;
    back.DumpXML(xml, VString("bag"), false);
    EXPECT_NE(xml.ToUTF8().find("t=\""), std::string::npos);
    EXPECT_EQ(back.GetJSONString(json), VE_OK);
  }
}

TEST(VValueBagStream, FixedLayoutOfASmallBag) {
  VValueBag b;
  b.SetLong("a", 0x01020304);
  auto* c = new VValueBag();
  b.AddElement("e", c);
  c->Release();
  const std::vector<uint8_t> expected = {
      'V', 'B', 'A', 'G', 1, 0,           // signature, version
      1, 0, 0, 0,                          // one attribute
      1, 0, 'a', VK_LONG, 0, 0,            // key "a", kind, flags
      4, 3, 2, 1,                          // the value
      1, 0x2c, 0x29, 0x0c, 0xe4,           // index: FNV-1a of "a" (0xE40C292C)
      1, 0, 0, 0,                          // one element name
      1, 0, 'e', 1, 0, 0, 0,               // "e", one bag
      0, 0, 0, 0, 1, 0, 0, 0, 0,           // empty child: no attributes, empty index, no elements
  };
  EXPECT_EQ(WriteBag(b), expected);
}

TEST(VValueBagStream, DamagedDataFailsCleanly) {
  VRefPtr<VValueBag> rich(MakeRichBag());
  const std::vector<uint8_t> good = WriteBag(*rich);
  // Every truncation fails, and the bag keeps what it had.
  for (size_t n = 0; n < good.size(); ++n) {
    VValueBag b;
    b.SetLong("keep", 5);
    std::vector<uint8_t> cut(good.begin(), good.begin() + long(n));
    EXPECT_NE(ReadBag(cut, b), VE_OK) << "cut at " << n;
    EXPECT_TRUE(b.AttributeExists("keep"));
    EXPECT_EQ(b.GetAttributesCount(), 1);
  }
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const std::vector<Case> cases = {
      {"bad signature", {'V', 'B', 'A', 'X', 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"bad version", {'V', 'B', 'A', 'G', 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"huge attribute count", {'V', 'B', 'A', 'G', 1, 0, 0xff, 0xff, 0xff, 0x7f, 1, 0, 'a', VK_LONG, 0, 0, 1, 2, 3, 4}},
      {"count above 2^31", {'V', 'B', 'A', 'G', 1, 0, 0, 0, 0, 0x80}},
      {"unknown kind", {'V', 'B', 'A', 'G', 1, 0, 1, 0, 0, 0, 1, 0, 'a', 99, 0, 0}},
      {"multiple-value kind", {'V', 'B', 'A', 'G', 1, 0, 1, 0, 0, 0, 1, 0, 'a', VK_TEXT, 0, 0}},
      {"bad flags", {'V', 'B', 'A', 'G', 1, 0, 1, 0, 0, 0, 1, 0, 'a', VK_LONG, 0, 2, 1, 2, 3, 4, 0, 0, 0, 0, 0}},
      {"huge string length", {'V', 'B', 'A', 'G', 1, 0, 1, 0, 0, 0, 1, 0, 'a', VK_STRING, 0, 0, 0xff, 0xff, 0xff, 0x7f, 'x', 0}},
      {"negative string length", {'V', 'B', 'A', 'G', 1, 0, 1, 0, 0, 0, 1, 0, 'a', VK_STRING, 0, 0, 0xff, 0xff, 0xff, 0xff}},
      {"huge blob size", {'V', 'B', 'A', 'G', 1, 0, 1, 0, 0, 0, 1, 0, 'a', VK_BLOB, 0, 0, 0xff, 0xff, 0xff, 0x7f, 1}},
      {"duplicate key", {'V', 'B', 'A', 'G', 1, 0, 2, 0, 0, 0, 1, 0, 'a', VK_BOOLEAN, 0, 0, 1, 1, 0, 'a', VK_BOOLEAN, 0, 0, 1, 0, 0, 0, 0, 0}},
      {"wrong key hash", {'V', 'B', 'A', 'G', 1, 0, 1, 0, 0, 0, 1, 0, 'a', VK_BOOLEAN, 0, 0, 1, 1, 1, 2, 3, 4, 0, 0, 0, 0}},
      {"bad index flag", {'V', 'B', 'A', 'G', 1, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0}},
      {"huge key length", {'V', 'B', 'A', 'G', 1, 0, 1, 0, 0, 0, 0xff, 0xff, 'a'}},
      {"empty element list", {'V', 'B', 'A', 'G', 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 'e', 0, 0, 0, 0}},
      {"huge element count", {'V', 'B', 'A', 'G', 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 'e', 0xff, 0xff, 0xff, 0x7f, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    VValueBag b;
    EXPECT_NE(ReadBag(c.bytes, b), VE_OK) << c.what;
    EXPECT_TRUE(b.IsEmpty()) << c.what;
  }
}

TEST(VValueBagStream, NestingDeeperThanTheLimitIsRefused) {
  auto nested = [](int depth) {
    VRefPtr<VValueBag> root(new VValueBag());
    VValueBag* at = root.Get();
    for (int i = 0; i < depth; ++i) {
      auto* c = new VValueBag();
      at->AddElement("c", c);
      c->Release();
      at = c;
    }
    return WriteBag(*root);
  };
  {
    StErrorContextInstaller quiet(false);
    VRefPtr<VValueBag> root(new VValueBag());
    VValueBag* at = root.Get();
    for (int i = 0; i <= VValueBag::kMaxStreamDepth; ++i) {
      auto* c = new VValueBag();
      at->AddElement("c", c);
      c->Release();
      at = c;
    }
    VPtrStream s;
    ASSERT_EQ(s.OpenWriting(), VE_OK);
    EXPECT_EQ(root->WriteToStream(&s), VE_MOSA_INVALID_PARAMETER) << "the writer refuses what cannot be read";
    s.CloseWriting();
  }
  VValueBag ok, tooDeep;
  EXPECT_EQ(ReadBag(nested(VValueBag::kMaxStreamDepth), ok), VE_OK);
  // Wraps a written bag in one more level by hand (the writer would refuse the deepest).
  auto wrap = [](const std::vector<uint8_t>& inner) {
    std::vector<uint8_t> w = {'V', 'B', 'A', 'G', 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 'c', 1, 0, 0, 0};
    w.insert(w.end(), inner.begin() + 6, inner.end());
    return w;
  };
  VValueBag wrappedOk;
  EXPECT_EQ(ReadBag(wrap(nested(VValueBag::kMaxStreamDepth - 1)), wrappedOk), VE_OK);
  EXPECT_EQ(ReadBag(wrap(nested(VValueBag::kMaxStreamDepth)), tooDeep), VE_MOSA_STREAM_BAD_DATA);
  EXPECT_TRUE(tooDeep.IsEmpty());
}

TEST(VValueBagXML, DumpForms) {
  VValueBag b;
  b.SetString("s", VString("a\"<&>\tb"));
  b.SetLong("n", -3);
  b.SetReal("r", std::numeric_limits<double>::infinity());
  b.SetBool("t", false);
  auto* c1 = new VValueBag();
  c1->SetCData(VString("x < y"));
  b.AddElement("item", c1);
  c1->Release();
  auto* c2 = new VValueBag();
  auto* g = new VValueBag();
  c2->AddElement("sub", g);
  g->Release();
  b.AddElement("item", c2);
  c2->Release();
  VString out;
  b.DumpXML(out, VString("root"), false);
  EXPECT_EQ(out.ToUTF8(),
            "<root s=\"a&quot;&lt;&amp;&gt;&#9;b\" n=\"-3\" r=\"INF\" t=\"false\">"
            "<item>x &lt; y</item><item><sub/></item></root>");
  b.DumpXML(out, VString("root"), true);
  EXPECT_EQ(out.ToUTF8(),
            "<root s=\"a&quot;&lt;&amp;&gt;&#9;b\" n=\"-3\" r=\"INF\" t=\"false\">\n"
            "\t<item>x &lt; y</item>\n"
            "\t<item>\n"
            "\t\t<sub/>\n"
            "\t</item>\n"
            "</root>");
}

TEST(VValueBag, FormatPlaceholderCases) {
  VValueBag b;
  b.SetString("key1", VString("value1"));
  b.SetString("key2", VString("value2"));
  b.SetString("key3", VString("value3"));
  b.SetString("keyValueWithCurlyBracket", VString("{valueWith{Curly{Brackets}{{"));
  b.SetString("keyEmptyValue", VString(""));
  const struct {
    const char* templ;
    const char* expected;
  } rows[] = {
      {"Replace one key : {key1}", "Replace one key : value1"},
      {"{key2} Replace three keys : {key1}, {key3}", "value2 Replace three keys : value1, value3"},
      {"One curly bracket trap {: {key1}", "One curly bracket trap {: value1"},
      {"{complex {curly brackets trap : }{key1}{", "{complex {curly brackets trap : }value1{"},
      {"two joined curly brackets : {}", "two joined curly brackets : {}"},
      {"Unknown keys : {unknownKey1}, {unknownKey2}, {key1}, {unknownKey3}, {key2}, {unknownKey4}",
       "Unknown keys : , , value1, , value2, "},
      {"Empty valu{keyEmptyValue}e", "Empty value"},
      {"Escape characters : {{key1}}", "Escape characters : {{key1}}"},
      {"Value with curly brackets : {keyValueWithCurlyBracket}", "Value with curly brackets : {valueWith{Curly{Brackets}{{"},
  };
  for (const auto& r : rows) {
    VString test(r.templ);
    test.Format(&b, true);
    EXPECT_EQ(test.ToUTF8(), r.expected) << r.templ;
  }
}

TEST(VValueBag, FormatFillsPlaceholdersFromAttributes) {
  VValueBag b;
  b.SetString("key1", VString("value1"));
  b.SetLong("n", 12);
  VString s("{key1}-{n}-{unknown}");
  s.Format(&b, true);
  EXPECT_EQ(s.ToUTF8(), "value1-12-");
  VString t("{key1}");
  t.Format(nullptr, false);
  EXPECT_EQ(t.ToUTF8(), "{key1}");
}

TEST(VValueBag, UniqueElementsAndLists) {
  VValueBag b;
  for (int i = 0; i < 3; ++i) {
    auto* c = new VValueBag();
    c->SetLong("id", i);
    b.AddElement("e", c);
    c->Release();
  }
  VValueBag* found = b.RetainUniqueElementWithAttribute("e", "id", VLong(2));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found, b.GetElements("e")->GetNth(3));
  found->Release();
  EXPECT_EQ(b.RetainUniqueElementWithAttribute("e", "id", VLong(7)), nullptr);
  EXPECT_EQ(b.GetUniqueElement("e"), b.GetElements("e")->GetNth(1));

  VBagArray* none = b.RetainElements("none");
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->GetCount(), 0);
  none->Release();
  EXPECT_EQ(b.GetElements("none"), nullptr);

  auto* only = new VValueBag();
  b.ReplaceElement("e", only);
  EXPECT_EQ(b.GetElementsCount("e"), 1);
  EXPECT_EQ(b.GetUniqueElement("e"), only);
  EXPECT_EQ(only->GetRefCount(), 2);
  only->Release();
  b.Destroy();
  EXPECT_TRUE(b.IsEmpty());
}

}  // namespace
