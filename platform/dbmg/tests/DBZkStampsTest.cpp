// Definition stamps of the catalogue, idle notices and the automatic-relation states of a context.
#include <gtest/gtest.h>

#include "platform/dbmg/tests/DBZkTestSupport.h"

namespace dbmg::test {
namespace {

TEST(DBZkStamps, CatalogueChangesRaiseTheStampsOfWhatChanged) {
  TempFolder dir;
  ASSERT_TRUE(dir.Ok());
  Ref<CDBZkManager> mgr(CDBZkManager::New());
  VError err = VE_OK;
  Ref<CDBZkBase> base(mgr->CreateBase(dir.File("s.ZkB"), 0, nullptr, &err));
  ASSERT_TRUE(base) << err;
  uint32_t s0 = base->GetStructureStamp();
  Ref<CDBZkTable> a(base->CreateTable(u"A", &err));
  Ref<CDBZkTable> b(base->CreateTable(u"B", &err));
  ASSERT_TRUE(a && b);
  uint32_t s1 = base->GetStructureStamp();
  EXPECT_GT(s1, s0);
  int32_t bStamp = b->GetDefinitionStamp();

  Ref<CDBZkField> f1(a->AddField(u"One", mosa::VK_LONG, 0, 0, &err));
  Ref<CDBZkField> f2(a->AddField(u"Two", mosa::VK_STRING, 20, 0, &err));
  ASSERT_TRUE(f1 && f2);
  int32_t aStamp = a->GetDefinitionStamp();
  int32_t f1Stamp = f1->GetDefinitionStamp();
  EXPECT_GT(f2->GetDefinitionStamp(), f1Stamp);
  EXPECT_EQ(aStamp, f2->GetDefinitionStamp());

  // A rename touches the field and its table, nothing else.
  ASSERT_EQ(f1->SetName(u"First"), VE_OK);
  EXPECT_GT(f1->GetDefinitionStamp(), f1Stamp);
  EXPECT_GT(a->GetDefinitionStamp(), aStamp);
  EXPECT_EQ(b->GetDefinitionStamp(), bStamp);
  EXPECT_GT(base->GetStructureStamp(), s1);

  // A refused change leaves every stamp.
  uint32_t before = base->GetStructureStamp();
  int32_t f2Stamp = f2->GetDefinitionStamp();
  EXPECT_NE(f2->SetName(u"First"), VE_OK);
  EXPECT_EQ(base->GetStructureStamp(), before);
  EXPECT_EQ(f2->GetDefinitionStamp(), f2Stamp);
  base->CloseBase(true);
}

TEST(DBZkStamps, IdleNoticesAndAutomaticRelationsOfAContext) {
  TempFolder dir;
  ASSERT_TRUE(dir.Ok());
  Ref<CDBZkManager> mgr(CDBZkManager::New());
  VError err = VE_OK;
  Ref<CDBZkBase> base(mgr->CreateBase(dir.File("s.ZkB"), 0, nullptr, &err));
  Ref<CDBZkBase> other(mgr->CreateBase(dir.File("t.ZkB"), 0, nullptr, &err));
  ASSERT_TRUE(base && other);
  Ref<CDBZkUser> user(mgr->NewUser(nullptr));
  Ref<CDBZkBaseContext> ctx(mgr->NewBaseContext(base.Get(), user.Get()));
  ASSERT_TRUE(ctx);
  EXPECT_EQ(base->CheckRemoteStructure(), 0);
  base->NotifyContextIdle(ctx.Get());
  other->NotifyContextIdle(ctx.Get());  // not one of its contexts
  base->NotifyContextIdle(nullptr);
  EXPECT_EQ(base->CountIdleNotifications(), 1);
  EXPECT_EQ(other->CountIdleNotifications(), 0);

  EXPECT_FALSE(ctx->GetAutomaticRelations(1));
  ctx->SetAutomaticRelations(1, true);
  EXPECT_TRUE(ctx->GetAutomaticRelations(1));
  EXPECT_FALSE(ctx->GetAutomaticRelations(0));
  ctx = Ref<CDBZkBaseContext>();
  base->CloseBase(true);
  other->CloseBase(true);
}

}  // namespace
}  // namespace dbmg::test
