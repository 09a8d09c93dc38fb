// Export and import runs over a small database with a format writing one line per record.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/importexport/IE.h"
#include "data/importexport/IE_Field.h"
#include "data/importexport/IE_Settings.h"
#include "data/progress/VProgressIndicator.h"
#include "database/tests/EngineTestSupport.h"

namespace dbtest {
namespace {

// One line per record, values separated by TAB; the footer is "END".
class LineFormat : public IE {
 public:
  using IE::IE;
  bool WriteRecord(int32_t row) override {
    auto& columns = fSettings->fExportFields;
    for (size_t i = 0; i < columns.size(); ++i) {
      if (i > 0 && !WriteFieldSeparator()) return false;
      mosa::VString text;
      columns[i]->GetValueText(text, row, false, false);
      if (!WriteString(text)) return false;
    }
    return WriteRecordEnd();
  }
  bool WriteFooter() override { return WriteString(mosa::VString("END")); }

  int16_t OpenImportFile() override {
    std::ifstream in(fSettings->fFilePath.ToUTF8());
    if (!in) return kIEFailed;
    fLines.clear();
    for (std::string line; std::getline(in, line);) fLines.push_back(line);
    return kIEOK;
  }
  int16_t AnalyseImportFile() override {
    ++analysed;
    if (OpenImportFile() != kIEOK) return kIEFailed;
    return IE::AnalyseImportFile();
  }
  int16_t ResetCursor() override {
    if (!fSettings->fImport) return IE::ResetCursor();
    if (fLines.empty() && OpenImportFile() != kIEOK) return kIEFailed;
    fCount = int32_t(fLines.size());
    fBlockFirst = kNoBlock;
    fCurrent = 0;
    return kIEOK;
  }
  int16_t SkipRecord() override {
    if (fCurrent >= int32_t(fLines.size())) return kIEEndOfData;
    ++fCurrent;
    return kIEOK;
  }
  int16_t SeekRecord(int32_t index) override {
    fCurrent = std::min(index, int32_t(fLines.size()));
    return kIEOK;
  }
  int16_t ReadRecord() override {
    if (fCurrent >= int32_t(fLines.size())) return kIEEndOfData;
    std::istringstream line(fLines[size_t(fCurrent)]);
    std::string value;
    for (auto& column : fSettings->fImportFields) {
      std::getline(line, value, '\t');
      mosa::VString text;
      text.FromUTF8(value);
      column->SetValueFromText(text, fCurrent - fBlockFirst, false);
    }
    ++fCurrent;
    return kIEOK;
  }

  std::vector<std::string> fLines;
  int32_t analysed = 0;
};

VProgressIndicator* gStopNext = nullptr;
void StopAtCreation(VProgressIndicator* indicator) { indicator->Stop(); }

class ImportExportRunTest : public EngineTest {
 protected:
  std::unique_ptr<IE_Settings> ExportSettings(const char* file) {
    auto s = std::make_unique<IE_Settings>(kTableA, false);
    s->fFilePath = mosa::VString(Path(file).c_str());
    s->SetEngine(new LineFormat(lang_, s.get()));
    for (int16_t f : {kL, kT})
      s->fExportFields.push_back(std::make_unique<IE_CritField>(IE_Item(Proxy(), f, mosa::VString()), s->GetEngine()));
    return s;
  }
  std::unique_ptr<IE_Settings> ImportSettings(const char* file, int16_t mode) {
    auto s = std::make_unique<IE_Settings>(kTableA, true);
    s->fFilePath = mosa::VString(Path(file).c_str());
    s->fImportMode = mode;
    s->SetEngine(new LineFormat(lang_, s.get()));
    for (int16_t f : {kL, kT}) {
      IE_StreamField* c = s->AddImportColumn(kValueString, mosa::VString(), 0, s->fImportFields.empty()
                                                                                   ? nullptr
                                                                                   : s->fImportFields.back().get());
      c->SetFieldReference(IE_Item(Proxy(), f, mosa::VString()), true);
      c->SetKind(Proxy()->GetFieldType(f));
    }
    return s;
  }
  std::vector<std::string> Lines(const char* file) {
    std::ifstream in(Path(file));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line, '\r');) lines.push_back(line);
    return lines;
  }
  void WriteLines(const char* file, int32_t n, int32_t base) {
    std::ofstream out(Path(file));
    for (int32_t i = 1; i <= n; ++i) out << (base + i) << "\tline" << i << "\n";
  }
};

TEST_F(ImportExportRunTest, ExportedBlocksEndWithTheLastRecords) {
  struct Case {
    int32_t records, lastBlock;
  } cases[] = {{0, 0}, {200, 200}, {201, 1}};
  int32_t added = 0;
  for (const Case& c : cases) {
    AddRecords(c.records - added);
    added = c.records;
    Context()->SelectAllRecords(0);
    auto s = ExportSettings("out.txt");
    ASSERT_TRUE(s->GetEngine()->Export()) << c.records;
    EXPECT_TRUE(s->GetEngine()->IsBulk());
    EXPECT_EQ(s->GetEngine()->GetLastBlockRows(), c.lastBlock) << c.records;
    std::vector<std::string> lines = Lines("out.txt");
    ASSERT_EQ(lines.size(), size_t(c.records + 1));
    EXPECT_EQ(lines.back(), "END");
    if (c.records > 0) {
      EXPECT_EQ(lines[0], "10\tt1");
      if (c.records >= 200) EXPECT_EQ(lines[199], "2000\tt200");
    }
  }
}

TEST_F(ImportExportRunTest, RecordByRecordWhenAColumnIsOfAnotherTable) {
  AddRecords(205);
  Context()->SelectAllRecords(0);
  auto s = ExportSettings("one.txt");
  s->fExportFields.push_back(
      std::make_unique<IE_CritField>(IE_Item(Proxy(kTableB), kName, mosa::VString()), s->GetEngine()));
  ASSERT_TRUE(s->GetEngine()->Export());
  EXPECT_FALSE(s->GetEngine()->IsBulk());
  EXPECT_EQ(s->GetEngine()->GetLastBlockRows(), 5);
  std::vector<std::string> lines = Lines("one.txt");
  ASSERT_EQ(lines.size(), 206u);
  EXPECT_EQ(lines[0], "10\tt1\t");
  EXPECT_EQ(lines[204], "2050\tt205\t");

  // The import stores record by record; the other table's column is left out.
  WriteLines("one-in.txt", 3, 7000);
  auto in = ImportSettings("one-in.txt", kImportCreate);
  IE_StreamField* other = in->AddImportColumn(kValueString, mosa::VString(), 0, in->fImportFields.back().get());
  other->SetFieldReference(IE_Item(Proxy(kTableB), kName, mosa::VString()), true);
  ASSERT_TRUE(in->GetEngine()->Import());
  EXPECT_FALSE(in->GetEngine()->IsBulk());
  VDBTableContext_dbzk_Table* t = Context();
  ASSERT_EQ(t->CountRecordsInSelection(), 3);
  EXPECT_EQ(Table()->CountRecords(Ctx()), 208);
  EXPECT_EQ(Table(kTableB)->CountRecords(Ctx()), 0);
  ASSERT_TRUE(t->GotoSelectedRecord(2, 0));
  mosa::VString text;
  t->GetCurrentRecord()->GetFieldString(kT, false, text);
  EXPECT_EQ(text.ToUTF8(), "line3");
}

TEST_F(ImportExportRunTest, ExportMapOfANonUnicodeDatabase) {
  dbmg::VError err = mosa::VE_OK;
  Ref<dbmg::CDBZkRecord> r(Table()->NewRecord(Ctx(), &err));
  Set(r.Get(), kL)->FromLong(1);
  Set(r.Get(), kT)->FromString(mosa::VString(u"caf\u00e9"));
  ASSERT_TRUE(r->Save(&err));
  Context()->SelectAllRecords(0);
  ASSERT_FALSE(GetEvaluatorHost().IsUnicodeMode(lang_));
  ImportExportCharacterSets& sets = GetImportExportCharacterSets();
  sets.exportMap[0x8E] = 'e';  // é of the Mac code page
  auto s = ExportSettings("map.txt");
  s->fEncoding = mosa::VString();
  bool answer = s->GetEngine()->Export();
  sets.exportMap = IdentityCharacterMap();
  ASSERT_TRUE(answer);
  EXPECT_EQ(Lines("map.txt")[0], "1\tcafe");
  // With a character set named, the framework's converter writes it.
  auto utf8 = ExportSettings("utf8.txt");
  ASSERT_TRUE(utf8->GetEngine()->Export());
  EXPECT_EQ(Lines("utf8.txt")[0], "1\tcaf\xC3\xA9");
}

TEST_F(ImportExportRunTest, AllRecordsLeavesTheSelectionAndAStopAnswersFalse) {
  AddRecords(12);
  VDBTableContext_dbzk_Table* t = Context();
  t->SelectAllRecords(0);
  t->ReduceSelection(3);
  auto s = ExportSettings("all.txt");
  s->fAllRecords = true;
  ASSERT_TRUE(s->GetEngine()->Export());
  EXPECT_EQ(Lines("all.txt").size(), 13u);
  EXPECT_EQ(t->CountRecordsInSelection(), 3);
  EXPECT_EQ(t->GetRecordNumberAt(2), numbers_[2]);

  // The user stops at the first record: the footer is written, the run answers false.
  SetProgressCreatedHook(&StopAtCreation);
  auto stopped = ExportSettings("stopped.txt");
  bool answer = stopped->GetEngine()->Export();
  SetProgressCreatedHook(nullptr);
  EXPECT_FALSE(answer);
  std::vector<std::string> lines = Lines("stopped.txt");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines.back(), "END");

  // Changing the table keeps each table's selection in turn.
  auto moving = ExportSettings("m.txt");
  moving->fAllRecords = true;
  ASSERT_TRUE(moving->GetEngine()->SaveSelection());
  EXPECT_EQ(t->CountRecordsInSelection(), 12);
  moving->SetTable(kTableB);
  EXPECT_EQ(t->CountRecordsInSelection(), 3);
  moving->SetTable(kTableA);
  EXPECT_EQ(t->CountRecordsInSelection(), 12);
  moving->GetEngine()->RestoreSelection();
  EXPECT_EQ(t->CountRecordsInSelection(), 3);

  // No file, or a table that does not exist: false.
  auto noTable = ExportSettings("t.txt");
  noTable->fTableNo = 99;
  EXPECT_FALSE(noTable->GetEngine()->Export());
  auto none = ExportSettings("x.txt");
  none->fFilePath = mosa::VString();
  EXPECT_FALSE(none->GetEngine()->Export());
}

TEST_F(ImportExportRunTest, BulkImportStoresWholeBlocks) {
  WriteLines("in.txt", 400, 1000);
  auto s = ImportSettings("in.txt", kImportCreate);
  ASSERT_TRUE(s->GetEngine()->Import());
  auto* engine = static_cast<LineFormat*>(s->GetEngine());
  EXPECT_TRUE(engine->IsBulk());
  EXPECT_EQ(engine->GetBlocksStored(), 2);
  EXPECT_EQ(Table()->CountRecords(Ctx()), 400);
  VDBTableContext_dbzk_Table* t = Context();
  EXPECT_EQ(t->CountRecordsInSelection(), 400);
  // A short last block.
  WriteLines("in2.txt", 201, 5000);
  auto more = ImportSettings("in2.txt", kImportCreate);
  ASSERT_TRUE(more->GetEngine()->Import());
  EXPECT_EQ(more->GetEngine()->GetBlocksStored(), 2);
  EXPECT_EQ(Table()->CountRecords(Ctx()), 601);
  EXPECT_EQ(t->CountRecordsInSelection(), 201);
}

TEST_F(ImportExportRunTest, ReplaceAnalysesFirstAndDeletesOnlyTheSelection) {
  AddRecords(5);
  VDBTableContext_dbzk_Table* t = Context();
  t->ReduceSelection(0);
  WriteLines("r.txt", 3, 0);
  auto s = ImportSettings("r.txt", kImportReplace);
  ASSERT_TRUE(s->GetEngine()->Import());
  EXPECT_EQ(static_cast<LineFormat*>(s->GetEngine())->analysed, 1);
  EXPECT_EQ(Table()->CountRecords(Ctx()), 8);

  // A file that cannot be read deletes nothing and answers false.
  t->SelectAllRecords(0);
  auto missing = ImportSettings("missing.txt", kImportReplace);
  EXPECT_FALSE(missing->GetEngine()->Import());
  EXPECT_EQ(Table()->CountRecords(Ctx()), 8);

  // Replace deletes the selection (the 8 records) before storing the 3 new ones.
  auto again = ImportSettings("r.txt", kImportReplace);
  t->SelectAllRecords(0);
  ASSERT_TRUE(again->GetEngine()->Import());
  EXPECT_EQ(Table()->CountRecords(Ctx()), 3);

  // No table: false.
  auto noTable = ImportSettings("r.txt", kImportCreate);
  noTable->fTableNo = 0;
  EXPECT_FALSE(noTable->GetEngine()->Import());
}

}  // namespace
}  // namespace dbtest
