// The design resource file: the host requests it sends (only the fields each names reach
// the host non-zero), the delegate operations it calls with the first file number, what the
// caller gets back, what it frees, and the empty answers without container or delegate.
#include "core/views/VDesignResFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/base/strings/VUniString.h"
#include "core/base/values/VArrayNumeric.h"
#include "core/base/values/VArrayString.h"
#include "core/views/VEngine.h"
#include "core/views/tests/RecordingEngineDelegate.h"
#include "core/views/tests/RecordingHost.h"
#include "platform/mac/memory/MacMemory.h"

namespace oldmosa {
namespace {

using Fields = std::set<std::string>;
using test::RecordingEngineDelegate;
using test::HostRequest;
using test::RecordingHost;

constexpr uint32_t kText = MacFourCC("TEXT");

class VDesignResFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gEngine = new VEngine(nullptr, &delegate_);
    delegate_.calls.clear();
  }
  void TearDown() override {
    delete gEngine;
    gEngine = nullptr;
    for (Handle h : hostHandles_) DisposeHandle(h);
  }
  static Handle NewBytes(const std::string& bytes) {
    Handle h = NewHandle(Size(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    return h;
  }
  static std::string Text(const VString& s) { return RecordingEngineDelegate::Text(s); }

  RecordingEngineDelegate delegate_;
  RecordingHost host_{{310, 314, 315, 316, 322, 326, 348, 384, 392, 439}};
  std::vector<Handle> hostHandles_;  // handles the host kept
};

TEST_F(VDesignResFileTest, AddResourceSendsACopyAndAnswersTheHostsId) {
  VDesignResFile file(4, 9);
  host_.answer = [this](uint16_t, PluginCallBlock& block) {
    hostHandles_.push_back(reinterpret_cast<Handle>(block.handle));
    if (block.flagA != 0) block.param2 = 1234;  // the host chose a free id
  };
  const std::string data("abcdef");
  VStr<255> name("Settings");
  EXPECT_EQ(file.AddResource(kText, -1, &name, data.data(), 6), 1234);
  ASSERT_EQ(host_.Selectors(), std::vector<uint16_t>{310});
  const HostRequest& request = host_.requests[0];
  EXPECT_EQ(request.fields, (Fields{"tableNumber", "param1", "param2", "flagA", "name", "handle"}));
  EXPECT_EQ(request.block.tableNumber, 4);
  EXPECT_EQ(PluginWord32(request.block.param1), int32_t(kText));
  EXPECT_EQ(request.block.param2, -1);
  EXPECT_EQ(request.block.flagA, 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(request.block.name), 9), "\x08Settings");
  Handle copy = reinterpret_cast<Handle>(request.block.handle);
  ASSERT_EQ(GetHandleSize(copy), 6);
  EXPECT_EQ(std::string(*copy, 6), data);

  // A given id: byte 8 stays 0 and the id comes back; a long name is cut at 80 characters.
  host_.requests.clear();
  VStr<255> longName(std::string(100, 'n').c_str());
  EXPECT_EQ(file.AddResource(kText, 200, &longName, data.data(), 3), 200);
  EXPECT_EQ(host_.requests[0].fields, (Fields{"tableNumber", "param1", "param2", "name", "handle"}));
  EXPECT_EQ(host_.requests[0].block.name[0], 80);
}

TEST_F(VDesignResFileTest, AddResourceFreesItsCopyWhenTheHostRefuses) {
  VDesignResFile file(4, 0);
  host_.answer = [](uint16_t, PluginCallBlock& block) { block.error = -108; };
  const int64_t before = MacMemoryLiveHandles();
  const std::string data(40, 'x');
  EXPECT_EQ(file.AddResource(kText, -1, nullptr, data.data(), 40), -1);
  EXPECT_EQ(host_.requests.size(), 1u);
  EXPECT_EQ(host_.requests[0].fields.count("name"), 0u);
  EXPECT_EQ(MacMemoryLiveHandles(), before);
}

TEST_F(VDesignResFileTest, ResourceTypesAreReadFromTheHostsHandleWhichIsDisposedOf) {
  VDesignResFile file(4, 0);
  const int64_t before = MacMemoryLiveHandles();
  host_.answer = [](uint16_t, PluginCallBlock& block) {
    const int32_t types[3] = {int32_t(MacFourCC("TEXT")), int32_t(MacFourCC("PICT")), int32_t(MacFourCC("STR#"))};
    Handle h = NewHandle(12);
    std::memcpy(*h, types, 12);
    block.handle = reinterpret_cast<intptr_t>(h);
  };
  std::unique_ptr<VArrayLong> types(file.GetTypes());
  ASSERT_NE(types, nullptr);
  EXPECT_EQ(host_.requests[0].fields, Fields{"tableNumber"});
  ASSERT_EQ(types->GetCount(), 3);
  EXPECT_EQ(uint32_t(types->GetLong(1)), MacFourCC("TEXT"));
  EXPECT_EQ(uint32_t(types->GetLong(2)), MacFourCC("PICT"));
  EXPECT_EQ(uint32_t(types->GetLong(3)), MacFourCC("STR#"));
  types.reset();
  EXPECT_EQ(MacMemoryLiveHandles(), before);

  // An error or no handle: no list.
  host_.answer = [](uint16_t, PluginCallBlock& block) { block.error = -1; };
  EXPECT_EQ(file.GetTypes(), nullptr);
  host_.answer = nullptr;
  EXPECT_EQ(file.GetTypes(), nullptr);
}

TEST_F(VDesignResFileTest, HasResourceReleasesTheHandleItFound) {
  VDesignResFile file(4, 0);
  Handle found = NewBytes("data");
  hostHandles_.push_back(found);
  delegate_.resource = found;
  EXPECT_TRUE(file.HasResource(kText, 128));
  EXPECT_EQ(delegate_.calls, std::vector<std::string>{"GetResource 4 'TEXT' 128"});
  ASSERT_EQ(host_.Selectors(), std::vector<uint16_t>{314});
  EXPECT_EQ(host_.requests[0].fields, (Fields{"tableNumber", "handle"}));
  EXPECT_EQ(host_.requests[0].block.handle, reinterpret_cast<intptr_t>(found));

  // Not found (no handle, or an error): false, nothing released.
  host_.requests.clear();
  delegate_.resource = nullptr;
  EXPECT_FALSE(file.HasResource(kText, 129));
  delegate_.resource = found;
  delegate_.errors["GetResource"] = -5;
  EXPECT_FALSE(file.HasResource(kText, 130));
  EXPECT_TRUE(host_.requests.empty());
}

TEST_F(VDesignResFileTest, LockAndUnlockNameTheirContainersAndTheirByte) {
  VDesignResFile file(4, 0);
  Handle h = NewBytes("xy");
  hostHandles_.push_back(h);
  EXPECT_EQ(file.LockResource(h), static_cast<void*>(*h));
  file.UnlockResource(h);
  ASSERT_EQ(host_.Selectors(), (std::vector<uint16_t>{322, 322}));
  EXPECT_EQ(host_.requests[0].fields, (Fields{"flagA", "handle"}));  // field 0 = 0: the host's default
  EXPECT_EQ(host_.requests[0].block.flagA, 1);
  EXPECT_EQ(host_.requests[1].fields, (Fields{"tableNumber", "handle"}));  // byte 8 = 0
  EXPECT_EQ(host_.requests[1].block.tableNumber, 4);
  EXPECT_EQ(host_.requests[1].block.handle, reinterpret_cast<intptr_t>(h));
}

TEST_F(VDesignResFileTest, UseAndRestoreSaveWhatTheHostAnswered) {
  VDesignResFile file(4, 0);
  file.RestoreFile();  // nothing saved: nothing sent
  EXPECT_TRUE(host_.requests.empty());
  int16_t current = 42;
  host_.answer = [&current](uint16_t, PluginCallBlock& block) {
    // The host makes the file current and answers the one that was.
    const int16_t previous = current;
    current = block.tableNumber;
    block.tableNumber = previous;
  };
  file.UseFile();
  EXPECT_EQ(current, 4);
  file.RestoreFile();
  EXPECT_EQ(current, 42);
  ASSERT_EQ(host_.Selectors(), (std::vector<uint16_t>{384, 384}));
  EXPECT_EQ(host_.requests[0].block.tableNumber, 4);
  EXPECT_EQ(host_.requests[1].block.tableNumber, 42);
  EXPECT_EQ(host_.requests[1].fields, Fields{"tableNumber"});
  file.RestoreFile();  // the one saved number was used up
  EXPECT_EQ(host_.requests.size(), 2u);
}

TEST_F(VDesignResFileTest, SelectorRequestsAndTheirAnswers) {
  VDesignResFile file(4, 0);
  Handle h = NewBytes("z");
  hostHandles_.push_back(h);
  struct Answer {
    int16_t error;
    intptr_t p2;
  } answer{0, 77};
  host_.answer = [&answer](uint16_t, PluginCallBlock& block) {
    block.error = answer.error;
    block.param2 = answer.p2;
  };
  EXPECT_EQ(file.GetUniqueID(kText), 77);
  EXPECT_EQ(host_.requests.back().fields, (Fields{"tableNumber", "param1"}));
  EXPECT_EQ(file.DetachResource(h), h);
  EXPECT_EQ(host_.requests.back().fields, (Fields{"tableNumber", "handle"}));
  answer = {-192, 78};
  EXPECT_EQ(file.GetUniqueID(kText), 0);
  EXPECT_EQ(file.DetachResource(h), nullptr);
  // The error of these is not read.
  EXPECT_EQ(file.Update(), 0);
  file.WriteResource(h);
  EXPECT_EQ(host_.requests.back().fields, (Fields{"tableNumber", "handle"}));
  file.ReleaseResource(h);
  EXPECT_EQ(host_.requests.back().fields, (Fields{"tableNumber", "handle"}));
  EXPECT_EQ(host_.Selectors(), (std::vector<uint16_t>{392, 315, 392, 315, 348, 316, 314}));
  // No handle is tracked: releasing by id asks nobody.
  file.ReleaseResourceByID(kText, 128);
  EXPECT_EQ(host_.requests.size(), 7u);
  EXPECT_TRUE(delegate_.calls.empty());
}

TEST_F(VDesignResFileTest, DelegateOperationsGetTheFirstFileNumber) {
  VDesignResFile file(4, 0);
  Handle h = NewBytes("q");
  hostHandles_.push_back(h);
  delegate_.resource = h;
  delegate_.foundId = 300;
  delegate_.count = 6;
  delegate_.size = 1000;
  delegate_.infoType = kText;
  delegate_.infoId = 301;
  delegate_.infoName = "Info";
  delegate_.ids = {5, 2};
  delegate_.names = {{5, "five"}, {2, "two"}};
  bool flag = false;
  VStr<255> name("Named");
  EXPECT_EQ(file.GetResourceByNameOrID(kText, name, &flag), h);
  EXPECT_TRUE(flag);
  EXPECT_EQ(file.GetResourceByPName(kText, reinterpret_cast<const uint8_t*>("\x02pn"), nullptr), h);
  EXPECT_EQ(file.GetIDByCName(kText, "cn"), 300);
  EXPECT_EQ(file.GetIDByIndex(kText, 2), 301);
  EXPECT_EQ(file.CountResources(kText), 6);
  EXPECT_EQ(file.GetResourceSizeOnDisk(kText, 9), 1000);
  std::unique_ptr<VArrayWord> ids(file.GetResourceIDs(kText));
  ASSERT_NE(ids, nullptr);
  ASSERT_EQ(ids->GetCount(), 2);
  EXPECT_EQ(ids->GetWord(1), 5);
  EXPECT_EQ(ids->GetWord(2), 2);
  std::unique_ptr<VArrayString> names(file.GetResourceNames(kText));
  ASSERT_NE(names, nullptr);
  ASSERT_EQ(names->GetCount(), 2);
  VText text;
  names->GetString(text, nullptr, 1);
  EXPECT_EQ(Text(text), "five");
  names->GetString(text, nullptr, 2);
  EXPECT_EQ(Text(text), "two");
  VText resourceName;
  file.GetNameOfResource(resourceName, h);
  EXPECT_EQ(Text(resourceName), "Info");
  EXPECT_TRUE(file.RemoveResourceByName(kText, name));
  EXPECT_TRUE(file.RemoveResourceHandle(h));
  file.SetResourceName(kText, 9, name);
  EXPECT_EQ(delegate_.calls, (std::vector<std::string>{
                                 "GetNamedResource 4 'TEXT' Named", "GetNamedResource 4 'TEXT' pn",
                                 "FindResourceId 4 'TEXT' cn", "GetIndResource 4 'TEXT' 2",
                                 "GetResourceInfo resource id", "CountResources 4 'TEXT'",
                                 "GetResourceSize 4 'TEXT' 9", "GetResourceIds 4 'TEXT'", "GetResourceIds 4 'TEXT'",
                                 "GetResourceName 4 'TEXT' 5", "GetResourceName 4 'TEXT' 2",
                                 "GetResourceInfo resource name", "FindResourceId 4 'TEXT' Named",
                                 "RemoveResource 4 'TEXT' 300", "GetResourceInfo resource type id",
                                 "RemoveResource 4 'TEXT' 301", "SetResourceName 4 'TEXT' 9 Named"}));
  EXPECT_TRUE(host_.requests.empty());
}

TEST_F(VDesignResFileTest, DelegateErrorsGiveEmptyAnswers) {
  VDesignResFile file(4, 0);
  Handle h = NewBytes("q");
  hostHandles_.push_back(h);
  delegate_.resource = h;
  delegate_.count = 6;
  delegate_.infoName = "Info";
  for (const char* op : {"GetResource", "GetNamedResource", "GetIndResource", "FindResourceId", "CountResources",
                         "GetResourceInfo", "RemoveResource"})
    delegate_.errors[op] = -5;
  VStr<255> name("N");
  EXPECT_EQ(file.GetResource(kText, 1, nullptr), nullptr);
  EXPECT_EQ(file.GetResourceByNameOrID(kText, name, nullptr), nullptr);
  EXPECT_EQ(file.GetIndResource(kText, 1, nullptr), nullptr);
  EXPECT_EQ(file.GetIDByName(kText, name), 0);
  EXPECT_EQ(file.CountResources(kText), 0);
  EXPECT_EQ(file.GetIDOfResource(h), 0);
  VText text;
  text.FromCString("old", kCharSet_Mac);
  file.GetNameOfResource(text, h);
  EXPECT_EQ(Text(text), "");
  EXPECT_FALSE(file.RemoveResource(kText, 1));
  EXPECT_FALSE(file.RemoveResourceHandle(h));
  delegate_.errors["FindResourceId"] = 0;  // found, but the removal fails
  EXPECT_FALSE(file.RemoveResourceByName(kText, name));
}

TEST_F(VDesignResFileTest, RemovingEveryResourceOfATypeAnswersWhatTheDelegateAnswered) {
  VDesignResFile file(4, 0);
  struct Case {
    int16_t error;
    bool expected;
  } cases[] = {{0, true}, {-4, false}, {-5, false}, {1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    delegate_.calls.clear();
    delegate_.errors["RemoveResourcesOfType"] = c.error;
    EXPECT_EQ(file.RemoveAllResources(kText), c.expected);
    EXPECT_EQ(delegate_.calls, std::vector<std::string>{"RemoveResourcesOfType 4 'TEXT'"});
  }
}

TEST_F(VDesignResFileTest, WithoutContainerNothingIsAskedAndEveryAnswerIsEmpty) {
  for (int16_t second : {int16_t(0), int16_t(5), int16_t(-1)}) {
    EXPECT_FALSE(VDesignResFile(-1, second).IsOpen()) << second;
  }
  EXPECT_TRUE(VDesignResFile(3, 0).IsOpen());
  EXPECT_FALSE(VDesignResFile(3, -1).IsOpen());

  VDesignResFile file(-1, 5);
  Handle h = NewBytes("four");
  hostHandles_.push_back(h);
  delegate_.resource = h;
  delegate_.count = 3;
  bool flag = false;
  VStr<255> name("N");
  const std::string data("d");
  EXPECT_EQ(file.Update(), 401);
  EXPECT_EQ(file.AddResource(kText, -1, nullptr, data.data(), 1), -1);
  EXPECT_EQ(file.GetTypes(), nullptr);
  EXPECT_EQ(file.GetUniqueID(kText), 0);
  EXPECT_EQ(file.LockResource(h), nullptr);
  file.UnlockResource(h);
  EXPECT_EQ(file.DetachResource(h), nullptr);
  file.WriteResource(h);
  file.ReleaseResource(h);
  file.UseFile();
  file.RestoreFile();
  EXPECT_EQ(file.GetResource(kText, 1, &flag), nullptr);
  EXPECT_EQ(file.GetIndResource(kText, 1, nullptr), nullptr);
  EXPECT_EQ(file.GetResourceByCName(kText, "N", nullptr), nullptr);
  EXPECT_EQ(file.GetIDByPName(kText, reinterpret_cast<const uint8_t*>("\x01N")), 0);
  EXPECT_EQ(file.GetIDByIndex(kText, 1), 0);
  EXPECT_EQ(file.GetIDOfResource(h), 0);
  EXPECT_EQ(file.CountResources(kText), 0);
  EXPECT_EQ(file.GetResourceSizeOnDisk(kText, 1), 0);
  EXPECT_EQ(file.GetResourceIDs(kText), nullptr);
  EXPECT_EQ(file.GetResourceNames(kText), nullptr);
  EXPECT_FALSE(file.HasResource(kText, 1));
  EXPECT_FALSE(file.RemoveResource(kText, 1));
  EXPECT_FALSE(file.RemoveResourceByName(kText, name));
  EXPECT_FALSE(file.RemoveResourceHandle(h));
  EXPECT_FALSE(file.RemoveAllResources(kText));
  file.SetResourceName(kText, 1, name);
  VText text;
  text.FromCString("old", kCharSet_Mac);
  file.GetNameOfResource(text, h);
  EXPECT_EQ(Text(text), "");
  EXPECT_TRUE(host_.requests.empty());
  EXPECT_TRUE(delegate_.calls.empty());
  // The handle operations still act on the handle itself.
  EXPECT_EQ(file.GetResourceSize(h), 4);
  EXPECT_TRUE(file.SetResourceSize(h, 10));
  EXPECT_EQ(GetHandleSize(h), 10);
}

TEST_F(VDesignResFileTest, WithoutDelegateOnlyTheHostRequestsWork) {
  delete gEngine;
  gEngine = new VEngine(nullptr, nullptr);  // no delegate (the host answers -347 as left: 0 and 0)
  host_.requests.clear();
  VDesignResFile file(4, 0);
  Handle h = NewBytes("q");
  hostHandles_.push_back(h);
  VText text;
  text.FromCString("kept", kCharSet_Mac);
  file.GetNameOfResource(text, h);
  EXPECT_EQ(Text(text), "kept");  // unchanged without delegate
  EXPECT_EQ(file.GetResource(kText, 1, nullptr), nullptr);
  EXPECT_EQ(file.CountResources(kText), 0);
  EXPECT_FALSE(file.RemoveAllResources(kText));
  EXPECT_EQ(file.GetResourceIDs(kText), nullptr);
  EXPECT_TRUE(host_.requests.empty());
  EXPECT_EQ(file.Update(), 0);
  EXPECT_EQ(file.LockResource(h), static_cast<void*>(*h));
  EXPECT_EQ(host_.Selectors(), (std::vector<uint16_t>{348, 322}));
}

TEST_F(VDesignResFileTest, SetResourceSizeKeepsTheHandlesLockState) {
  VDesignResFile file(4, 0);
  Handle h = NewBytes("ab");
  hostHandles_.push_back(h);
  HLock(h);
  EXPECT_TRUE(file.SetResourceSize(h, 4096));
  EXPECT_EQ(GetHandleSize(h), 4096);
  EXPECT_EQ(HGetState(h) & 0x80, 0x80);
  HUnlock(h);
  EXPECT_TRUE(file.SetResourceSize(h, 1));
  EXPECT_EQ(HGetState(h) & 0x80, 0);
  EXPECT_EQ(**h, 'a');
  EXPECT_FALSE(file.SetResourceSize(nullptr, 1));
}

}  // namespace
}  // namespace oldmosa
