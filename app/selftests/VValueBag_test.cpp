// Built-in suite of the value containers: packed dictionaries, value bags and the typing of XML
// attribute values.
#include <cppunit/TestFixture.h>
#include <cppunit/extensions/HelperMacros.h>

#include <cmath>
#include <cstddef>

#include "app/selftests/SelfTestFrame.h"
#include "platform/mosa/core/VBoolean.h"
#include "platform/mosa/core/VHandleStream.h"
#include "platform/mosa/core/VLong.h"
#include "platform/mosa/core/VPackedDictionary.h"
#include "platform/mosa/core/VReal.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VUUID.h"
#include "platform/mosa/core/VValueBag.h"

using mosa::StPackedDictionaryKey;

extern const int kValueBagSuiteLinked = 1;

namespace {

using Dictionary = mosa::VPackedDictionary_with_backstore<mosa::VPackedValue_VValueSingle>;

const StPackedDictionaryKey kName6("name6");
const StPackedDictionaryKey kTyu5("tyu5");

// The UUID the XML rows compare with, made on first use.
const mosa::VUUID& ReferenceUUID() {
  static const mosa::VUUID uuid("19D215C0388445afA17314F5CCD73C49");
  return uuid;
}

void CheckPackedDictionaryContents(const Dictionary& dict) {
  for (int i = 0; i < 3; ++i) {
    const mosa::VValueSingle* found = dict.GetValue(kName6);
    CPPUNIT_ASSERT(found != NULL);
    CPPUNIT_ASSERT_EQUAL(int32_t(586), found->GetLong());
  }
  for (int i = 0; i < 2; ++i) {
    const mosa::VValueSingle* found = dict.GetValue(kTyu5);
    CPPUNIT_ASSERT(found != NULL);
    CPPUNIT_ASSERT_EQUAL(int32_t(586), found->GetLong());
  }
  CPPUNIT_ASSERT(dict.GetValue(StPackedDictionaryKey("ty")) == NULL);
  CPPUNIT_ASSERT(dict.GetValue(StPackedDictionaryKey("tyu55")) == NULL);

  mosa::VLong number;
  number.FromLong(0);
  dict.GetValue(StPackedDictionaryKey("coucou"), number);
  CPPUNIT_ASSERT_EQUAL(int32_t(42), number.GetLong());
  dict.GetValue(kName6, number);
  CPPUNIT_ASSERT_EQUAL(int32_t(586), number.GetLong());

  mosa::VStr<15> text;
  dict.GetValue(StPackedDictionaryKey("schmoll"), text);
  CPPUNIT_ASSERT(text.EqualToString(mosa::VString("this is a quite big stuff hehe!"), false));
}

enum class Expect { kString, kReal, kBoolean, kLong, kLong8, kUUID, kInfinite, kNaN };

struct XMLRow {
  mosa::VString text;
  Expect expect;
  double number;  // the real, boolean (0/1) or integer expected
};

}  // namespace

class VValueBag_test : public CppUnit::TestFixture {
  CPPUNIT_TEST_SUITE(VValueBag_test);
  CPPUNIT_TEST(test_VPackedDictionary);
  CPPUNIT_TEST(test_ParseXMLValue);
  CPPUNIT_TEST(test_VValueBag);
  CPPUNIT_TEST_SUITE_END();

public:
  void setUp() override {}
  void tearDown() override {}

  void test_VPackedDictionary() {
    Dictionary dict;
    const mosa::VValueSingle* found = dict.GetValue(StPackedDictionaryKey("hi"));
    CPPUNIT_ASSERT(found == NULL);

    const mosa::VString s586("586");
    mosa::VLong v42;
    v42.FromLong(42);
    mosa::VLong v586;
    v586.FromLong(586);
    dict.Append(StPackedDictionaryKey("coucou"), v42);
    dict.Append(StPackedDictionaryKey("truc"), s586);
    dict.Append(StPackedDictionaryKey("tyu"), s586);
    dict.Append(StPackedDictionaryKey("name"), s586);
    dict.Append(StPackedDictionaryKey("schmoll"), mosa::VString("this is a quite big stuff hehe!"));
    dict.Append(StPackedDictionaryKey("coucou2"), v42);
    dict.Append(StPackedDictionaryKey("truc3"), s586);
    dict.Append(StPackedDictionaryKey("tyu5"), v586);
    dict.Append(StPackedDictionaryKey("name6"), s586);
    dict.Append(StPackedDictionaryKey("schmoll4"), s586);
    CheckPackedDictionaryContents(dict);

    {
      Dictionary copy(dict);
      CheckPackedDictionaryContents(copy);
    }

    mosa::VHandleStream stream;
    CPPUNIT_ASSERT(stream.OpenWriting() == mosa::VE_OK);
    CPPUNIT_ASSERT(dict.WriteToStream(&stream, true) == mosa::VE_OK);
    stream.CloseWriting();
    CPPUNIT_ASSERT(stream.OpenReading() == mosa::VE_OK);
    CPPUNIT_ASSERT(dict.ReadFromStream(&stream) == mosa::VE_OK);
    stream.CloseReading();
    CheckPackedDictionaryContents(dict);
  }

  void test_ParseXMLValue() {
    mosa::VString maxLong, minusMaxLong, long8, minusLong8;
    mosa::VLong(2147483647).GetString(maxLong);
    mosa::VLong(-2147483647).GetString(minusMaxLong);
    mosa::VLong8(2147483648LL).GetString(long8);
    mosa::VLong8(-2147483648LL).GetString(minusLong8);
    const XMLRow rows[] = {
        {mosa::VString("hello world!"), Expect::kString, 0},
        {mosa::VString("  -trap1"), Expect::kString, 0},
        {mosa::VString("-+321"), Expect::kString, 0},
        {mosa::VString("1ef2"), Expect::kString, 0},
        {mosa::VString("e2"), Expect::kString, 0},
        {mosa::VString("1e 2"), Expect::kString, 0},
        {mosa::VString("1E 2"), Expect::kString, 0},
        {mosa::VString("1,1"), Expect::kString, 0},
        {mosa::VString("1e1000"), Expect::kString, 0},
        {mosa::VString("1E2"), Expect::kReal, 100},
        {mosa::VString("-1E2"), Expect::kReal, -100},
        {mosa::VString("1.654"), Expect::kReal, 1.654},
        {mosa::VString(" -1.654e-0"), Expect::kReal, -1.654},
        {mosa::VString("0.0e-0"), Expect::kReal, 0},
        {mosa::VString("1000.001e3"), Expect::kReal, 1000001},
        {mosa::VString("fAlSe"), Expect::kString, 0},
        {mosa::VString("TRUE"), Expect::kString, 0},
        {mosa::VString("false"), Expect::kBoolean, 0},
        {mosa::VString("true"), Expect::kBoolean, 1},
        {mosa::VString("   true    "), Expect::kBoolean, 1},
        {mosa::VString("-NaN"), Expect::kString, 0},
        {mosa::VString("inf"), Expect::kString, 0},
        {mosa::VString("-INF"), Expect::kInfinite, 0},
        {mosa::VString("NaN"), Expect::kNaN, 0},
        {mosa::VString("{8-4-4-4-12}"), Expect::kString, 0},
        {mosa::VString("{19D215C0-3884-45af-A173-14F5CCD73C49"), Expect::kString, 0},
        {mosa::VString("-19D215C0-3884-45af-A173-14F5CCD73C49"), Expect::kString, 0},
        {mosa::VString("{19D215C0-3884-45af-A173-14F5CCD73C490}"), Expect::kString, 0},
        {mosa::VString("{19D215C0-3884-45af-A173-14F5CCD73C4}"), Expect::kString, 0},
        {mosa::VString("{19D215C0-3884-45Zf-A173-14F5CCD73C49}"), Expect::kString, 0},
        {mosa::VString("{19D215C0-3884-45af-A173-14F5CCD73C49}"), Expect::kUUID, 0},
        {mosa::VString("19D215C0388445afA17314F5CCD73C49  "), Expect::kUUID, 0},
        {mosa::VString("  19D215C0-3884-45af-A173-14F5CCD73C49"), Expect::kUUID, 0},
        {mosa::VString("0"), Expect::kLong, 0},
        {maxLong, Expect::kLong, 2147483647.0},
        {minusMaxLong, Expect::kLong, -2147483647.0},
        {mosa::VString(" -42 "), Expect::kLong, -42},
        {mosa::VString("004200"), Expect::kLong, 4200},
        {long8, Expect::kLong8, 2147483648.0},
        {minusLong8, Expect::kLong8, -2147483648.0},
    };
    for (const XMLRow& row : rows) {
      mosa::VValueSingle* value = mosa::ParseXMLValue(row.text);
      const std::string what = "ParseXMLValue(\"" + row.text.ToUTF8() + "\")";
      switch (row.expect) {
        case Expect::kString: {
          auto* s = dynamic_cast<mosa::VString*>(value);
          CPPUNIT_ASSERT_MESSAGE(what, s != NULL && s->EqualToString(row.text, true));
          break;
        }
        case Expect::kReal: {
          auto* r = dynamic_cast<mosa::VReal*>(value);
          CPPUNIT_ASSERT_MESSAGE(what, r != NULL && std::fabs(row.number - r->GetReal()) < 1e-6);
          break;
        }
        case Expect::kInfinite: {
          auto* r = dynamic_cast<mosa::VReal*>(value);
          CPPUNIT_ASSERT_MESSAGE(what, r != NULL && std::isinf(r->GetReal()));
          break;
        }
        case Expect::kNaN: {
          auto* r = dynamic_cast<mosa::VReal*>(value);
          CPPUNIT_ASSERT_MESSAGE(what, r != NULL && std::isnan(r->GetReal()));
          break;
        }
        case Expect::kBoolean: {
          auto* b = dynamic_cast<mosa::VBoolean*>(value);
          CPPUNIT_ASSERT_MESSAGE(what, b != NULL && b->GetBoolean() == (row.number != 0));
          break;
        }
        case Expect::kLong: {
          auto* l = dynamic_cast<mosa::VLong*>(value);
          CPPUNIT_ASSERT_MESSAGE(what, l != NULL && l->GetLong() == int32_t(row.number));
          break;
        }
        case Expect::kLong8: {
          auto* l = dynamic_cast<mosa::VLong8*>(value);
          CPPUNIT_ASSERT_MESSAGE(what, l != NULL && l->GetLong8() == int64_t(row.number));
          break;
        }
        case Expect::kUUID: {
          auto* u = dynamic_cast<mosa::VUUID*>(value);
          CPPUNIT_ASSERT_MESSAGE(what, u != NULL && u->EqualToSameKind(&ReferenceUUID(), true));
          break;
        }
      }
      delete value;
    }
  }

  void test_VValueBag() {
    mosa::VValueBag* bag = new mosa::VValueBag;
    mosa::VValueBag* elem = new mosa::VValueBag;
    elem->GetAttributes().ReplaceOrAppend(StPackedDictionaryKey("attr"), mosa::VString("value"));
    bag->AddElement(StPackedDictionaryKey("elem"), elem);
    elem->Release();

    const mosa::VBagArray* elements = bag->GetElements(StPackedDictionaryKey("elem"));
    CPPUNIT_ASSERT_EQUAL(int32_t(1), elements != NULL ? elements->GetCount() : 0);
    mosa::VValueBag* bag_elem = elements != NULL && elements->GetCount() == 1 ? elements->GetNth(1) : NULL;
    CPPUNIT_ASSERT(bag_elem != NULL);

    mosa::VString value;
    bool found = bag_elem->GetString(StPackedDictionaryKey("attr"), value);
    CPPUNIT_ASSERT(found);
    CPPUNIT_ASSERT(value.EqualToString(mosa::VString("value"), false));

    mosa::VValueBag* copy = bag_elem->Clone();
    copy->GetAttributes().ReplaceOrAppend(StPackedDictionaryKey("attr"), mosa::VString("another_value"));
    bag->AddElement(StPackedDictionaryKey("elem2"), copy);
    copy->Release();
    bag->RemoveElements(StPackedDictionaryKey("elem2"));
    CPPUNIT_ASSERT_EQUAL(int32_t(0), bag->GetElementsCount(StPackedDictionaryKey("elem2")));
    CPPUNIT_ASSERT_EQUAL(int32_t(1), bag->GetElementsCount(StPackedDictionaryKey("elem")));

    bag->RemoveElements(StPackedDictionaryKey("elem"));
    CPPUNIT_ASSERT_EQUAL(int32_t(0), bag->GetElementsCount(StPackedDictionaryKey("elem")));

    mosa::VString xml;
    bag->DumpXML(xml, mosa::VString("test"), false);
    CPPUNIT_ASSERT(xml.EqualToString(mosa::VString("<test/>"), false));
    bag->Release();
  }
};

CPPUNIT_TEST_SUITE_NAMED_REGISTRATION(VValueBag_test, "VValueBag_test");
