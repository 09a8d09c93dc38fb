// The bridge's answers to the command parameter readers: project forms by name and their access
// group, resource chain files and the base folder of relative document paths.
#include <gtest/gtest.h>

#include "core/base/system/ToolboxHost.h"
#include "database/CommandParameterServices.h"
#include "database/DatabaseServices.h"
#include "database/VFormList.h"
#include "database/tests/DatabaseTestSupport.h"
#include "platform/mosa/core/VFile.h"
#include "resources/localisation/VResourceChain.h"

namespace dbtest {
namespace {

class CommandParameterServicesTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    MakeStructureFile(Path("p.ZkB"), nullptr);
    db_ = std::make_unique<TestDatabase>(Path("p.ZkB"));
  }
  void TearDown() override {
    db_.reset();
    TempFolderTest::TearDown();
  }
  std::unique_ptr<TestDatabase> db_;
};

TEST_F(CommandParameterServicesTest, ProjectFormsByNameAndTheirAccessGroup) {
  VFormList* list = VFormList::Create(db_.get(), nullptr);
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->AppendForm(3, FormEntry("Entry", 3).data()));
  ASSERT_TRUE(list->AppendForm(4, FormEntry("Secret", 4, 0, 5).data()));
  db_->SetFormList(list);
  oldmosa::VZkFormDesignationServices forms;
  EXPECT_EQ(forms.GetFormIDByName(db_.get(), nullptr, mosa::VString("Entry")), 3);
  EXPECT_EQ(forms.GetFormIDByName(db_.get(), nullptr, mosa::VString("Secret")), 4);
  EXPECT_EQ(forms.GetFormIDByName(db_.get(), nullptr, mosa::VString("None")), 0);
  EXPECT_EQ(forms.GetFormIDByName(nullptr, nullptr, mosa::VString("Entry")), 0);
  // No user is known here: a group keeps the form closed, no group leaves it open.
  EXPECT_TRUE(forms.IsFormAccessible(db_.get(), nullptr, 3));
  EXPECT_FALSE(forms.IsFormAccessible(db_.get(), nullptr, 4));
}

TEST_F(CommandParameterServicesTest, ResourceChainFilesAndTheStructureFolder) {
  EXPECT_FALSE(oldmosa::IsResourceChainFile(db_.get(), 12)) << "no chain";
  VResourceChain* chain = new VResourceChain();
  chain->AddResFile(12, false);
  db_->SetResourceChain(chain);
  chain->Release();
  EXPECT_TRUE(oldmosa::IsResourceChainFile(db_.get(), 12));
  EXPECT_FALSE(oldmosa::IsResourceChainFile(db_.get(), 13));
  EXPECT_FALSE(oldmosa::IsResourceChainFile(nullptr, 12));

  oldmosa::VZkDocumentServices documents;
  mosa::VFolder* folder = documents.RetainBaseFolder(db_.get());
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(folder->GetPath().GetPosixPath(), Path(""));
  folder->Release();
  EXPECT_EQ(documents.RetainBaseFolder(nullptr), nullptr);
}

}  // namespace
}  // namespace dbtest
