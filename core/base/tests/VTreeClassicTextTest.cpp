// Tree item texts set from and copied into the library's own strings and values.
#include <gtest/gtest.h>

#include <string>

#include "core/base/strings/ClassicTextBridge.h"
#include "core/base/strings/VByteString.h"
#include "core/base/strings/VUniString.h"
#include "core/base/tests/StringTestSupport.h"
#include "core/base/tests/TreeTestHost.h"
#include "core/base/tree/VTree.h"
#include "core/base/values/VScalarValues.h"

namespace oldmosa {
namespace {

class VTreeClassicText : public test::StringTest {};

TEST_F(VTreeClassicText, ItemTextFromAndToLibraryValues) {
  VTree* tree = new VTree(nullptr);
  tree->AddNewItem(0)->Release();
  VTreeItem* item = tree->GetItem(1);
  RecordingLink link;
  link.SetTree(tree);
  link.changes.clear();

  // Mac bytes are converted: 0x8E is e acute in the Mac set.
  VMacStr<255> mac;
  mac.FromCString("caf\x8E", 0);
  item->SetTextFromClassicText(mac);
  EXPECT_EQ(std::u16string(item->GetText().View()), u"caf\u00E9");
  VText uni;
  uni.FromUniCString(u"\u2603 snow");
  item->SetTextFromClassicText(uni);
  EXPECT_EQ(std::u16string(item->GetText().View()), u"\u2603 snow");
  EXPECT_EQ(link.Codes(), (std::vector<int32_t>{5, 5}));

  VStr<255> s;
  item->SetTextToClassicValue(s);
  EXPECT_EQ(test::Units(s), u"\u2603 snow");
  item->SetText(mosa::VString("42"));
  VLong n(7);
  item->SetTextToClassicValue(n);
  EXPECT_EQ(n.GetLong(-1), 42);
  item->SetText(mosa::VString(""));
  item->SetTextToClassicValue(n);  // an empty text clears the value
  EXPECT_EQ(n.GetLong(-1), 0);
  EXPECT_FALSE(n.IsNull(-1));
  s.FromCString("stale", 0);
  item->SetTextToClassicValue(s);
  EXPECT_EQ(s.GetLength(), 0);

  link.SetTree(nullptr);
  tree->Release();
}

}  // namespace
}  // namespace oldmosa
