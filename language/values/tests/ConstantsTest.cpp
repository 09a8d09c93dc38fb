// Constants from constant groups and resources, and their values, names and items.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "language/values/ValueStorage.h"
#include "language/values/constants/Constants.h"
#include "language/values/eval/Evaluator.h"
#include "language/values/tests/ValuesTestSupport.h"
#include "platform/mosa/core/VValueBag.h"

using mosa::VString;

namespace {

class ConstantsTest : public values_test::ValuesTest {
 protected:
  void TearDown() override {
    VZkConstantsManager::Dispose();
    for (auto* b : fBags) b->Release();
    values_test::ValuesTest::TearDown();
  }
  // A group of trans-units: each is (target, attribute, value); attribute empty for none.
  mosa::VValueBag* Group(const char* id, const std::vector<std::vector<const char*>>& units) {
    auto* group = new mosa::VValueBag();
    if (id != nullptr) group->SetString("kz:groupID", VString(id));
    for (const auto& u : units) {
      auto* unit = new mosa::VValueBag();
      auto* target = new mosa::VValueBag();
      target->SetCData(VString(u[0]));
      unit->AddElement("target", target);
      target->Release();
      if (u[1][0] != 0) unit->SetString(u[1], VString(u[2]));
      group->AddElement("trans-unit", unit);
      unit->Release();
    }
    fBags.push_back(group);
    return group;
  }
  static std::string Utf8(const VString& s) { return s.ToUTF8(); }
  std::vector<mosa::VValueBag*> fBags;
};

TEST_F(ConstantsTest, ValueTextsOfGroupsAndResources) {
  mosa::VValueBag* g = Group("12", {{"Numbers", "", ""},
                                    {"Half", "kz:value", "3,5:R"},
                                    {"", "", ""},
                                    {"Bad", "kz:value", "a:b:X"},
                                    {"Colon", "kz:value", "a:bc"},
                                    {"Twelve", "kz:value", "12"}});
  std::vector<uint8_t> data = {0, 2, 4, 'x', ':', '1', '2', 2, 'n', 'o'};
  VZkConstantList* list = VZkConstantList::Create({g}, nullptr, {{20, VString("Res"), data}});
  ASSERT_NE(list, nullptr);
  VZkConstantsManager* m = VZkConstantsManager::Get();
  m->AddList(list);
  list->Release();

  ValueCell out;
  TokenItem item;
  ASSERT_TRUE(m->MakeConstantItem(VString("Half"), item));
  EXPECT_TRUE(item.IsNumbered());
  EXPECT_EQ(item.NumberedFirst(), 12);
  EXPECT_EQ(item.NumberedSecond(), 1);
  m->GetConstantValue(item, out);
  ASSERT_EQ(out.Kind(), kValueReal);
  EXPECT_EQ(out.real.value, 3.5);

  // The empty target still used an index.
  ASSERT_TRUE(m->MakeConstantItem(VString("Colon"), item));
  EXPECT_EQ(item.NumberedSecond(), 4);
  m->GetConstantValue(item, out);
  VString text;
  ASSERT_TRUE(m->GetConstantName(item, text));
  EXPECT_EQ(Utf8(text), "Colon");
  ASSERT_TRUE(m->GetConstantValueByName(VString("Colon")) != nullptr);
  EXPECT_EQ(Utf8(*static_cast<const VString*>(m->GetConstantValueByName(VString("Colon")))), "a:bc");
  ClearValueCell(out);

  EXPECT_FALSE(m->MakeConstantItem(VString("Bad"), item));

  ASSERT_TRUE(m->MakeConstantItem(VString("x"), item));
  m->GetConstantValue(item, out);
  ASSERT_EQ(out.Kind(), kValueLong);
  EXPECT_EQ(out.longint.value, 12);

  ASSERT_TRUE(m->MakeConstantItem(VString("Twelve"), item));
  m->GetConstantValue(item, out);
  EXPECT_NE(out.Kind(), kValueUndefined);
  ClearValueCell(out);

  // The group took its name from the first target without a value.
  EXPECT_NE(m->FindGroupByName(VString("Numbers")), nullptr);
}

TEST_F(ConstantsTest, UnknownConstantsAndNamedGroups) {
  VZkConstantsManager* m = VZkConstantsManager::Get();
  VString name;
  EXPECT_FALSE(m->GetConstantNameByNumber(12, 3, name));
  EXPECT_EQ(Utf8(name), "\u2018k12;3\u2018");
  TokenItem item = TokenItem::Make(kTokenConstant);
  item.SetNumbered(12, 3);
  ValueCell out;
  m->GetConstantValue(item, out);
  EXPECT_EQ(out.Kind(), kValueUndefined);

  // In a named group only the first of two equal names stays.
  mosa::VValueBag* g = Group(nullptr, {{"Named", "", ""}, {"Same", "kz:value", "1:L"}, {"Same", "kz:value", "2:L"}});
  VZkConstantList* list = VZkConstantList::Create({g}, nullptr, {});
  ASSERT_NE(list, nullptr);
  m->AddList(list);
  list->Release();
  ASSERT_TRUE(m->MakeConstantItem(VString("Same"), item));
  EXPECT_FALSE(item.IsNumbered());
  m->GetConstantValue(item, out);
  ASSERT_EQ(out.Kind(), kValueLong);
  EXPECT_EQ(out.longint.value, 1);
  EXPECT_EQ(m->FindGroupByNumber(kFirstNamedConstantGroup)->size(), 1u);
  VString tokenText;
  item.SetNumbered(12, 3);
  m->GetConstantTokenText(item, tokenText);
  EXPECT_EQ(Utf8(tokenText), "%%K12;3:\u2018k12;3\u2018%%");
}

TEST_F(ConstantsTest, EvaluatorReadsConstants) {
  mosa::VValueBag* g = Group("7", {{"G", "", ""}, {"Seven", "kz:value", "7:L"}});
  VZkConstantList* list = VZkConstantList::Create({g}, nullptr, {});
  VZkConstantsManager::Get()->AddList(list);
  list->Release();
  InstallConstantsServices();
  TokenizedCode code = NewTokenizedCode();
  TokenItem item;
  ASSERT_TRUE(VZkConstantsManager::Get()->MakeConstantItem(VString("Seven"), item));
  ASSERT_EQ(AppendTokenItem(code, item), noErr);
  calculLink link(nullptr, code);
  LanguageErrorNumber = 0;
  ValueCell out;
  EvaluateExpression(out, link, false);
  ASSERT_EQ(out.Kind(), kValueLong);
  EXPECT_EQ(out.longint.value, 7);
  DisposeHandle(code);
  SetEvaluatorConstantHandler(nullptr);
}

}  // namespace
