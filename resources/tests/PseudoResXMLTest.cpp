// Pseudo-resources written out as "AllResources.xml" and .blob files, and read back into a new
// store with every field unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/progress/VProgressIndicator.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/mosa/core/VBlob.h"
#include "platform/mosa/core/VFile.h"
#include "platform/mosa/core/VTime.h"
#include "resources/pseudo/CPseudoResDBZk.h"
#include "resources/pseudo/PseudoResXML.h"
#include "tools/testsupport/ProgramPaths.h"

namespace {

namespace fs = std::filesystem;
template <class T>
using Ref = mosa::VRefPtr<T>;

constexpr uint32_t kTEXT = 0x54455854;

// One record of the table "Resources", every field as read (null texts as absent).
struct Row {
  int32_t type = 0, id = 0;
  bool hasData = false;
  std::string data;
  bool littleEndian = false;
  int32_t stamp = 0, options = 0;
  bool hasName = false, hasAttributes = false;
  std::string name, attributes;
  int64_t time = 0;
  bool operator==(const Row&) const = default;
};

void PrintTo(const Row& r, std::ostream* os) {
  *os << "{" << r.type << "/" << r.id << (r.hasData ? " data[" + r.data + "]" : " no data") << " le " << r.littleEndian
      << " stamp " << r.stamp << " options " << r.options << (r.hasName ? " name[" + r.name + "]" : "")
      << (r.hasAttributes ? " attributes[" + r.attributes + "]" : "") << " time " << r.time << "}";
}

mosa::VValueSingle* Field(dbmg::CDBZkRecord* r, int32_t n, bool update) {
  return dynamic_cast<mosa::VValueSingle*>(r->GetFieldValue(n, update));
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// A structure base with its store; records are also written straight into its table.
class Structure {
 public:
  explicit Structure(const std::string& file) {
    engine_ = Ref<dbmg::CDBZkManager>(dbmg::CDBZkManager::New());
    dbmg::VError err = mosa::VE_OK;
    base_ = Ref<dbmg::CDBZkBase>(engine_->CreateBase(file, 0, nullptr, &err));
    structure_ = Ref<dbmg::CDBZkBase>(base_->RetainStructureBase());
    table_ = Ref<dbmg::CDBZkTable>(structure_->RetainTableByName(u"Resources"));
    context_ = Ref<dbmg::CDBZkBaseContext>(structure_->NewContext(nullptr));
    OpenStore(false);
  }
  ~Structure() {
    CloseStore();
    context_ = {};
    table_ = {};
    structure_ = {};
    base_->CloseBase(true);
  }
  CPseudoResDBZk* Store() { return store_; }
  void OpenStore(bool readOnly) {
    CloseStore();
    store_ = new CPseudoResDBZk(nullptr, readOnly, nullptr, structure_.Get(), false);
    EXPECT_EQ(store_->Open(false, true, false), 0);
  }
  void CloseStore() {
    if (store_ != nullptr) store_->Close(true);
    store_ = nullptr;
  }

  void Put(const Row& row) {
    dbmg::VError err = mosa::VE_OK;
    Ref<dbmg::CDBZkRecord> r(table_->NewRecord(context_.Get(), &err));
    ASSERT_TRUE(r);
    Field(r.Get(), 1, true)->FromLong(row.type);
    Field(r.Get(), 2, true)->FromLong(row.id);
    if (row.hasData) {
      auto* b = dynamic_cast<mosa::VBlob*>(r->GetFieldValue(3, true));
      b->SetNull(false);
      b->SetSize(0);
      if (!row.data.empty()) b->PutData(row.data.data(), int64_t(row.data.size()), 0);
    }
    Field(r.Get(), 4, true)->FromBoolean(row.littleEndian);
    Field(r.Get(), 5, true)->FromLong(row.stamp);
    Field(r.Get(), 6, true)->FromLong(row.options);
    if (row.hasName) Field(r.Get(), 7, true)->FromString(mosa::VString(row.name.c_str()));
    if (row.hasAttributes) Field(r.Get(), 8, true)->FromString(mosa::VString(row.attributes.c_str()));
    mosa::VTime t;
    t.FromStamp(row.time);
    if (row.time != 0) Field(r.Get(), 9, true)->FromValue(t);
    ASSERT_TRUE(r->Save(&err)) << err;
  }

  std::vector<Row> Rows() {
    std::vector<Row> rows;
    dbmg::VError err = mosa::VE_OK;
    Ref<dbmg::CDBZkSelection> all(table_->SelectAllRecords(context_.Get(), &err));
    all->Sort({{1, true}, {2, true}}, context_.Get(), nullptr);
    for (int64_t i = 1; i <= all->Count(); ++i) {
      Ref<dbmg::CDBZkRecord> r(all->LoadRecordAt(i, false, context_.Get(), &err));
      Row row;
      row.type = Field(r.Get(), 1, false)->GetLong();
      row.id = Field(r.Get(), 2, false)->GetLong();
      auto* b = dynamic_cast<mosa::VBlob*>(r->GetFieldValue(3, false));
      row.hasData = !b->IsNull();
      row.data.resize(size_t(b->GetSize()));
      if (!row.data.empty()) b->GetData(row.data.data(), int64_t(row.data.size()), 0);
      row.littleEndian = Field(r.Get(), 4, false)->GetBoolean();
      row.stamp = Field(r.Get(), 5, false)->GetLong();
      row.options = Field(r.Get(), 6, false)->IsNull() ? 0 : Field(r.Get(), 6, false)->GetLong();
      mosa::VString s;
      if ((row.hasName = !Field(r.Get(), 7, false)->IsNull())) {
        Field(r.Get(), 7, false)->GetString(s);
        row.name = s.ToUTF8();
      }
      if ((row.hasAttributes = !Field(r.Get(), 8, false)->IsNull())) {
        Field(r.Get(), 8, false)->GetString(s);
        row.attributes = s.ToUTF8();
      }
      mosa::VTime t;
      if (!Field(r.Get(), 9, false)->IsNull()) t.FromValue(*Field(r.Get(), 9, false));
      row.time = t.GetStamp();
      rows.push_back(row);
    }
    return rows;
  }
  const Row* Find(int32_t type, int32_t id) {
    rows_ = Rows();
    for (const Row& r : rows_)
      if (r.type == type && r.id == id) return &r;
    return nullptr;
  }

 private:
  Ref<dbmg::CDBZkManager> engine_;
  Ref<dbmg::CDBZkBase> base_, structure_;
  Ref<dbmg::CDBZkTable> table_;
  Ref<dbmg::CDBZkBaseContext> context_;
  CPseudoResDBZk* store_ = nullptr;
  std::vector<Row> rows_;
};

Row TextRow(int32_t id, const std::string& data, int32_t stamp) {
  Row r;
  r.type = int32_t(kTEXT);
  r.id = id;
  r.hasData = true;
  r.data = data;
  r.littleEndian = true;
  r.stamp = stamp;
  r.time = 1700000000123;
  return r;
}

class PseudoResXML : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgressLinesShown(false);
    std::string pattern = std::string(ZK_TEST_BINARY_DIR) + "/resxml-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    export_ = dir_ / "export";
  }
  void TearDown() override {
    SetProgressLinesShown(true);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  bool Export(Structure& s) {
    return ExportPseudoResources(s.Store(), mosa::VFolder(mosa::VFilePath(export_.string() + "/", true)));
  }
  bool Import(Structure& s, const fs::path& xml) {
    return ImportPseudoResources(s.Store(), mosa::VFile(mosa::VFilePath(xml.string())));
  }
  std::vector<std::string> XMLLines() {
    std::vector<std::string> lines;
    const std::string text = ReadFile(export_ / "AllResources.xml");
    size_t from = 0;
    for (size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
      lines.push_back(text.substr(from, at - from));
    EXPECT_EQ(from, text.size()) << "every line ends with CR LF";
    return lines;
  }
  fs::path dir_, export_;
};

TEST(PseudoResTypeFolders, NamesAndTypesBothWays) {
  struct Case {
    uint32_t type;
    const char* name;
  };
  for (const Case& c : {Case{kTEXT, "TEXT_0x54584554"}, Case{0x61622063, "0x63206261"},  // 'ab c'
                        Case{0x2123617A, "!#az_0x7a612321"}, Case{0, "0x00000000"}, Case{1, "0x01000000"}}) {
    EXPECT_EQ(PseudoResTypeFolderName(c.type), c.name);
    EXPECT_EQ(PseudoResTypeOfFolderName(c.name), c.type) << c.name;
  }
  // Only the hexadecimal part (10 characters) reads the same type.
  EXPECT_EQ(PseudoResTypeOfFolderName("0x54584554"), kTEXT);
  EXPECT_EQ(PseudoResTypeOfFolderName("nonsense"), 0u);
}

TEST_F(PseudoResXML, ExportWritesTheIndexAndOneBlobPerRecord) {
  Structure s((dir_ / "a.ZkB").string());
  Row named = TextRow(128, "hello", 7);
  named.hasName = true;
  named.name = "A \"quoted\" <name> & more";
  named.options = 3;
  named.hasAttributes = true;
  named.attributes = "x\ty\x01";  // a control character XML cannot hold is left out
  s.Put(named);
  s.Put(TextRow(129, "", 8));  // no name, options 0, empty data
  ASSERT_TRUE(Export(s));

  EXPECT_EQ(ReadFile(export_ / "TEXT_0x54584554" / "128.blob"), "hello");
  ASSERT_TRUE(fs::exists(export_ / "TEXT_0x54584554" / "129.blob"));
  EXPECT_EQ(fs::file_size(export_ / "TEXT_0x54584554" / "129.blob"), 0u);
  const std::vector<std::string> lines = XMLLines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines.front(), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>");
  EXPECT_EQ(lines[1], "<database>");
  EXPECT_EQ(lines.back(), "</database>");
  std::vector<std::string> text;
  for (const std::string& l : lines)
    if (l.find("TEXT_0x54584554") != std::string::npos) text.push_back(l);
  ASSERT_EQ(text.size(), 2u);
  EXPECT_EQ(text[0],
            "<ressource type=\"TEXT_0x54584554\" id=\"128\" name=\"A &quot;quoted&quot; &lt;name&gt; &amp; more\" "
            "little_endian=\"true\" stamp=\"7\" options=\"3\" attributes=\"x&#9;y\" "
            "modification_time=\"2023-11-14T22:13:20.123Z\" />");
  EXPECT_EQ(text[1],
            "<ressource type=\"TEXT_0x54584554\" id=\"129\" little_endian=\"true\" stamp=\"8\" "
            "modification_time=\"2023-11-14T22:13:20.123Z\" />");
}

TEST_F(PseudoResXML, RoundTripKeepsEveryFieldBookkeepingIncluded) {
  Structure s((dir_ / "a.ZkB").string());
  Row a = TextRow(-3, std::string("\0\1\2", 3), 11);
  a.hasName = true;
  a.name = "line\r\nbreak";
  a.hasAttributes = true;
  a.attributes = "\xC3\xA9&<>";
  a.options = -1;
  s.Put(a);
  Row pict = TextRow(5, "big-endian", 12);
  pict.type = 0x50494354;
  pict.littleEndian = false;
  pict.time = 0;  // null time
  s.Put(pict);
  Row noData = TextRow(6, "", 13);
  noData.hasData = false;
  s.Put(noData);
  ASSERT_EQ(s.Store()->AddResourceData("gone", 4, 0x41424344, 1, nullptr, nullptr, 0), 0);
  ASSERT_EQ(s.Store()->RemoveResource(0x41424344, 1), 0);  // a deletion log entry
  s.CloseStore();  // writes the deletion log record and the counter
  std::vector<Row> exported = s.Rows();
  ASSERT_EQ(exported.size(), 5u);  // 0/0 and 1/1 among them
  s.OpenStore(true);               // read-only: the bookkeeping stays as written
  const uint32_t counter = s.Store()->GetStampCounter();
  ASSERT_TRUE(Export(s));

  Structure fresh((dir_ / "b.ZkB").string());
  ASSERT_TRUE(Import(fresh, export_ / "AllResources.xml"));
  // Counter 2 (given by the store), records put straight in the table with stamps up to 13: the
  // new store's counter never stays below a stamp it holds.
  EXPECT_EQ(counter, 2u);
  EXPECT_EQ(fresh.Store()->GetStampCounter(), 13u);
  ASSERT_EQ(fresh.Store()->GetDeletionLog().size(), 1u);
  EXPECT_EQ(fresh.Store()->GetDeletionLog()[0].type, 0x41424344);
  EXPECT_EQ(fresh.Store()->GetResourceSize(kTEXT, -3), 3);
  fresh.CloseStore();
  // No second open history or deletion log: the new store's own gave way to the exported ones.
  // A record without data comes back with an empty block (its file is empty).
  for (Row& r : exported) r.hasData = true;
  EXPECT_EQ(fresh.Rows(), exported);
}

TEST_F(PseudoResXML, LargeTypesGoIntoGroupsThatTheImportSearches) {
  Structure s((dir_ / "a.ZkB").string());
  for (int32_t id = 1; id <= 1500; ++id) s.Put(TextRow(id, "data " + std::to_string(id), id));
  ASSERT_TRUE(Export(s));
  const fs::path type = export_ / "TEXT_0x54584554";
  EXPECT_EQ(ReadFile(type / "Group0" / "999.blob"), "data 999");  // positions 1-999
  EXPECT_EQ(ReadFile(type / "Group1" / "1000.blob"), "data 1000");
  EXPECT_EQ(ReadFile(type / "Group1" / "1500.blob"), "data 1500");
  EXPECT_FALSE(fs::exists(type / "1.blob"));
  EXPECT_FALSE(fs::exists(type / "Group2"));

  Structure fresh((dir_ / "b.ZkB").string());
  ASSERT_TRUE(Import(fresh, export_ / "AllResources.xml"));
  for (int32_t id : {1, 999, 1000, 1500}) {
    const Row* r = fresh.Find(int32_t(kTEXT), id);
    ASSERT_NE(r, nullptr) << id;
    EXPECT_EQ(r->data, "data " + std::to_string(id));
  }
}

TEST_F(PseudoResXML, AnEarlierExportLeavesNoStaleBlobForTheImport) {
  {
    Structure old((dir_ / "old.ZkB").string());
    for (int32_t id = 1; id <= 1200; ++id) old.Put(TextRow(id, "old", id));
    ASSERT_TRUE(Export(old));
  }
  // The same folder again: first a small type (files in the type folder), then a large one.
  Structure small((dir_ / "small.ZkB").string());
  small.Put(TextRow(1000, "small", 1));
  ASSERT_TRUE(Export(small));
  EXPECT_FALSE(fs::exists(export_ / "TEXT_0x54584554" / "Group1"));
  EXPECT_TRUE(fs::exists(export_ / "TEXT_0x54584554" / "1000.blob"));
  Structure large((dir_ / "large.ZkB").string());
  for (int32_t id = 1; id <= 1001; ++id) large.Put(TextRow(id, "new", id));
  ASSERT_TRUE(Export(large));
  EXPECT_FALSE(fs::exists(export_ / "TEXT_0x54584554" / "1000.blob"));

  Structure fresh((dir_ / "b.ZkB").string());
  ASSERT_TRUE(Import(fresh, export_ / "AllResources.xml"));
  for (const Row& r : fresh.Rows())
    if (uint32_t(r.type) == kTEXT) EXPECT_EQ(r.data, "new") << r.id;
}

TEST_F(PseudoResXML, ImportOfHandWrittenFiles) {
  // Hexadecimal-only types, unknown elements and attributes, missing blobs, links out of the
  // folder, then the end of the document.
  const fs::path root = dir_ / "hand";
  WriteFile(dir_ / "secret.blob", "secret");
  WriteFile(root / "TEXT_0x54584554" / "Sub" / "7.blob", "from a subfolder");
  fs::create_directories(root / "0x41414141");
  fs::create_symlink(dir_ / "secret.blob", root / "0x41414141" / "1.blob");
  fs::create_directory_symlink(dir_, root / "TEXT_0x54584554" / "Link");
  WriteFile(dir_ / "8.blob", "outside");
  WriteFile(root / "AllResources.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\r\n<database>\r\n"
            "<note type=\"0x41414141\" id=\"99\"><ressource type=\"0x41414141\" id=\"98\" /></note>\r\n"
            "<ressource type=\"0x54584554\" id=\"7\" extra=\"x\" stamp=\"4\" little_endian=\"true\" />\r\n"
            "<ressource type=\"TEXT_0x54584554\" id=\"8\" options=\"5\" />\r\n"
            "<ressource type=\"0x41414141\" id=\"1\" />\r\n"
            "</database>\r\n");
  Structure fresh((dir_ / "b.ZkB").string());
  ASSERT_TRUE(Import(fresh, root / "AllResources.xml"));
  const Row* seven = fresh.Find(int32_t(kTEXT), 7);
  ASSERT_NE(seven, nullptr);
  EXPECT_EQ(seven->data, "from a subfolder");
  EXPECT_EQ(seven->stamp, 4);
  EXPECT_TRUE(seven->littleEndian);
  const Row* eight = fresh.Find(int32_t(kTEXT), 8);
  ASSERT_NE(eight, nullptr);
  EXPECT_FALSE(eight->hasData);  // the linked folder is not searched
  EXPECT_EQ(eight->options, 5);
  const Row* linked = fresh.Find(0x41414141, 1);
  ASSERT_NE(linked, nullptr);
  EXPECT_FALSE(linked->hasData);  // a linked file is not read
  EXPECT_EQ(fresh.Find(0x41414141, 98), nullptr);  // inside an unknown element
  EXPECT_EQ(fresh.Find(0x41414141, 99), nullptr);
}

TEST_F(PseudoResXML, MissingOrMalformedFiles) {
  Structure fresh((dir_ / "b.ZkB").string());
  const size_t before = fresh.Rows().size();
  EXPECT_FALSE(Import(fresh, dir_ / "none" / "AllResources.xml"));
  WriteFile(dir_ / "bad" / "AllResources.xml", "<database><ressource type=\"0x54584554\" id=\"1\" /><database>");
  EXPECT_FALSE(Import(fresh, dir_ / "bad" / "AllResources.xml"));
  // What came before the error was read.
  EXPECT_NE(fresh.Find(int32_t(kTEXT), 1), nullptr);
  EXPECT_EQ(fresh.Rows().size(), before + 1);
}

TEST_F(PseudoResXML, ProgressPhasesAndStop) {
  static std::vector<mosa::VRefPtr<VProgressIndicator>> seen;
  seen.clear();
  SetProgressCreatedHook([](VProgressIndicator* p) { seen.push_back(mosa::VRefPtr<VProgressIndicator>::Retained(p)); });
  Structure s((dir_ / "a.ZkB").string());
  s.Put(TextRow(1, "a", 1));
  s.Put(TextRow(2, "b", 2));
  ASSERT_TRUE(Export(s));
  ASSERT_EQ(seen.size(), 1u);
  const std::vector<std::string>& record = seen[0]->GetRecord();
  EXPECT_EQ(record.front(), "message Exporting pseudo-resources");
  EXPECT_NE(std::find(record.begin(), record.end(), "begin 2 TEXT_0x54584554"), record.end());
  EXPECT_EQ(seen[0]->CountPhases(), 0);
  // A stop asked before the first record: nothing but the frame of the document.
  SetProgressCreatedHook([](VProgressIndicator* p) { p->Stop(); });
  ASSERT_TRUE(Export(s));
  SetProgressCreatedHook(nullptr);
  EXPECT_EQ(XMLLines().size(), 3u);
  seen.clear();
}

}  // namespace
