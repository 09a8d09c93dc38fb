// Loading a stored form end to end: the form list finds it, the database builds its definition,
// the context makes the live objects, and code run by the form sees the form's table.
#include <gtest/gtest.h>

#include "core/text/intl/VIntlMgr.h"
#include "database/VDBBaseContext.h"
#include "database/VFormList.h"
#include "database/tests/DatabaseTestSupport.h"
#include "forms/runtime/FormDefinition.h"
#include "forms/runtime/VFormContext.h"
#include "forms/runtime/VFormObject.h"
#include "forms/runtime/VFormObjectIterator.h"
#include "language/runtime/InterpretedContext.h"
#include "language/runtime/LanguageContexts.h"
#include "language/values/ExecutionBlock.h"

namespace {

using dbtest::Ref;
using dbtest::TestDatabase;

int gBuilds = 0;

// The stored form's bytes after the tag name the form this builder makes.
void* BuildTestForm(const uint8_t* stored, int32_t length, bool) {
  ++gBuilds;
  if (length < 5 || stored[4] != 'E') return nullptr;
  FormDefinitionMaker maker(1);
  maker.Add(0, kFormKindText, u"Title", 0, 0, 20, 200);
  maker.Add(1, kFormKindField, u"Field", 30, 10, 50, 200).table = 1;
  maker.Add(1, kFormKindVariable, u"vCount", 60, 10, 80, 100).variableName = mosa::VString(u"vCount");
  FormObjectDefinition& button = maker.Add(1, kFormKindVariable, u"bOK", 90, 10, 110, 80);
  button.subtype = 2;
  return maker.Take();
}

class FormLoadingTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    dbtest::MakeStructureFile(Path("f.ZkB"), nullptr, [](dbmg::CDBZkBase* base) {
      dbmg::VError err = mosa::VE_OK;
      Ref<dbmg::CDBZkTable> t(base->CreateTable(u"People", &err));
      ASSERT_TRUE(t);
      Ref<dbmg::CDBZkField>(t->AddField(u"Name", mosa::VK_STRING, 0, 0, &err));
    });
    db_ = std::make_unique<TestDatabase>(Path("f.ZkB"));
    ASSERT_TRUE(db_->BuildTableProxies());
    Ref<dbmg::CDBZkManager> mgr(dbmg::CDBZkManager::New());
    user_ = Ref<dbmg::CDBZkUser>(mgr->NewUser(nullptr));
    base_ = Ref<VDBBaseContext_dbzk>(new VDBBaseContext_dbzk(db_.get(), user_.Get()));
    root_ = CreateInterpretedRoot(db_.get(), nullptr);
    mosa::VIntlMgr settings(1033);
    language_ = NewLanguageContext(root_, base_.Get(), nullptr, &settings);
    ASSERT_NE(language_, nullptr);
    SetFormDefinitionBuilder(&BuildTestForm);
  }
  void TearDown() override {
    SetFormDefinitionBuilder(nullptr);
    if (language_ != nullptr) language_->Release();
    if (root_ != nullptr) root_->Release();
    base_ = Ref<VDBBaseContext_dbzk>();
    db_.reset();
    TempFolderTest::TearDown();
  }
  // A table form list holding one form stored under id 7 with the given bytes.
  VFormList* StoreForm(const char* name, const std::vector<uint8_t>& stored, int32_t accessGroup = 0) {
    EXPECT_EQ(db_->GetContainer()->AddResourceData(stored.data(), int32_t(stored.size()), kFormType, 7, nullptr,
                                                   nullptr, 0),
              0);
    VFormList* list = VFormList::Create(db_.get(), db_->GetTableProxy(1));
    std::vector<uint8_t> entry(kFormListEntrySize, 0);
    entry[0] = uint8_t(std::strlen(name));
    std::memcpy(entry.data() + 1, name, entry[0]);
    int32_t method = 3;
    std::memcpy(entry.data() + kFormEntryMethod, &method, 4);
    std::memcpy(entry.data() + kFormEntryAccessGroup, &accessGroup, 4);
    EXPECT_TRUE(list->AppendForm(7, entry.data()));
    return list;
  }

  std::unique_ptr<TestDatabase> db_;
  Ref<dbmg::CDBZkUser> user_;
  Ref<VDBBaseContext_dbzk> base_;
  VDBLanguageRoot* root_ = nullptr;
  VDBLanguageContext* language_ = nullptr;
};

TEST_F(FormLoadingTest, AStoredFormLoadsWithALiveObjectForEveryDefinition) {
  std::unique_ptr<VFormList> list(StoreForm("Entry", {'F', 'O', 'R', 'M', 'E'}));
  mosa::VRefPtr<VFormInfo> info(list->FindFormByName(mosa::VString(u"entry")));
  ASSERT_TRUE(info);
  ASSERT_TRUE(info->IsAccessible());
  mosa::VString full;
  info->GetFullName(full);
  EXPECT_EQ(full.ToUTF8(), "[People].Entry");
  VFormContext context(db_.get(), language_, db_->GetTableProxy(1), false);
  ASSERT_TRUE(context.LoadForm(info.Get(), nullptr, false, true, false));
  EXPECT_EQ(context.GetFormID(), 7);
  EXPECT_EQ(context.GetCurrentPage(), 1);
  ASSERT_NE(context.GetFormMethod(), nullptr);
  EXPECT_EQ(context.GetFormMethod()->GetMethodID(), 3);
  int count = 0;
  for (VFormObjectIterator it(&context, nullptr); !it.AtEnd() && count < 10; it.Next(), ++count) {
    ASSERT_NE(it.Current(), nullptr);
    EXPECT_EQ(it.Current()->GetDefinition(), it.GetDefinition());
    EXPECT_EQ(it.Current()->GetContext(), &context);
  }
  EXPECT_EQ(count, 4);
  ASSERT_NE(FindObjectByName(&context, mosa::VString(u"bOK")), nullptr);
  // A second load keeps what is loaded.
  EXPECT_TRUE(context.LoadForm(nullptr, nullptr, false, true, false));
  // Code run by the form sees its table.
  EXPECT_EQ(context.GetTableNumber(), 1);
  calcblock block(&context);
  EXPECT_EQ(block.GetOwnerTable(), 1);
  EXPECT_EQ(block.GetContext(), language_);
}

TEST_F(FormLoadingTest, FormsThatCannotBeBuiltOrUsedDoNotLoad) {
  std::unique_ptr<VFormList> list(StoreForm("Broken", {'F', 'O', 'R', 'M', 'X'}));
  mosa::VRefPtr<VFormInfo> info(list->FindFormByName(mosa::VString(u"Broken")));
  ASSERT_TRUE(info);
  VFormContext context(db_.get(), language_, db_->GetTableProxy(1), false);
  EXPECT_FALSE(context.LoadForm(info.Get(), nullptr, false, true, false));
  EXPECT_FALSE(context.HasDefinition());
  // A form of an access group that nobody here belongs to is not loaded.
  std::unique_ptr<VFormList> guarded(StoreForm("Guarded", {'F', 'O', 'R', 'M', 'E'}, 5));
  mosa::VRefPtr<VFormInfo> guardedInfo(guarded->FindFormByName(mosa::VString(u"Guarded")));
  ASSERT_TRUE(guardedInfo);
  VFormContext refused(db_.get(), language_, db_->GetTableProxy(1), false);
  EXPECT_FALSE(refused.LoadForm(guardedInfo.Get(), nullptr, false, true, false));
  EXPECT_EQ(refused.GetFormInfo(), nullptr);
  // Stored data that is no form never reaches the builder.
  gBuilds = 0;
  const uint8_t junk[] = {'J', 'U', 'N', 'K', 'E'};
  ASSERT_EQ(db_->GetContainer()->AddResourceData(junk, 5, kFormType, 8, nullptr, nullptr, 0), 0);
  void* record = nullptr;
  EXPECT_EQ(db_->LoadFormDefinition(nullptr, 8, 0, &record), -5);
  EXPECT_EQ(record, nullptr);
  EXPECT_EQ(gBuilds, 0);
}

}  // namespace
