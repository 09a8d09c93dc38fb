// Packed records: made from the current record and loaded back, in both byte orders, with
// unknown fields and damaged images.
#include <gtest/gtest.h>

#include <cstring>

#include "database/PackedRecords.h"
#include "database/VDBBaseContext.h"
#include "database/VDBTableContext.h"
#include "database/tests/DatabaseTestSupport.h"
#include "language/values/ValueStorage.h"
#include "platform/mosa/core/VLong.h"
#include "platform/mosa/core/VPtrStream.h"
#include "platform/mosa/core/VString.h"

namespace dbtest {
namespace {

constexpr int16_t kLong = 1;
constexpr int16_t kText = 2;

class PackedRecordTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    MakeStructureFile(Path("s.ZkB"), nullptr, [](dbmg::CDBZkBase* base) {
      dbmg::VError err = mosa::VE_OK;
      Ref<dbmg::CDBZkTable> t(base->CreateTable(u"A", &err));
      ASSERT_TRUE(t);
      Ref<dbmg::CDBZkField>(t->AddField(u"L", mosa::VK_LONG, 0, 0, &err));
      Ref<dbmg::CDBZkField>(t->AddField(u"T", mosa::VK_STRING, 0, 0, &err));
    });
    db_ = std::make_unique<TestDatabase>(Path("s.ZkB"));
    ASSERT_TRUE(db_->BuildTableProxies());
    ASSERT_EQ(db_->GetEngineBase()->CreateData(Path("s.ZkD"), 0), mosa::VE_OK);
    Ref<dbmg::CDBZkManager> mgr(dbmg::CDBZkManager::New());
    user_ = Ref<dbmg::CDBZkUser>(mgr->NewUser(nullptr));
    base_ = Ref<VDBBaseContext_dbzk>(new VDBBaseContext_dbzk(db_.get(), user_.Get()));
    table_ = dynamic_cast<VDBTableContext_dbzk_Table*>(base_->GetTableContext(db_->GetTableProxy(1), true));
    ASSERT_NE(table_, nullptr);
  }
  void TearDown() override {
    base_ = Ref<VDBBaseContext_dbzk>();
    db_.reset();
    TempFolderTest::TearDown();
  }
  // An image written by hand: version, (field, value) pairs, end; swapped when asked.
  static std::vector<uint8_t> Image(bool swap, const std::vector<std::pair<int16_t, const mosa::VValue*>>& fields,
                                    bool end = true) {
    mosa::VPtrStream s;
    s.SetNeedSwap(swap);
    s.OpenWriting();
    s.PutWord(2);
    for (auto& [field, value] : fields) {
      s.PutWord(field);
      s.PutValue(*value, true);
    }
    if (end) s.PutWord(0);
    s.CloseWriting(true);
    auto* p = static_cast<const uint8_t*>(s.GetDataPtr());
    return std::vector<uint8_t>(p, p + s.GetDataSize());
  }
  int32_t LongOf() {
    ValueCell c;
    EXPECT_EQ(table_->GetCurrentRecord()->GetFieldValue(kLong, false, c), 0);
    int32_t v = c.longint.value;
    ClearValueCell(c);
    return v;
  }
  mosa::VString TextOf() {
    mosa::VString s;
    EXPECT_EQ(table_->GetCurrentRecord()->GetFieldString(kText, false, s), 0);
    return s;
  }
  std::unique_ptr<TestDatabase> db_;
  Ref<dbmg::CDBZkUser> user_;
  Ref<VDBBaseContext_dbzk> base_;
  VDBTableContext_dbzk_Table* table_ = nullptr;
};

TEST_F(PackedRecordTest, AllNullFieldsPackToTheVersionAndTheEndWord) {
  Handle out = nullptr;
  EXPECT_EQ(MakePackedRecord(table_, &out), -3);  // no current record
  ASSERT_TRUE(table_->CreateRecord(0));
  ASSERT_EQ(MakePackedRecord(table_, &out), 0);
  std::vector<uint8_t> bytes = BytesOf(out);
  DisposeHandle(out);
  int16_t words[2] = {2, 0};
  ASSERT_EQ(bytes.size(), 4u);
  EXPECT_EQ(std::memcmp(bytes.data(), words, 4), 0);
}

TEST_F(PackedRecordTest, APackedRecordLoadsIntoANewRecord) {
  ASSERT_TRUE(table_->CreateRecord(0));
  ValueCell c;
  InitValueCell(kValueLong, 0, c);
  c.longint.value = 1234;
  ASSERT_EQ(table_->GetCurrentRecord()->SetFieldValue(kLong, c, 0), 0);
  ASSERT_EQ(table_->GetCurrentRecord()->SetFieldString(kText, mosa::VString(u"packed")), 0);
  Handle out = nullptr;
  ASSERT_EQ(MakePackedRecord(table_, &out), 0);
  table_->UnloadRecord(false);
  uint8_t type = 0;
  EXPECT_EQ(LoadPackedRecord(table_, out, GetHandleSize(out), true, &type), 0);
  EXPECT_EQ(type, 12);
  EXPECT_TRUE(table_->IsCurrentRecordNew());
  EXPECT_EQ(LongOf(), 1234);
  EXPECT_EQ(TextOf(), mosa::VString(u"packed"));
  DisposeHandle(out);
}

TEST_F(PackedRecordTest, SwappedImagesAndUnknownFieldsLoad) {
  mosa::VLong number(77);
  mosa::VString text(u"swapped");
  mosa::VLong stray(5);
  for (bool swap : {false, true}) {
    SCOPED_TRACE(swap);
    std::vector<uint8_t> bytes = Image(swap, {{kLong, &number}, {40, &stray}, {kText, &text}});
    int16_t first = 0;
    std::memcpy(&first, bytes.data(), 2);
    EXPECT_EQ(first, swap ? 512 : 2);
    Handle h = HandleOf(bytes);
    ASSERT_TRUE(table_->CreateRecord(0));
    EXPECT_EQ(LoadPackedRecord(table_, h, int64_t(bytes.size()), false, nullptr), 0);
    EXPECT_EQ(LongOf(), 77);
    EXPECT_EQ(TextOf(), text);
    DisposeHandle(h);
    table_->UnloadRecord(false);
  }
}

TEST_F(PackedRecordTest, ATruncatedImageGivesMinusFourAndChangesNothing) {
  mosa::VLong number(77);
  mosa::VString text(u"a longer text value");
  std::vector<uint8_t> bytes = Image(false, {{kLong, &number}, {kText, &text}});
  Handle h = HandleOf(bytes);
  ASSERT_TRUE(table_->CreateRecord(0));
  VDBRecord* before = table_->GetCurrentRecord();
  // Every cut short of the whole image, and a length beyond the handle read only the handle.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    EXPECT_EQ(LoadPackedRecord(table_, h, int64_t(cut), false, nullptr), cut < 2 ? 0 : -4) << cut;
    EXPECT_EQ(table_->GetCurrentRecord(), before);
    EXPECT_FALSE(table_->GetCurrentRecord()->IsFieldTouched(kLong)) << cut;
  }
  EXPECT_EQ(LoadPackedRecord(table_, h, int64_t(bytes.size()) + 1000, false, nullptr), 0);
  EXPECT_EQ(LongOf(), 77);
  // An image without end word is damaged too.
  std::vector<uint8_t> open = Image(false, {{kLong, &number}}, false);
  Handle o = HandleOf(open);
  EXPECT_EQ(LoadPackedRecord(table_, o, int64_t(open.size()), true, nullptr), -4);
  DisposeHandle(o);
  DisposeHandle(h);
}

}  // namespace
}  // namespace dbtest
