// Navigation Services stand-in: descriptors, strings, the scripted user and the reply.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/nav/Navigation.h"
#include "platform/wm/WindowServer.h"

namespace {

class NavigationTest : public ::testing::Test {
protected:
  void SetUp() override {
    wm::WindowServer::shared().reset();
    nav::Reset();
    live = CFLiveObjectCount();
  }
  void TearDown() override {
    nav::Reset();
    EXPECT_EQ(nav::LiveDialogCount(), 0);
    EXPECT_EQ(CFLiveObjectCount(), live);
  }
  CFIndex live = 0;
};

TEST_F(NavigationTest, DescriptorListsCheckTypesAndIndexes) {
  AEDescList list;
  ASSERT_EQ(AECreateList(nullptr, 0, false, &list), noErr);
  FSRef a{}, b{};
  a.hidden[0] = 1;
  b.hidden[0] = 2;
  EXPECT_EQ(AEPutPtr(&list, 0, typeFSRef, &a, sizeof a), noErr);
  EXPECT_EQ(AEPutPtr(&list, 0, typeFSRef, &b, sizeof b), noErr);
  EXPECT_EQ(AEPutPtr(&list, 5, typeFSRef, &b, sizeof b), errAEIllegalIndex);
  SInt32 count = 0;
  EXPECT_EQ(AECountItems(&list, &count), noErr);
  EXPECT_EQ(count, 2);
  FSRef out{};
  Size actual = 0;
  DescType type = 0;
  EXPECT_EQ(AEGetNthPtr(&list, 2, typeFSRef, nullptr, &type, &out, sizeof out, &actual), noErr);
  EXPECT_EQ(out.hidden[0], 2);
  EXPECT_EQ(actual, Size(sizeof out));
  EXPECT_EQ(AEGetNthPtr(&list, 1, typeFSS, nullptr, nullptr, &out, sizeof out, &actual), errAECoercionFail);
  EXPECT_EQ(AEGetNthPtr(&list, 3, typeWildCard, nullptr, nullptr, &out, sizeof out, &actual), errAEIllegalIndex);
  // A short buffer gets only what fits; the size says how much there was.
  uint8_t small[4] = {};
  EXPECT_EQ(AEGetNthPtr(&list, 1, typeWildCard, nullptr, nullptr, small, sizeof small, &actual), noErr);
  EXPECT_EQ(small[0], 1);
  EXPECT_EQ(actual, Size(sizeof(FSRef)));
  AEDisposeDesc(&list);
  EXPECT_EQ(list.descriptorType, typeNull);
  EXPECT_EQ(AECountItems(&list, &count), errAEWrongDataType);
  EXPECT_EQ(AECreateDesc(typeFSRef, nullptr, 4, &list), paramErr);
}

TEST_F(NavigationTest, NoResponderCancelsAndTheReplyIsRefused) {
  NavDialogCreationOptions options;
  ASSERT_EQ(NavGetDefaultDialogCreationOptions(&options), noErr);
  EXPECT_EQ(options.optionFlags, UInt32(kNavDefaultNavDlogOptions));
  EXPECT_EQ(options.location.h, -1);
  options.windowTitle = CFStringCreateWithCharacters(kCFAllocatorDefault, u"Open", 4);
  NavDialogRef dialog = nullptr;
  ASSERT_EQ(NavCreateGetFileDialog(&options, nullptr, nullptr, nullptr, nullptr, nullptr, &dialog), noErr);
  CFRelease(options.windowTitle);  // the dialog keeps its own reference
  EXPECT_EQ(NavDialogRun(dialog), noErr);
  EXPECT_EQ(NavDialogGetUserAction(dialog), kNavUserActionCancel);
  NavReplyRecord reply;
  EXPECT_EQ(NavDialogGetReply(dialog, &reply), userCanceledErr);
  EXPECT_FALSE(reply.validRecord);
  EXPECT_EQ(NavDisposeReply(&reply), noErr);
  EXPECT_EQ(NavCustomControl(dialog, 99, nullptr), kNavInvalidCustomControlMessageErr);
  EXPECT_EQ(NavCustomControl(dialog, kNavCtlAddControl, nullptr), paramErr);
  EXPECT_EQ(NavDialogRun(dialog), paramErr);  // runs once
  NavDialogDispose(dialog);
  EXPECT_EQ(NavCompleteSave(&reply, kNavTranslateInPlace), paramErr);
}

TEST_F(NavigationTest, ATypeListWithABadCountIsRefused) {
  Handle h = NewHandleClear(12);
  NavTypeList head{kNavGenericSignature, 0, 5, {0}};
  std::memcpy(*h, &head, 12);
  NavDialogRef dialog = nullptr;
  EXPECT_EQ(NavCreateGetFileDialog(nullptr, h, nullptr, nullptr, nullptr, nullptr, &dialog), paramErr);
  EXPECT_EQ(dialog, nullptr);
  head.osTypeCount = 1;
  head.osType[0] = MacFourCC("TEXT");
  std::memcpy(*h, &head, 12);
  std::vector<OSType> seen;
  nav::SetResponder([&](nav::ScriptedDialog& d) -> std::optional<nav::Answer> {
    seen = d.typeList();
    return std::nullopt;
  });
  ASSERT_EQ(NavCreateGetFileDialog(nullptr, h, nullptr, nullptr, nullptr, nullptr, &dialog), noErr);
  DisposeHandle(h);  // copied
  NavDialogRun(dialog);
  EXPECT_EQ(seen, std::vector<OSType>{MacFourCC("TEXT")});
  NavDialogDispose(dialog);
}

TEST_F(NavigationTest, ASaveReplyHoldsTheFolderAndTheName) {
  char pattern[] = "/tmp/navtest-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  FSRef folder{};
  ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(pattern), &folder, nullptr), noErr);
  nav::SetResponder([&](nav::ScriptedDialog&) {
    nav::Answer a;
    a.action = nav::Answer::kSave;
    a.folder = folder;
    a.name = u"n\u00e9w";
    a.extensionHidden = true;
    return std::optional<nav::Answer>(a);
  });
  NavDialogRef dialog = nullptr;
  ASSERT_EQ(NavCreatePutFileDialog(nullptr, MacFourCC("TEXT"), MacFourCC("ttxt"), nullptr, nullptr, &dialog), noErr);
  NavDialogRun(dialog);
  EXPECT_EQ(NavDialogGetUserAction(dialog), kNavUserActionSaveAs);
  NavReplyRecord reply;
  ASSERT_EQ(NavDialogGetReply(dialog, &reply), noErr);
  EXPECT_TRUE(reply.validRecord);
  EXPECT_FALSE(reply.replacing);
  EXPECT_TRUE(reply.saveFileExtensionHidden);
  FSRef got{};
  EXPECT_EQ(AEGetNthPtr(&reply.selection, 1, typeFSRef, nullptr, nullptr, &got, sizeof got, nullptr), noErr);
  EXPECT_EQ(FSCompareFSRefs(&got, &folder), noErr);
  ASSERT_EQ(CFStringGetLength(reply.saveFileName), 3);
  UniChar units[3];
  CFStringGetCharacters(reply.saveFileName, {0, 3}, units);
  EXPECT_EQ(std::u16string(units, 3), u"n\u00e9w");
  EXPECT_EQ(NavCompleteSave(&reply, kNavTranslateCopy), noErr);
  EXPECT_EQ(nav::CompleteSaveCount(), 1);
  NavDisposeReply(&reply);
  NavDisposeReply(&reply);  // twice is harmless
  NavDialogDispose(dialog);
  rmdir(pattern);
}

}  // namespace
