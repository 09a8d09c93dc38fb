// Selections and sets: sorting with the collation, set operations, deletion of a selection, key lookups.
#include "platform/dbmg/tests/DBZkTestSupport.h"

namespace dbmg::test {
namespace {

struct Selections : ::testing::Test {
  TempFolder dir;
  Ref<CDBZkManager> mgr{CDBZkManager::New()};
  Ref<CDBZkBase> base;
  Ref<CDBZkTable> table;
  Ref<CDBZkBaseContext> ctx;

  void SetUp() override {
    VError err = VE_OK;
    Ref<CDBZkIntlManager> fr(CDBZkIntlManager::New("fr"));
    base = Ref<CDBZkBase>(mgr->CreateBase(dir.File("s.ZkB"), 0, fr.Get(), &err));
    ASSERT_TRUE(base) << err;
    table = Ref<CDBZkTable>(base->CreateTable(u"Words", &err));
    ASSERT_TRUE(Ref<CDBZkField>(table->AddField(u"word", VK_STRING, 0, kFieldIndexed, &err)));
    ASSERT_TRUE(Ref<CDBZkField>(table->AddField(u"rank", VK_LONG, 0, 0, &err)));
    ASSERT_EQ(VE_OK, base->CreateData(dir.File("s.ZkD"), 0));
    ctx = Ref<CDBZkBaseContext>(base->NewContext(nullptr));
  }
  int32_t Add(const char16_t* word, int64_t rank) {
    VError err = VE_OK;
    Ref<CDBZkRecord> r(table->NewRecord(ctx.Get(), &err));
    if (word) SetText(r->GetFieldValue(1, true), word);
    V(r->GetFieldValue(2, true))->FromLong8(rank);
    EXPECT_TRUE(r->Save(&err)) << err;
    return r->GetRecordNumber();
  }
  std::vector<int32_t> Sorted(std::vector<std::pair<int32_t, bool>> keys) {
    VError err = VE_OK;
    Ref<CDBZkSelection> s(table->SelectAllRecords(ctx.Get(), &err));
    EXPECT_EQ(VE_OK, s->Sort(keys, ctx.Get(), nullptr));
    return s->RecordNumbers();
  }
};

TEST_F(Selections, SortUsesTheCollationIsStableAndPutsNullsFirst) {
  int32_t peche = Add(u"p\u00EAche", 1), Peche = Add(u"P\u00E9ch\u00E9", 2), apple = Add(u"apple", 3);
  int32_t zed = Add(u"Zed", 1), none = Add(nullptr, 2), peche2 = Add(u"peche", 1);
  // Case and accents are ignored at the default strength: equal keys keep their order.
  EXPECT_EQ((std::vector<int32_t>{none, apple, peche, Peche, peche2, zed}), Sorted({{1, true}}));
  EXPECT_EQ((std::vector<int32_t>{zed, peche, Peche, peche2, apple, none}), Sorted({{1, false}}));
  EXPECT_EQ((std::vector<int32_t>{none, apple, peche, peche2, Peche, zed}), Sorted({{1, true}, {2, true}}));
  EXPECT_EQ((std::vector<int32_t>{apple, none, Peche, peche, peche2, zed}), Sorted({{2, false}, {1, true}}))
      << "rank descending, then word";
  VError err = VE_OK;
  Ref<CDBZkSelection> s(table->SelectAllRecords(ctx.Get(), &err));
  EXPECT_EQ(DBZkError(kErrBadArgument), s->Sort({{9, true}}, ctx.Get(), nullptr));
}

TEST_F(Selections, SetCopiesComplementsSizesAndRanges) {
  for (int i = 0; i < 70; ++i) Add(u"w", i);
  Ref<CDBZkSet> a(table->NewSet());
  a->Add(1);
  a->Add(65);
  Ref<CDBZkSet> copy(a->Clone());
  copy->Add(3);
  EXPECT_EQ(2, a->Count()) << "the copy has bits of its own";
  EXPECT_EQ(3, copy->Count());
  EXPECT_EQ(66, a->GetSize());
  a->ResizeToTable();
  EXPECT_EQ(70, a->GetSize());
  a->Complement();
  EXPECT_EQ(68, a->Count());
  EXPECT_FALSE(a->Contains(1));
  EXPECT_TRUE(a->Contains(69));
  EXPECT_FALSE(a->Contains(70)) << "nothing past the table's records";
  a->SetSize(2);
  EXPECT_EQ((std::vector<int32_t>{0}), a->RecordNumbers());
  a->Remove(0);
  a->Compact();
  EXPECT_EQ(0, a->Count());

  VError err = VE_OK;
  Ref<CDBZkSelection> all(table->SelectAllRecords(ctx.Get(), &err));
  Ref<CDBZkSet> range(all->RangeToSet(68, 100));
  EXPECT_EQ((std::vector<int32_t>{67, 68, 69}), range->RecordNumbers());
  Ref<CDBZkSelection> twin(all->Clone());
  twin->RemoveAt(1);
  EXPECT_EQ(70, all->Count());
  EXPECT_EQ(69, twin->Count());
}

TEST_F(Selections, PositionsStampsAndSetOperations) {
  for (int i = 0; i < 200; ++i) Add(u"w", i);
  VError err = VE_OK;
  Ref<CDBZkSelection> s(table->SelectAllRecords(ctx.Get(), &err));
  ASSERT_EQ(200, s->Count());
  EXPECT_EQ(0, s->GetRecordNumberAt(1));
  EXPECT_EQ(-1, s->GetRecordNumberAt(0));
  EXPECT_EQ(-1, s->GetRecordNumberAt(201));
  EXPECT_EQ(150, s->FindRecord(149));
  uint32_t stamp = s->GetStamp();
  ASSERT_EQ(VE_OK, s->RemoveAt(1));
  EXPECT_NE(stamp, s->GetStamp());
  EXPECT_EQ(DBZkError(kErrBadArgument), s->RemoveAt(200));
  s->Reduce(100);
  EXPECT_EQ(100, s->Count());
  EXPECT_EQ(100, s->GetRecordNumberAt(100));

  Ref<CDBZkSet> low(s->ToSet());  // 1..100
  Ref<CDBZkSet> high(table->NewSet());
  for (int32_t r = 64; r < 200; ++r) high->Add(r);
  Ref<CDBZkSet> both(table->NewSet());
  both->Union(*low);
  both->Intersect(*high);
  EXPECT_EQ(37, both->Count());  // 64..100
  Ref<CDBZkSet> onlyLow(table->NewSet());
  onlyLow->Union(*low);
  onlyLow->Minus(*high);
  EXPECT_EQ(63, onlyLow->Count());  // 1..63
  EXPECT_TRUE(onlyLow->Contains(63));
  EXPECT_FALSE(onlyLow->Contains(64));
  EXPECT_FALSE(onlyLow->Contains(-1));
  EXPECT_EQ(DBZkError(kErrBadArgument), onlyLow->Add(-5));
  Ref<CDBZkSelection> back(both->ToSelection());
  EXPECT_EQ(64, back->GetRecordNumberAt(1));
  EXPECT_EQ(100, back->GetRecordNumberAt(37));
  s->RemoveRecordsInSet(*both);
  EXPECT_EQ(63, s->Count());
}

TEST_F(Selections, DeletingASelectionSkipsRecordsLockedElsewhere) {
  for (int i = 0; i < 10; ++i) Add(u"w", i);
  VError err = VE_OK;
  Ref<CDBZkBaseContext> other(base->NewContext(nullptr));
  Ref<CDBZkRecord> held(table->LoadRecord(4, true, other.Get(), &err));
  ASSERT_TRUE(held && !held->IsReadOnly());
  Ref<CDBZkSelection> s(table->SelectAllRecords(ctx.Get(), &err));
  Ref<CDBZkSet> notDeleted(table->NewSet());
  EXPECT_EQ(DBZkError(kErrRecordNotDeleted), s->DeleteRecords(ctx.Get(), notDeleted.Get(), nullptr));
  EXPECT_EQ(std::vector<int32_t>{4}, notDeleted->RecordNumbers());
  EXPECT_EQ(1, table->CountRecords(ctx.Get()));
  // A stale number in a selection fails cleanly.
  EXPECT_FALSE(Ref<CDBZkRecord>(s->LoadRecordAt(1, false, ctx.Get(), &err)));
  EXPECT_EQ(DBZkError(kErrRecordNotFound), err);
}

TEST_F(Selections, WalkingASelectionSeesWritesMadeMeanwhile) {
  for (int i = 0; i < 5; ++i) Add(u"w", i);
  VError err = VE_OK;
  Ref<CDBZkSelection> s(table->SelectAllRecords(ctx.Get(), &err));
  Ref<CDBZkBaseContext> other(base->NewContext(nullptr));
  EXPECT_EQ(0, V(Ref<CDBZkRecord>(s->LoadRecordAt(1, false, ctx.Get(), &err))->GetFieldValue(2, false))->GetLong8());
  {
    Ref<CDBZkRecord> w(table->LoadRecord(1, true, other.Get(), &err));
    V(w->GetFieldValue(2, true))->FromLong8(100);
    ASSERT_TRUE(w->Save(&err));
  }
  ASSERT_EQ(VE_OK, table->DeleteRecord(2, other.Get()));
  EXPECT_EQ(100, V(Ref<CDBZkRecord>(s->LoadRecordAt(2, false, ctx.Get(), &err))->GetFieldValue(2, false))->GetLong8());
  EXPECT_FALSE(Ref<CDBZkRecord>(s->LoadRecordAt(3, false, ctx.Get(), &err)));
  EXPECT_EQ(DBZkError(kErrRecordNotFound), err);
  // Loading the same position twice reads it twice.
  EXPECT_EQ(3, V(Ref<CDBZkRecord>(s->LoadRecordAt(4, false, ctx.Get(), &err))->GetFieldValue(2, false))->GetLong8());
  EXPECT_EQ(3, V(Ref<CDBZkRecord>(s->LoadRecordAt(4, false, ctx.Get(), &err))->GetFieldValue(2, false))->GetLong8());
}

TEST_F(Selections, ProgressCanCancelADeletion) {
  for (int i = 0; i < 1200; ++i) Add(u"w", i);
  struct StopAfterFirstChunk : DBZkProgress {
    int calls = 0;
    bool Progress(int64_t, int64_t) override { return ++calls < 2; }
  } stop;
  VError err = VE_OK;
  Ref<CDBZkSelection> s(table->SelectAllRecords(ctx.Get(), &err));
  EXPECT_EQ(DBZkError(kErrCancelled), s->DeleteRecords(ctx.Get(), nullptr, &stop));
  EXPECT_EQ(700, table->CountRecords(ctx.Get()));
}

TEST_F(Selections, FindKeyHonoursWildcardCollationAndSelection) {
  int32_t a1 = Add(u"Abricot", 1), b1 = Add(u"banane", 2), a2 = Add(u"\u00E2bricot sec", 3);
  VError err = VE_OK;
  Ref<CDBZkField> word(table->RetainField(1));
  Ref<CDBZkIndex> idx(word->RetainIndex(1, ctx.Get()));
  ASSERT_TRUE(idx);
  Ref<CDBZkField> rank(table->RetainField(2));
  EXPECT_FALSE(Ref<CDBZkIndex>(rank->RetainIndex(1, ctx.Get()))) << "no index, no index object";
  struct Case {
    const char16_t* key;
    int32_t expected;
  } cases[] = {
      {u"abricot", a1}, {u"BANANE", b1}, {u"ab@", a1}, {u"@sec", a2}, {u"@ban@", b1}, {u"cerise", -1}, {u"@", a1},
  };
  for (const Case& c : cases) {
    mosa::VString k(c.key);
    EXPECT_EQ(c.expected, idx->FindKey({&k}, &err, ctx.Get(), nullptr)) << std::string(c.key, c.key + 3);
  }
  Ref<CDBZkSelection> only(table->NewSelection(3));
  only->AddRecord(a2, true, ctx.Get());
  mosa::VString k(u"abr@");
  EXPECT_EQ(a2, idx->FindKey({&k}, &err, ctx.Get(), only.Get()));
  EXPECT_EQ(-1, idx->FindKey({&k, &k}, &err, ctx.Get(), nullptr));
  EXPECT_EQ(DBZkError(kErrBadArgument), err);
  EXPECT_EQ(-1, idx->FindKey({nullptr}, &err, ctx.Get(), nullptr));
  EXPECT_EQ(DBZkError(kErrBadArgument), err);
}

TEST_F(Selections, ARecordLoadedAfterAKeyLookupIsTheRecordAsStoredNow) {
  int32_t p1 = Add(u"pomme", 1), p2 = Add(u"pomme", 2), pear = Add(u"poire", 3);
  VError err = VE_OK;
  Ref<CDBZkField> word(table->RetainField(1));
  Ref<CDBZkIndex> idx(word->RetainIndex(1, ctx.Get()));
  mosa::VString apple(u"pomme"), poire(u"poire");
  auto rank = [&](int32_t recno) {
    Ref<CDBZkRecord> r(table->LoadRecord(recno, false, ctx.Get(), &err));
    return r ? V(r->GetFieldValue(2, false))->GetLong8() : -1;
  };
  ASSERT_EQ(p1, idx->FindKey({&apple}, &err, ctx.Get(), nullptr));
  EXPECT_EQ(1, rank(p1));
  // Written between the lookup and the load: the load reads what was written.
  ASSERT_EQ(p1, idx->FindKey({&apple}, &err, ctx.Get(), nullptr));
  {
    Ref<CDBZkRecord> w(table->LoadRecord(p1, true, ctx.Get(), &err));
    V(w->GetFieldValue(2, true))->FromLong8(10);
    ASSERT_TRUE(w->Save(&err)) << err;
  }
  EXPECT_EQ(10, rank(p1));
  // Another record than the one found, lookups without loads, then loads.
  ASSERT_EQ(pear, idx->FindKey({&poire}, &err, ctx.Get(), nullptr));
  EXPECT_EQ(10, rank(p1));
  EXPECT_EQ(3, rank(pear));
  for (int i = 0; i < 3; ++i) ASSERT_EQ(pear, idx->FindKey({&poire}, &err, ctx.Get(), nullptr));
  ASSERT_EQ(p1, idx->FindKey({&apple}, &err, ctx.Get(), nullptr));
  EXPECT_EQ(10, rank(p1));
  ASSERT_EQ(VE_OK, table->DeleteRecord(p1, ctx.Get()));
  EXPECT_EQ(p2, idx->FindKey({&apple}, &err, ctx.Get(), nullptr)) << "the first of the key is the next one";
  EXPECT_EQ(2, rank(p2));
  EXPECT_EQ(-1, rank(p1));
  // Lookups whose rows are never loaded, up to the base's end.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(p2, idx->FindKey({&apple}, &err, ctx.Get(), nullptr));
}

TEST(IntlManager, WildcardMatching) {
  Ref<CDBZkIntlManager> intl(CDBZkIntlManager::New("root"));
  Ref<CDBZkIntlManager> ends(CDBZkIntlManager::New("root", kWildcardOnlyAtEnds));
  Ref<CDBZkIntlManager> exact(CDBZkIntlManager::New("root", kCollateCase));
  struct Case {
    const CDBZkIntlManager* m;
    const char16_t* text;
    const char16_t* pattern;
    bool match;
  } cases[] = {
      {intl.Get(), u"Hello", u"hello", true},       {intl.Get(), u"H\u00E9llo", u"he@", true},
      {intl.Get(), u"Hello", u"@LLO", true},        {intl.Get(), u"Hello", u"h@l@o", true},
      {intl.Get(), u"Hello", u"h@x@o", false},      {intl.Get(), u"Hi", u"h@i@i", false},
      {intl.Get(), u"", u"@", true},                {intl.Get(), u"abc", u"", false},
      {ends.Get(), u"a@b", u"a@b", true},           {ends.Get(), u"axb", u"a@b", false},
      {ends.Get(), u"xa@bx", u"@a@b@", true},       {exact.Get(), u"Hello", u"hello", false},
      {exact.Get(), u"hello", u"hel@", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.match, c.m->Matches(c.text, c.pattern))
        << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)) << " / "
        << std::string(c.pattern, c.pattern + std::char_traits<char16_t>::length(c.pattern));
  }
}

TEST(IntlManager, SortKeysOrderAsTheCollator) {
  const std::u16string words[] = {u"", u"a", u"A", u"\u00E0", u"ab", u"Ab", u"b", u"\u00DF", u"ss", u"z",
                                  u"\u00E9t\u00E9", u"ete", u"\u0416", u"\U0001F600", u"a b", u"10", u"9"};
  for (uint8_t options : {uint8_t(0), kCollateDiacritical, kCollateCase}) {
    Ref<CDBZkIntlManager> intl(CDBZkIntlManager::New("fr", options));
    for (const auto& x : words) {
      for (const auto& y : words) {
        int byCollator = intl->Compare(x, y);
        int byKey = intl->GetSortKey(x).compare(intl->GetSortKey(y));
        EXPECT_EQ(byCollator, byKey < 0 ? -1 : (byKey > 0 ? 1 : 0)) << int(options);
      }
    }
  }
}

TEST(Names, TableAndFieldNameChecks) {
  TempFolder dir;
  Ref<CDBZkManager> mgr(CDBZkManager::New());
  VError err = VE_OK;
  Ref<CDBZkBase> base(mgr->CreateBase(dir.File("n.ZkB"), 0, nullptr, &err));
  Ref<CDBZkTable> people(base->CreateTable(u"People", &err));
  Ref<CDBZkField> name(people->AddField(u"Name", VK_STRING, 0, 0, &err));
  struct Case {
    const char16_t* name;
    int32_t table, field;
  } cases[] = {
      {u"Orders", 0, 0},
      {u"Order lines", 0, 0},
      {u"\u00C9l\u00E8ves_2", 0, 0},
      {u"", kErrTableNameInvalid, kErrFieldNameInvalid},
      {u"2nd", kErrTableNameInvalid, kErrFieldNameInvalid},
      {u" lead", kErrTableNameInvalid, kErrFieldNameInvalid},
      {u"a:b", kErrTableNameInvalid, kErrFieldNameInvalid},
      {u"a[1]", kErrTableNameInvalid, kErrFieldNameInvalid},
      {u"x\"y", kErrTableNameInvalid, kErrFieldNameInvalid},
      {u"abcdefghijabcdefghijabcdefghij12", kErrTableNameInvalid, kErrFieldNameInvalid},
      {u"people", kErrTableNameDuplicate, 0},
      {u"NAME", 0, kErrFieldNameDuplicate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
    EXPECT_EQ(c.table ? DBZkError(c.table) : VE_OK, mgr->CheckTableName(c.name, base.Get(), nullptr));
    EXPECT_EQ(c.field ? DBZkError(c.field) : VE_OK, mgr->CheckFieldName(c.name, people.Get(), nullptr));
  }
  // Renaming to its own name is fine; creating under a bad name is refused.
  EXPECT_EQ(VE_OK, mgr->CheckTableName(u"PEOPLE", base.Get(), people.Get()));
  EXPECT_EQ(VE_OK, mgr->CheckFieldName(u"name", people.Get(), name.Get()));
  EXPECT_FALSE(Ref<CDBZkTable>(base->CreateTable(u"People", &err)));
  EXPECT_EQ(DBZkError(kErrTableNameDuplicate), err);
  EXPECT_FALSE(Ref<CDBZkField>(people->AddField(u"a;b", VK_LONG, 0, 0, &err)));
  EXPECT_EQ(DBZkError(kErrFieldNameInvalid), err);
}

}  // namespace
}  // namespace dbmg::test

namespace dbmg::test {
namespace {

TEST(Collation, ChangingTheSettingsRebuildsTextIndexesAndPersists) {
  TempFolder dir;
  Ref<CDBZkManager> mgr(CDBZkManager::New());
  VError err = VE_OK;
  auto add = [&](CDBZkTable* t, CDBZkBaseContext* ctx, const char16_t* code) {
    Ref<CDBZkRecord> r(t->NewRecord(ctx, &err));
    SetText(r->GetFieldValue(1, true), code);
    return r->Save(&err) ? VE_OK : err;
  };
  {
    Ref<CDBZkBase> base(mgr->CreateBase(dir.File("c.ZkB"), 0, nullptr, &err));
    Ref<CDBZkTable> t(base->CreateTable(u"Codes", &err));
    ASSERT_TRUE(Ref<CDBZkField>(t->AddField(u"code", VK_STRING, 0, kFieldUnique, &err)));
    ASSERT_EQ(VE_OK, base->CreateData(dir.File("c.ZkD"), 0));
    Ref<CDBZkBaseContext> ctx(base->NewContext(nullptr));
    ASSERT_EQ(VE_OK, add(t.Get(), ctx.Get(), u"abc"));
    EXPECT_EQ(DBZkError(kErrDuplicateKey), add(t.Get(), ctx.Get(), u"ABC"));
    Ref<CDBZkIntlManager> exact(CDBZkIntlManager::New("root", kCollateCase));
    ASSERT_EQ(VE_OK, base->SetIntlManager(exact.Get()));
    EXPECT_EQ(VE_OK, add(t.Get(), ctx.Get(), u"ABC")) << "case now counts";
  }
  Ref<CDBZkBase> base(mgr->OpenBase(dir.File("c.ZkB"), 0, &err, true));
  ASSERT_TRUE(base);
  EXPECT_EQ(kCollateCase, base->GetIntlManager()->GetCollationOptions());
  ASSERT_EQ(VE_OK, base->OpenData(dir.File("c.ZkD"), true));
  Ref<CDBZkTable> t(base->RetainNthTable(1));
  Ref<CDBZkBaseContext> ctx(base->NewContext(nullptr));
  EXPECT_EQ(DBZkError(kErrDuplicateKey), add(t.Get(), ctx.Get(), u"ABC"));
  EXPECT_EQ(VE_OK, add(t.Get(), ctx.Get(), u"Abc"));
  // Back to ignoring case: the rebuilt unique index finds the three equal values.
  Ref<CDBZkIntlManager> loose(CDBZkIntlManager::New("root"));
  EXPECT_NE(VE_OK, base->SetIntlManager(loose.Get()));
}

}  // namespace
}  // namespace dbmg::test
