// Name-and-type acceptance of file filters and the dialog filter that widens it.
#include "core/base/files/VFileDialogFilter.h"
#include "core/base/files/VFileFilter.h"
#include "core/base/files/VFileTypeRegistry.h"
#include "core/base/files/VPath.h"
#include "core/base/tests/FileTestSupport.h"
#include "core/base/values/VArrayNumeric.h"
#include "core/base/values/VArrayString.h"

#include <set>

#include "platform/mac/files/FileManager.h"

using namespace oldmosa;

namespace {

// 'TEXT' and 'txt ' are Mac 'TEXT' ('txt ' with extension code 'txt '); 'pdf ' is Mac 'PDF '.
class ExtensionRegistry : public VFileTypeRegistry {
 public:
  bool IsRegistered(uint32_t code) override {
    return code == 'TEXT' || code == 'txt ' || code == 'pdf ' || added.count(code) != 0;
  }
  uint32_t RegisterMacType(uint32_t) override {
    uint32_t code = 'new0' + uint32_t(added.size());
    added.insert(code);
    return code;
  }
  void RemoveCode(uint32_t code) override { added.erase(code); }
  std::set<uint32_t> added;
  uint32_t GetMacType(uint32_t code) override {
    if (code == 'TEXT' || code == 'txt ') return 'TEXT';
    return code == 'pdf ' ? 'PDF ' : 0;
  }
  bool IsStationery(uint32_t) override { return false; }
  uint32_t GetCodeOfMacType(uint32_t macType, bool, const VString*) override {
    return macType == 'TEXT' ? 'TEXT' : macType == 'PDF ' ? 'pdf ' : 0;
  }
  uint32_t GetExtensionCode(uint32_t code) override {
    return code == 'txt ' ? 'txt ' : code == 'pdf ' ? 'pdf ' : 0;
  }
  uint32_t GetExtensionCodeOfName(const VString& name) override {
    std::u16string units = PathUnits(name);
    size_t dot = units.rfind(u'.');
    if (dot == std::u16string::npos || units.size() - dot > 5 || dot + 1 == units.size()) return 0;
    uint32_t code = 0;
    for (size_t i = 0; i < 4; ++i) {
      char16_t c = dot + 1 + i < units.size() ? units[dot + 1 + i] : u' ';
      code = (code << 8) | uint32_t(c & 0xFF);
    }
    return code;
  }
};

class VFileDialogFilterTest : public FileClassTest {
 protected:
  void SetUp() override {
    FileClassTest::SetUp();
    SetFileTypeRegistry(&registry_);
  }
  void TearDown() override {
    SetFileTypeRegistry(nullptr);
    FileClassTest::TearDown();
  }
  ExtensionRegistry registry_;
};

TEST_F(VFileDialogFilterTest, AcceptNameAndTypeTable) {
  VFileFilter none("all", 0, 0);
  VFileFilter any("any", kAnyFileType, 0);
  VFileFilter txt("txt", 'txt ', 0);
  txt.SetExtension('txt ', Text("txt"));
  VFileFilter plain("plain", 'TEXT', 0);
  VFileFilter pdf("pdf", 'pdf ', 0);

  VFileDialogFilter narrow;
  VFileDialogFilter wide;
  wide.fAllTypes = 1;
  VFileDialogFilter listed;
  listed.fTypeList = {'pdf '};

  struct Case {
    const char* what;
    const VFileFilter* filter;
    const char* extension;
    uint32_t macType;
    const VFileDialogFilter* dialog;
    bool accepted;
  };
  const Case cases[] = {
      {"no types accepts", &none, ".xyz", 'BINA', nullptr, true},
      {"any type accepts", &any, "", 'BINA', &narrow, true},
      {"known extension", &txt, ".txt", 'BINA', &narrow, true},
      {"extension without dot", &txt, "txt", 0, nullptr, true},
      {"other extension refused despite type", &txt, ".doc", 'TEXT', &narrow, false},
      {"no extension, Mac type matches", &txt, "", 'TEXT', &narrow, true},
      {"no extension, Mac type differs", &txt, "", 'PDF ', &narrow, false},
      {"all types: TEXT only for TEXT itself", &txt, "", 'TEXT', &wide, false},
      {"all types: TEXT for 'TEXT'", &plain, "", 'TEXT', &wide, true},
      {"all types: non-TEXT Mac type", &pdf, "", 'PDF ', &wide, true},
      {"all types: Mac type differs", &pdf, "", 'TEXT', &wide, false},
      {"no Mac type: type without extension code", &plain, "", 0, &narrow, true},
      {"no Mac type: type with extension code", &pdf, "", 0, &wide, false},
      {"all types: other extension refused", &pdf, ".pdf", 'PDF ', &wide, false},
      {"type list: Mac type matches", &pdf, "", 'PDF ', &listed, true},
      {"type list: unlisted type by Mac type", &txt, "", 'TEXT', &listed, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.filter->AcceptNameAndType(Text(c.extension), c.macType, c.dialog), c.accepted)
        << c.what;
}

TEST_F(VFileDialogFilterTest, OwnsFiltersAndPicksTheChosenOne) {
  VFileDialogFilter dialog;
  int16_t left = 0, top = 0;
  dialog.GetLocation(left, top);
  EXPECT_EQ(left, -1);
  EXPECT_EQ(top, -1);
  EXPECT_EQ(dialog.fNoTypeMenuForOne, 1);
  EXPECT_EQ(dialog.GetChosenFilter(), nullptr);

  auto* first = new VFileFilter("first", 'txt ', 0);
  auto* second = new VFileFilter("second", 'pdf ', 0);
  dialog.AddFilter(first);
  dialog.AddFilter(second);
  EXPECT_EQ(dialog.GetChosenFilter(), first);
  dialog.fChosenIndex = 2;
  EXPECT_EQ(dialog.GetChosenFilter(), second);
  dialog.fChosenIndex = 3;  // the "Packages" entry
  EXPECT_EQ(dialog.GetChosenFilter(), nullptr);

  VText title;
  EXPECT_FALSE(dialog.GetButtonTitle(1, title));
  dialog.SetButtonTitle(2, Text("Other"));
  EXPECT_FALSE(dialog.GetButtonTitle(1, title));
  ASSERT_TRUE(dialog.GetButtonTitle(2, title));
  EXPECT_EQ(PathUnits(title), u"Other");
  EXPECT_FALSE(dialog.GetButtonTitle(3, title));
}

TEST_F(VFileDialogFilterTest, GetFilterRegistersUnknownMacTypesWhileItLives) {
  VArrayLong types;
  VArrayString names;
  const int32_t values[] = {'TEXT', 'ZZZZ', int32_t(kAnyFileType)};
  for (int32_t v : values) types.AppendLong(v, false);
  for (const char* n : {"Text", "Odd", "All"}) names.AppendString(Text(n), false);
  {
    VGetFileDialogFilter dialog(types, names, 0);
    ASSERT_EQ(dialog.CountFilters(), 3);
    EXPECT_EQ(dialog.GetFilter(1)->GetDefaultType(), uint32_t('TEXT'));
    ASSERT_EQ(registry_.added.size(), 1u);
    uint32_t fresh = *registry_.added.begin();
    EXPECT_EQ(dialog.GetFilter(2)->GetDefaultType(), fresh);
    EXPECT_EQ(dialog.GetFilter(3)->GetDefaultType(), kAnyFileType);
    EXPECT_EQ(dialog.GetChosenFilter(), dialog.GetFilter(1));
    VText name;
    dialog.GetFilter(2)->GetName(name);
    EXPECT_EQ(PathUnits(name), u"Odd");
  }
  EXPECT_TRUE(registry_.added.empty());
}

TEST_F(VFileDialogFilterTest, AcceptItemByIdentifierOrExtension) {
  WriteFile(Path("note.txt"), "hi");
  FSRef ref{};
  ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(Path("note.txt").c_str()), &ref, nullptr), noErr);

  VFileFilter text("text", 0, 0);
  text.AddIdentifier(Text("public.text"));
  VFileFilter image("image", 0, 0);
  image.AddIdentifier(Text("public.image"));
  VFileFilter byExtension("txt", 'txt ', 0);
  byExtension.SetExtension('txt ', Text("txt"));
  VFileFilter pdf("pdf", 'pdf ', 0);
  VFileFilter none("all", 0, 0);

  EXPECT_TRUE(text.AcceptItem(ref, nullptr));
  EXPECT_FALSE(image.AcceptItem(ref, nullptr));
  EXPECT_TRUE(byExtension.AcceptItem(ref, nullptr));
  EXPECT_FALSE(pdf.AcceptItem(ref, nullptr));
  EXPECT_TRUE(none.AcceptItem(ref, nullptr));
}

}  // namespace
