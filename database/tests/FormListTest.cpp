// Form lists: positions, removal and defaults, groups, recovery of shared ids, detached lists,
// byte swapping and iteration.
#include <gtest/gtest.h>

#include <cstring>

#include "database/VFormList.h"
#include "database/tests/DatabaseTestSupport.h"

namespace dbtest {
namespace {

int32_t HeaderWord(VFormList* list, int32_t index) {
  int32_t v;
  std::memcpy(&v, *list->GetHandle() + 4 * index, 4);
  return v;
}

std::string NameOf(VFormInfo* info) {
  mosa::VString s;
  info->GetName(s);
  return s.ToUTF8();
}

class FormListTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    MakeStructureFile(Path("forms.ZkB"), nullptr);
    db_ = std::make_unique<TestDatabase>(Path("forms.ZkB"));
    list_ = VFormList::Create(db_.get(), nullptr);
    ASSERT_NE(list_, nullptr);
  }
  void TearDown() override {
    delete list_;
    db_.reset();
    TempFolderTest::TearDown();
  }
  void Add(const char* name, int32_t id, int32_t design = 0, int32_t access = 0) {
    ASSERT_TRUE(list_->AppendForm(id, FormEntry(name, id, design, access).data()));
  }
  std::unique_ptr<TestDatabase> db_;
  VFormList* list_ = nullptr;
};

TEST_F(FormListTest, PositionsCountFromOneAndDefaultsOutsideTheListAnswerZero) {
  Add("Input", 11);
  Add("Output", 12);
  EXPECT_EQ(list_->GetFormIDAt(1), 11);
  EXPECT_EQ(list_->GetFormIDAt(2), 12);
  EXPECT_EQ(list_->GetFormIDAt(0), 0);
  EXPECT_EQ(list_->GetFormIDAt(3), 0);
  EXPECT_EQ(list_->GetFormAt(0), nullptr);
  EXPECT_EQ(list_->GetFormAt(3), nullptr);
  // A fresh list reads 0 for both defaults (none).
  EXPECT_EQ(list_->GetDefaultInputForm(), 0);
  ASSERT_TRUE(list_->SetDefaultForms(12, 11));
  EXPECT_EQ(list_->GetDefaultOutputForm(), 12);
  EXPECT_EQ(list_->GetDefaultInputForm(), 11);
  ASSERT_TRUE(list_->SetDefaultForms(99, 0));  // unknown output form: -1, input left alone
  EXPECT_EQ(HeaderWord(list_, 2), -1);
  EXPECT_EQ(list_->GetDefaultOutputForm(), 0);
  EXPECT_EQ(list_->GetDefaultInputForm(), 11);
}

TEST_F(FormListTest, RemovingFormsKeepsTheDefaultsOnTheSameForms) {
  Add("A", 1);
  Add("B", 2);
  Add("C", 3);
  ASSERT_TRUE(list_->SetDefaultForms(2, 3));
  ASSERT_TRUE(list_->RemoveForm(1));  // positions shift
  EXPECT_EQ(HeaderWord(list_, 0), 2);
  EXPECT_EQ(list_->GetDefaultOutputForm(), 2);
  EXPECT_EQ(list_->GetDefaultInputForm(), 3);
  ASSERT_TRUE(list_->RemoveForm(2));  // the default output form itself
  EXPECT_EQ(HeaderWord(list_, 2), -1);
  EXPECT_EQ(HeaderWord(list_, 1), 1);
  EXPECT_FALSE(list_->RemoveForm(42));
  EXPECT_EQ(GetHandleSize(list_->GetHandle()), kFormListHeaderSize + 2 * kFormListEntrySize);
}

TEST_F(FormListTest, GroupsAreNormalisedInDescriptionsOnly) {
  struct Case {
    int32_t stored, read;
  };
  const Case cases[] = {{5, 15005}, {-5, -15005}, {15001, 15001}, {0, 0}, {15000, 30000}, {-15001, -15001}};
  int32_t id = 1;
  for (const Case& c : cases) Add("F", id++, c.stored, c.stored);
  for (int32_t i = 0; i < int32_t(std::size(cases)); ++i) {
    mosa::VRefPtr<VFormInfo> info(list_->GetFormAt(i + 1));
    EXPECT_EQ(info->GetDesignGroup(), cases[i].read) << cases[i].stored;
    EXPECT_EQ(info->GetAccessGroup(), cases[i].read) << cases[i].stored;
  }
  int32_t raw;
  std::memcpy(&raw, *list_->GetHandle() + kFormListHeaderSize + kFormEntryDesignGroup, 4);
  EXPECT_EQ(raw, 5);
}

TEST_F(FormListTest, UpdatesKeepTheStoredNameAndMethodAndRenewDescriptions) {
  Add("Kept", 7);
  VFormInfo* info = list_->GetFormAt(1);
  ASSERT_TRUE(list_->SetFormMethod(info, 55));
  EXPECT_EQ(info->GetMethodID(), 55);
  std::vector<uint8_t> other = FormEntry("Other", 7);
  other[kFormEntryListFlag] = 9;
  ASSERT_TRUE(list_->UpdateForm(7, other.data()));
  EXPECT_EQ(other[0], 4);
  EXPECT_EQ(std::memcmp(other.data() + 1, "Kept", 4), 0);
  mosa::VRefPtr<VFormInfo> fresh(list_->GetFormAt(1));
  EXPECT_EQ(fresh->GetMethodID(), 55);
  EXPECT_EQ(fresh->GetListFlag(), 9);
  ASSERT_TRUE(list_->RenameForm(info, mosa::VString(u"(Hidden)")));
  EXPECT_EQ(NameOf(info), "(Hidden)");
  EXPECT_FALSE(list_->UpdateExclusionFlags());
  mosa::VRefPtr<VFormInfo> excluded(list_->GetFormAt(1));
  EXPECT_FALSE(excluded->IsSelectable());
  ASSERT_TRUE(list_->SetFormGroup(info, -3, true));
  EXPECT_EQ(info->GetDesignGroup(), -15003);
  info->Release();
}

TEST_F(FormListTest, ADetachedListRefusesEveryChange) {
  Handle h = NewHandleClear(kFormListHeaderSize + kFormListEntrySize);
  int32_t one = 1, id = 4;
  std::memcpy(*h, &one, 4);
  std::memcpy(*h + kFormListHeaderSize + kFormEntryID, &id, 4);
  VFormList detached(h);
  std::vector<uint8_t> e = FormEntry("X", 5);
  VFormInfo* info = detached.GetFormAt(1);
  ASSERT_NE(info, nullptr);
  int32_t newID = 0;
  VFormList other(NewHandleClear(kFormListHeaderSize + kFormListEntrySize));
  EXPECT_FALSE(detached.AppendForm(5, e.data()));
  EXPECT_FALSE(detached.RemoveForm(4));
  EXPECT_FALSE(detached.UpdateForm(4, e.data()));
  EXPECT_FALSE(detached.RenameFormByID(4, mosa::VString(u"Y")));
  EXPECT_FALSE(detached.RenameForm(info, mosa::VString(u"Y")));
  EXPECT_FALSE(detached.ChangeFormID(info, 9));
  EXPECT_FALSE(detached.SetFormMethod(info, 9));
  EXPECT_FALSE(detached.SetFormGroup(info, 9, false));
  EXPECT_FALSE(detached.SetDefaultForms(4, 4));
  EXPECT_FALSE(detached.MergeFrom(&other));
  EXPECT_FALSE(detached.Relocate(&newID));
  EXPECT_FALSE(detached.RecoverSharedFormIDs(false));
  EXPECT_EQ(detached.Count(), 1);
  EXPECT_EQ(detached.GetFormIDAt(1), 4);
  info->Release();
}

TEST_F(FormListTest, MergingEmptiesTheOtherListAndRelocatingKeepsTheEntries) {
  Add("A", 1);
  VFormList* other = VFormList::Create(db_.get(), nullptr);
  ASSERT_NE(other, nullptr);
  ASSERT_TRUE(other->AppendForm(2, FormEntry("B", 2).data()));
  ASSERT_TRUE(other->AppendForm(3, FormEntry("C", 3).data()));
  ASSERT_TRUE(list_->MergeFrom(other));
  EXPECT_EQ(list_->Count(), 3);
  EXPECT_EQ(list_->GetFormIDAt(3), 3);
  EXPECT_EQ(other->Count(), 0);
  EXPECT_EQ(other->GetResourceID(), 0);
  EXPECT_FALSE(other->AppendForm(4, FormEntry("D", 4).data()));  // detached now
  delete other;  // owns its emptied handle
  int32_t oldID = list_->GetResourceID();
  int32_t newID = 0;
  ASSERT_TRUE(list_->Relocate(&newID));
  EXPECT_NE(newID, oldID);
  EXPECT_EQ(list_->GetResourceID(), newID);
  std::unique_ptr<VFormList> reopened(VFormList::Open(db_.get(), nullptr, newID));
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->Count(), 3);
  VFormInfo* info = list_->GetFormAt(2);
  ASSERT_TRUE(list_->ChangeFormID(info, 20));
  EXPECT_EQ(info->GetFormID(), 20);
  EXPECT_EQ(list_->GetFormIndex(20), 2);
  info->Release();
}

TEST_F(FormListTest, ARefusedLockChangesNothing) {
  Add("A", 1);
  SetFormListLocker([](VFormList*, bool acquire) { return !acquire; });
  EXPECT_FALSE(list_->RemoveForm(1));
  EXPECT_FALSE(list_->AppendForm(2, FormEntry("B", 2).data()));
  SetFormListLocker(nullptr);
  EXPECT_EQ(list_->Count(), 1);
}

int16_t gCatalogueTable = -1;  // -1: no form object 1 registered
std::vector<int32_t> gRegistered;

TEST_F(FormListTest, SharedFormIDOneIsKeptOnceAndTheOthersGetNewEmptyForms) {
  const uint8_t form[] = {'F', 'O', 'R', 'M', 0, 0, 0, 0};
  ASSERT_EQ(db_->GetContainer()->AddResourceData(form, 8, kFormType, 1, nullptr, nullptr, 0), 0);
  Add("First", 1);
  Add("Second", 1);
  Add("Other", 3);
  FormRecoveryHooks hooks;
  hooks.hasCatalogue = [](oldmosa::VZkDatabase*) { return true; };
  hooks.findForm = [](oldmosa::VZkDatabase*, int32_t, int16_t* table) {
    if (gCatalogueTable < 0) return false;
    *table = gCatalogueTable;
    return true;
  };
  hooks.registerForm = [](VFormList*, int32_t id) { gRegistered.push_back(id); };
  SetFormRecoveryHooks(hooks);
  gRegistered.clear();
  EXPECT_TRUE(list_->RecoverSharedFormIDs(false));
  SetFormRecoveryHooks(FormRecoveryHooks());
  EXPECT_EQ(list_->GetFormIDAt(1), 1);
  int32_t newID = list_->GetFormIDAt(2);
  EXPECT_NE(newID, 1);
  mosa::VRefPtr<VFormInfo> second(list_->GetFormAt(2));
  EXPECT_EQ(NameOf(second.Get()), "Second_Recover_" + std::to_string(newID));
  EXPECT_EQ(second->GetMethodID(), 0);
  EXPECT_EQ(list_->GetFormIDAt(3), 3);
  EXPECT_EQ(gRegistered, (std::vector<int32_t>{1, newID}));
  int16_t err = 0;
  Handle stored = db_->GetPseudoResManager()->GetResource(kFormType, newID, &err);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(std::memcmp(*stored, "FORM", 4), 0);
  db_->GetPseudoResManager()->ReleaseResource(stored);
}

TEST_F(FormListTest, WithoutCatalogueSharedIDsStayAndStayUnclaimed) {
  const uint8_t form[] = {'F', 'O', 'R', 'M'};
  ASSERT_EQ(db_->GetContainer()->AddResourceData(form, 4, kFormType, 1, nullptr, nullptr, 0), 0);
  Add("First", 1);
  Add("Second", 1);
  EXPECT_FALSE(list_->RecoverSharedFormIDs(false));
  EXPECT_EQ(list_->GetFormIDAt(2), 1);
}

TEST_F(FormListTest, ASwappedListSwappedBackReadsEqual) {
  std::vector<uint8_t> e = FormEntry("Swap", 0x01020304);
  for (int i = 32; i < kFormListEntrySize; ++i) e[size_t(i)] = uint8_t(i * 7);
  e[0] = 4;
  Add("Plain", 8);
  ASSERT_TRUE(list_->AppendForm(0x01020304, e.data()));
  int32_t size = int32_t(GetHandleSize(list_->GetHandle()));
  std::vector<uint8_t> before(*list_->GetHandle(), *list_->GetHandle() + size);
  std::vector<uint8_t> data = before;
  SwapFormListBytes(data.data(), size, false);
  EXPECT_EQ(data[3], 2);  // count now big-endian
  int32_t id;
  std::memcpy(&id, data.data() + kFormListHeaderSize + kFormListEntrySize + kFormEntryID, 4);
  EXPECT_EQ(id, 0x04030201);
  EXPECT_EQ(std::memcmp(data.data() + 12 + 88, before.data() + 12 + 88, 4), 0);  // kind and flags left
  SwapFormListBytes(data.data(), size, true);
  EXPECT_EQ(data, before);
  // A count beyond the data is bounded by the length.
  std::vector<uint8_t> lying(kFormListHeaderSize + kFormListEntrySize, 0);
  lying[3] = 0x7F;
  SwapFormListBytes(lying.data(), int32_t(lying.size()), true);
  SUCCEED();
}

TEST_F(FormListTest, OlderListsConvertToTheCurrentEntries) {
  std::vector<uint8_t> old(6 + kFormListOlderEntrySize, 0);
  int16_t words[3] = {1, 1, -1};
  std::memcpy(old.data(), words, 6);
  uint8_t* o = old.data() + 6;
  o[0] = 3;
  std::memcpy(o + 1, "Old", 3);
  int16_t id = 12, method = -4, marker = 2004, kind = 5, opts = 0x0300, excl = 0x0100;
  std::memcpy(o + 32, &id, 2);
  std::memcpy(o + 40, &method, 2);
  std::memcpy(o + 192, &marker, 2);
  std::memcpy(o + 196, &kind, 2);
  std::memcpy(o + 208, &opts, 2);
  std::memcpy(o + 206, &excl, 2);
  Handle h = HandleOf(old);
  ASSERT_EQ(ConvertOlderFormList(h, 15, 14), 0);
  ASSERT_EQ(GetHandleSize(h), kFormListHeaderSize + kFormListEntrySize);
  VFormList converted(h);
  EXPECT_EQ(converted.Count(), 1);
  EXPECT_EQ(converted.GetDefaultOutputForm(), 0);
  EXPECT_EQ(converted.GetDefaultInputForm(), 12);
  mosa::VRefPtr<VFormInfo> info(converted.GetFormAt(1));
  EXPECT_EQ(NameOf(info.Get()), "Old");
  EXPECT_EQ(info->GetMethodID(), -4);
  EXPECT_EQ(info->GetKind(), 5);
  EXPECT_EQ(info->GetListFlag(), 0);  // 0x0300's low byte
  EXPECT_EQ(info->GetEntry()[212], 0xFF);
  EXPECT_EQ(info->GetEntry()[213], 0xFF);
  EXPECT_EQ(info->GetEntry()[214], 0);
  EXPECT_FALSE(info->IsSelectable());
}

TEST_F(FormListTest, IteratorsWalkEveryEntryAndCountThemselves) {
  Add("A", 1);
  Add("B", 2);
  std::vector<int32_t> seen;
  {
    VFormListIterator it(list_);
    EXPECT_EQ(list_->GetIteratorCount(), 1);
    for (int guard = 0; it.Current() != nullptr && guard < 10; ++guard, it.Next()) {
      seen.push_back(it.Current()->GetFormID());
    }
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(list_->GetIteratorCount(), 0);
}

}  // namespace
}  // namespace dbtest
