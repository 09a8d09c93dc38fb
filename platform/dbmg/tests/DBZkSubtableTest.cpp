// Subtable values: records linked to one parent, kept apart from other parents' records.
#include "platform/dbmg/core/DBZkSubtable.h"
#include "platform/dbmg/tests/DBZkTestSupport.h"

namespace dbmg::test {
namespace {

TEST(Subtables, RecordsOfOneParent) {
  TempFolder dir;
  Ref<CDBZkManager> mgr(CDBZkManager::New());
  VError err = VE_OK;
  Ref<CDBZkBase> base(mgr->CreateBase(dir.File("s.ZkB"), 0, nullptr, &err));
  ASSERT_TRUE(base) << err;
  Ref<CDBZkTable> people(base->CreateTable(u"People", &err));
  Ref<CDBZkField> name(people->AddField(u"name", VK_STRING, 0, 0, &err));
  Ref<CDBZkField> kids(people->AddField(u"kids", VK_SUBTABLE, 0, 0, &err));
  ASSERT_TRUE(kids) << err;
  Ref<CDBZkTable> sub(base->CreateTable(u"People_kids", &err));
  Ref<CDBZkField> link(sub->AddField(u"id_added_by_converter", VK_SUBTABLE_KEY, 0, kFieldIndexed, &err));
  Ref<CDBZkField> kid(sub->AddField(u"kid", VK_STRING, 0, 0, &err));
  ASSERT_TRUE(link && kid) << err;
  ASSERT_TRUE(Ref<CDBZkRelation>(base->CreateRelation(u"kids", link.Get(), kids.Get(), &err))) << err;
  ASSERT_EQ(VE_OK, base->CreateData(dir.File("s.ZkD"), 0));
  Ref<CDBZkBaseContext> ctx(base->NewContext(nullptr));

  auto parent = [&](const char16_t* n) {
    Ref<CDBZkRecord> p(people->NewRecord(ctx.Get(), &err));
    SetText(p->GetFieldValue(1, true), n);
    EXPECT_TRUE(p->Save(&err));
    return p;
  };
  Ref<CDBZkRecord> ann = parent(u"Ann"), bob = parent(u"Bob");
  EXPECT_FALSE(Ref<CDBZkSubtableValue>(CDBZkSubtableValue::New(ann.Get(), 1, ctx.Get(), &err)));
  Ref<CDBZkRecord> unsaved(people->NewRecord(ctx.Get(), &err));
  EXPECT_FALSE(Ref<CDBZkSubtableValue>(CDBZkSubtableValue::New(unsaved.Get(), 2, ctx.Get(), &err)));

  Ref<CDBZkSubtableValue> a(CDBZkSubtableValue::New(ann.Get(), 2, ctx.Get(), &err));
  Ref<CDBZkSubtableValue> b(CDBZkSubtableValue::New(bob.Get(), 2, ctx.Get(), &err));
  ASSERT_TRUE(a && b) << err;
  for (const char16_t* k : {u"Zoe", u"Al", u"Max"}) {
    Ref<CDBZkRecord> r(a->AddSubRecord(ctx.Get(), &err));
    ASSERT_TRUE(r) << err;
    SetText(r->GetFieldValue(2, true), k);
    ASSERT_TRUE(r->Save(&err)) << err;
  }
  Ref<CDBZkRecord> bobs(b->AddSubRecord(ctx.Get(), &err));
  EXPECT_EQ(3, a->Count(ctx.Get(), false));
  EXPECT_EQ(1, b->Count(ctx.Get(), false));
  ASSERT_EQ(VE_OK, a->Sort({{2, true}}, ctx.Get()));
  Ref<CDBZkRecord> first(a->GetSubRecord(1, false, ctx.Get(), &err));
  EXPECT_EQ(u"Al", Text(first->GetFieldValue(2, false)));

  // Another parent's record cannot be selected into this value.
  EXPECT_EQ(DBZkError(kErrBadArgument), a->SetSubSelection({bobs->GetRecordNumber()}, ctx.Get()));
  ASSERT_EQ(VE_OK, a->SetSubSelection({first->GetRecordNumber()}, ctx.Get()));
  EXPECT_EQ(1, a->Count(ctx.Get(), true));
  first = Ref<CDBZkRecord>();
  ASSERT_EQ(VE_OK, a->DeleteSubRecord(1, ctx.Get()));
  EXPECT_EQ(0, a->Count(ctx.Get(), true));
  EXPECT_EQ(2, a->Count(ctx.Get(), false));
  EXPECT_EQ(1, b->Count(ctx.Get(), false));
}

}  // namespace
}  // namespace dbmg::test

namespace dbmg::test {
namespace {

TEST(Subtables, AStructureWithSubtableFieldsOpensAgain) {
  TempFolder dir;
  Ref<CDBZkManager> mgr(CDBZkManager::New());
  VError err = VE_OK;
  {
    Ref<CDBZkBase> base(mgr->CreateBase(dir.File("s.ZkB"), 0, nullptr, &err));
    ASSERT_TRUE(base) << err;
    Ref<CDBZkTable> people(base->CreateTable(u"People", &err));
    Ref<CDBZkField> kids(people->AddField(u"kids", VK_SUBTABLE, 0, 0, &err));
    Ref<CDBZkTable> sub(base->CreateTable(u"People_kids", &err));
    Ref<CDBZkField> link(sub->AddField(u"link", VK_SUBTABLE_KEY, 0, kFieldIndexed, &err));
    ASSERT_TRUE(Ref<CDBZkRelation>(base->CreateRelation(u"kids", link.Get(), kids.Get(), &err))) << err;
    base->CloseBase(true);
  }
  Ref<CDBZkBase> again(mgr->OpenBase(dir.File("s.ZkB"), 0, &err, true));
  ASSERT_TRUE(again) << err;
  Ref<CDBZkTable> people(again->RetainNthTable(1));
  Ref<CDBZkField> kids(people->RetainField(1));
  ASSERT_TRUE(kids);
  EXPECT_EQ(kids->GetValueKind(), VK_SUBTABLE);
  again->CloseBase(true);
}

}  // namespace
}  // namespace dbmg::test
