#include <gtest/gtest.h>

#include "platform/mosa/core/VBoolean.h"
#include "platform/mosa/core/VLong.h"
#include "platform/mosa/core/VReal.h"
#include "platform/mosa/core/VValueBag.h"

namespace {

using namespace mosa;

TEST(VValueBagJSON, WritesCompactObjects) {
  VValueBag b;
  b.SetString("lang", VString("en"));
  b.SetBool("invisible", true);
  b.SetLong("n", -4);
  b.SetReal("r", 0.5);
  b.SetString("q", VString("a\"b\\c\nd\x01"));
  VString nullText;
  nullText.SetNull(true);
  b.SetAttribute("none", nullText);
  for (int i = 0; i < 2; ++i) {
    auto* c = new VValueBag();
    c->SetLong("i", i);
    b.AddElement("item", c);
    c->Release();
  }
  VString json;
  ASSERT_EQ(b.GetJSONString(json), VE_OK);
  EXPECT_EQ(json.ToUTF8(),
            "{\"lang\":\"en\",\"invisible\":true,\"n\":-4,\"r\":0.5,\"q\":\"a\\\"b\\\\c\\nd\\u0001\","
            "\"none\":null,\"item\":[{\"i\":0},{\"i\":1}]}");
}

TEST(VValueBagJSON, ReadsWhatItWritesAndTypesNumbers) {
  VValueBag b;
  ASSERT_EQ(b.FromJSONString(VString(
                u" { \"lang\" : \"fr\", \"shared\": false, \"big\": 3000000000, \"small\": -12,"
                u" \"real\": 1.5e3, \"esc\": \"\\u00e9\\/\\t\", \"skip\": null,"
                u" \"one\": {\"x\": 1}, \"list\": [{\"y\": 2}, {}], \"empty\": [] } ")),
            VE_OK);
  EXPECT_NE(dynamic_cast<const VBoolean*>(b.GetAttribute("shared")), nullptr);
  EXPECT_NE(dynamic_cast<const VLong8*>(b.GetAttribute("big")), nullptr);
  EXPECT_NE(dynamic_cast<const VLong*>(b.GetAttribute("small")), nullptr);
  ASSERT_NE(dynamic_cast<const VReal*>(b.GetAttribute("real")), nullptr);
  EXPECT_EQ(b.GetAttribute("real")->GetReal(), 1500.0);
  VString esc;
  EXPECT_TRUE(b.GetString("esc", esc));
  EXPECT_EQ(esc.ToUTF8(), "\xC3\xA9/\t");
  EXPECT_FALSE(b.AttributeExists("skip"));
  EXPECT_EQ(b.GetElementsCount("one"), 1);
  EXPECT_EQ(b.GetElementsCount("list"), 2);
  EXPECT_EQ(b.GetElements("empty"), nullptr);

  VString json;
  b.GetJSONString(json);
  VValueBag again;
  ASSERT_EQ(again.FromJSONString(json), VE_OK);
  VString json2;
  again.GetJSONString(json2);
  EXPECT_EQ(json.ToUTF8(), json2.ToUTF8());
}

TEST(VValueBagJSON, RefusesWhatIsNotAnObjectAndKeepsTheBag) {
  const char* bad[] = {
      "", "[]", "{", "{\"a\":}", "{\"a\":1,}", "{\"a\" 1}", "{\"a\":01}", "{\"a\":1.}", "{\"a\":tru}",
      "{\"a\":\"\x01\"}", "{\"a\":\"\\x\"}", "{\"a\":[1,2]}", "{\"a\":1} x", "{\"a\":1e999}", "{a:1}",
  };
  for (const char* text : bad) {
    VValueBag b;
    b.SetLong("keep", 1);
    EXPECT_EQ(b.FromJSONString(VString(text)), VE_MOSA_INVALID_PARAMETER) << text;
    EXPECT_TRUE(b.AttributeExists("keep")) << text;
  }
  std::string deep;
  for (int i = 0; i < 1000; ++i) deep += "{\"a\":";
  deep += "1";
  for (int i = 0; i < 1000; ++i) deep += "}";
  VValueBag b;
  EXPECT_EQ(b.FromJSONString(VString(deep.c_str())), VE_MOSA_INVALID_PARAMETER);
}

}  // namespace
