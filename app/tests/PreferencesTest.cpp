// Preference keys, the stacking of settings stores and the setting conversions.
#include <gtest/gtest.h>

#include <climits>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "app/prefs/ZkPreferenceKeys.h"
#include "app/prefs/ZkSettings.h"
#include "platform/mosa/xml/VBagXML.h"
#include "server/clientserver/session/FileRequests.h"
#include "server/clientserver/tests/SessionFixture.h"

namespace {

namespace fs = std::filesystem;

// A delegate keeping its bag in memory and counting writes.
class MemoryDelegate : public mosa::IPreferencesDelegate {
public:
  bool WriteBag(const mosa::VValueBag& bag) override {
    ++writes;
    if (stored != nullptr) stored->Release();
    stored = bag.Clone();
    return true;
  }
  mosa::VValueBag* RetainBag() override { return stored != nullptr ? stored->Clone() : nullptr; }
  ~MemoryDelegate() override {
    if (stored != nullptr) stored->Release();
  }
  mosa::VValueBag* stored = nullptr;
  int writes = 0;
};

// User settings over structure settings over a defaults file.
class StoresTest : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/zkprefs-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    fRoot = pattern;
  }
  void TearDown() override {
    if (fUser != nullptr) fUser->Release();
    if (fStructure != nullptr) fStructure->Release();
    std::error_code ec;
    fs::remove_all(fRoot, ec);
  }
  void MakeStores(const std::string& defaultsXML) {
    mosa::VFile* defaults = nullptr;
    if (!defaultsXML.empty()) {
      const fs::path path = fRoot / "default.ZkSettings";
      FILE* f = fopen(path.c_str(), "wb");
      fwrite(defaultsXML.data(), 1, defaultsXML.size(), f);
      fclose(f);
      defaults = new mosa::VFile(mosa::VFilePath(path.string()));
    }
    fStructure = mosa::VPreferences::Create(&fStructureDelegate, defaults);
    fUser = mosa::VPreferences::Create(&fUserDelegate, fStructure);
    if (defaults != nullptr) defaults->Release();
  }
  fs::path fRoot;
  MemoryDelegate fStructureDelegate, fUserDelegate;
  mosa::VPreferences* fStructure = nullptr;
  mosa::VPreferences* fUser = nullptr;
};

std::string DefaultAsText(const mosa::VPreferences& p, const zkprefs::PrefKeyEntry& e) {
  using namespace zkprefs;
  switch (e.type) {
    case PrefType::kBool: return p.GetValue(*static_cast<const BoolKey*>(e.key)) ? "true" : "false";
    case PrefType::kLong:
    case PrefType::kEnum: return std::to_string(p.GetValue(*static_cast<const LongKey*>(e.key)));
    case PrefType::kWord: return std::to_string(p.GetValue(*static_cast<const WordKey*>(e.key)));
    case PrefType::kLong8: return std::to_string(p.GetValue(*static_cast<const Long8Key*>(e.key)));
    case PrefType::kText: return p.GetValue(*static_cast<const TextKey*>(e.key)).ToUTF8();
    case PrefType::kElementList: return "";
  }
  return "?";
}

TEST_F(StoresTest, EveryKeyReadsItsDefaultFromEmptyStores) {
  MakeStores("");
  const auto& table = zkprefs::PreferenceKeyTable();
  std::map<std::string, int> paths;
  for (const auto& e : table) {
    ++paths[e.key->GetPathText()];
    EXPECT_EQ(DefaultAsText(*fUser, e), e.defaultText) << e.key->GetPathText() << " " << e.key->GetName().View();
    EXPECT_FALSE(fUser->HasAttribute(*e.key, false));
  }
  EXPECT_EQ(paths.size(), 70u);
  EXPECT_EQ(fUser->GetValue(zkprefs::zk::sql::publication::port_number), 19812);
  EXPECT_EQ(fUser->GetValue(zkprefs::zk::web::standalone_server::configuration::port_number), 80);
  EXPECT_EQ(fUser->GetValue(zkprefs::zk::web::remote::log::backup::hourly).ToUTF8(), "");
  EXPECT_EQ(fUser->GetValue(zkprefs::zk::web::standalone_server::log::backup::weekly).ToUTF8(), "1;{0;0}");
  EXPECT_EQ(fUser->GetValue(zkprefs::zk::general::mover::tables), 1);
  EXPECT_EQ(fUser->GetValue(zkprefs::internal::AsciiZeroSuivant::zero), 48);
}

TEST_F(StoresTest, MissingValueFallsThroughUserStructureDefaultsKeyDefault) {
  MakeStores(
      "<?xml version=\"1.0\"?><preferences><com.zk><database><cache size_maximum=\"700\" size_minimum=\"90\" "
      "percentage=\"30\"/></database></com.zk></preferences>");
  namespace cache = zkprefs::zk::database::cache;
  fStructure->SetValue(cache::size_minimum, 120);
  fStructure->SetValue(cache::percentage, 40);
  fUser->SetValue(cache::percentage, 60);
  EXPECT_EQ(fUser->GetValue(cache::percentage), 60);     // user settings
  EXPECT_EQ(fUser->GetValue(cache::size_minimum), 120);  // structure settings
  EXPECT_EQ(fUser->GetValue(cache::size_maximum), 700);  // defaults file
  EXPECT_EQ(fUser->GetValue(cache::size_fixed), 200);    // key default
  EXPECT_TRUE(fUser->HasAttribute(cache::size_maximum, false));
  EXPECT_FALSE(fUser->HasAttribute(cache::size_maximum, true));

  // Flushing writes through the delegate; a new object over it reads the values back.
  EXPECT_TRUE(fUser->Flush(false));
  EXPECT_EQ(fUserDelegate.writes, 1);
  EXPECT_TRUE(fUser->Flush(false));
  EXPECT_EQ(fUserDelegate.writes, 1);  // nothing changed since
  mosa::VPreferences* again = mosa::VPreferences::Create(&fUserDelegate, fStructure);
  EXPECT_EQ(again->GetValue(cache::percentage), 60);
  again->Release();
}

TEST_F(StoresTest, FileStoreRoundTripsThroughXML) {
  const fs::path path = fRoot / "Zk Preferences.ZkPreferences";
  mosa::VFile file{mosa::VFilePath(path.string())};
  mosa::VPreferences* p = mosa::VPreferences::Create(&file, nullptr);
  ASSERT_NE(p, nullptr);
  p->SetValue(zkprefs::zk::method_editor::general::font_name, mosa::VString("Mono & <Co>"));
  p->SetValue(zkprefs::internal::object_lib::thumb_size, int64_t(1) << 40);
  p->SetValue(zkprefs::zk::form_editor::display::rulers, false);
  ASSERT_TRUE(p->Flush(false));
  p->Release();
  p = mosa::VPreferences::Create(&file, nullptr);
  EXPECT_EQ(p->GetValue(zkprefs::zk::method_editor::general::font_name).ToUTF8(), "Mono & <Co>");
  EXPECT_EQ(p->GetValue(zkprefs::internal::object_lib::thumb_size), int64_t(1) << 40);
  EXPECT_FALSE(p->GetValue(zkprefs::zk::form_editor::display::rulers));
  p->Release();
}

// A settings file whose numbers overflow once scaled: the values read are clamped.
namespace {

// A server whose folder kind 42 is a temporary folder, with its file requests, and a client
// connection to it.
class SettingsFolders : public IServedFolders {
 public:
  explicit SettingsFolders(std::string folder) : folder_(std::move(folder)) {}
  std::string FolderPath(int32_t kind, bool) override { return kind == 42 ? folder_ : ""; }
  bool HoldsCode(int32_t) override { return false; }
  bool IsAdministrator(mosa::IRefCountable*) override { return false; }

 private:
  std::string folder_;
};

struct SettingsServer {
  SettingsServer() : folder(MakeFolder()), folders(folder), s(true), client(s) {
    InstallFileRequests(s.registry, &folders);
    ok = !folder.empty() && client.ok;
  }
  ~SettingsServer() {
    client.Close();
    s.Settled();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  static std::string MakeFolder() {
    char dir[] = "/tmp/zk-settings-XXXXXX";
    return mkdtemp(dir) != nullptr ? dir : "";
  }
  void Store(const std::string& bytes) { std::ofstream(folder + "/settings.ZkSettings", std::ios::binary) << bytes; }
  std::string Stored() const {
    std::ifstream f(folder + "/settings.ZkSettings", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  std::string folder;
  SettingsFolders folders;
  Server s;
  LoggedInClient client;
  VZkRemoteConnection& conn = client.conn;
  bool ok = false;
};

}  // namespace

TEST(FlushDelay, OverflowingSettingsFileIsClamped) {
  SettingsServer server;
  ASSERT_TRUE(server.ok);
  server.Store("<?xml version=\"1.0\" encoding=\"UTF-8\"?><preferences><com.zk><database><cache "
               "flush_buffer_delay=\"200000000000000\"/></database><server><network><client_server "
               "connections_timeout=\"2147483647\"/></network></server></com.zk></preferences>");
  VDBRemoteSettingsDelegate delegate(&server.conn, UserSettingsFileName());
  mosa::VPreferences* settings = mosa::VPreferences::Create(&delegate, static_cast<mosa::VFile*>(nullptr));
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(GetFlushBufferDelay(*settings), INT32_MAX);
  const int32_t timeout = settings->GetValue(zkprefs::zk::server::network::client_server::connections_timeout);
  EXPECT_EQ(timeout, INT32_MAX);
  EXPECT_EQ(ScaleSettingNumber(timeout, 60), INT32_MAX);
  settings->Release();
}

TEST(FlushDelay, TextAndMilliseconds) {
  const struct {
    const char* text;
    int32_t ms;
  } reads[] = {{"20s", 20000},
               {"5", 300000},
               {"90s", 90000},
               {"", 0},
               {"-2", -120000},
               // Beyond 32 bits, or beyond 64 bits once scaled: clamped, never overflowed.
               {"40000", INT32_MAX},
               {"200000000000000", INT32_MAX},
               {"-200000000000000", INT32_MIN},
               {"9223372036854775807", INT32_MAX},
               {"99999999999999999999999s", INT32_MAX},
               {"-99999999999999999999999s", INT32_MIN}};
  for (const auto& r : reads) EXPECT_EQ(ParseFlushBufferDelay(r.text), r.ms) << r.text;
  const struct {
    long long value;
    int32_t unit, scaled;
  } scales[] = {{2, 60, 120}, {-3, 60, -180}, {INT32_MAX, 60, INT32_MAX}, {INT32_MIN, 60, INT32_MIN},
                {LLONG_MAX, 60000, INT32_MAX}, {LLONG_MIN, 1000, INT32_MIN}};
  for (const auto& c : scales) EXPECT_EQ(ScaleSettingNumber(c.value, c.unit), c.scaled) << c.value;
  const struct {
    int32_t ms;
    const char* text;
  } writes[] = {{120000, "2"}, {90000, "90s"}, {0, "0"}, {20000, "20s"}};
  for (const auto& w : writes) EXPECT_EQ(FormatFlushBufferDelay(w.ms), w.text) << w.ms;

  mosa::VPreferences* settings = mosa::VPreferences::Create();
  EXPECT_EQ(GetFlushBufferDelay(*settings), 20000);  // the key's default "20s"
  SetFlushBufferDelay(*settings, 120000);
  EXPECT_EQ(settings->GetValue(zkprefs::zk::database::cache::flush_buffer_delay).ToUTF8(), "2");
  EXPECT_EQ(GetFlushBufferDelay(*settings), 120000);
  settings->Release();
}

TEST(CompatibilityKeys, VersionThresholds) {
  mosa::VPreferences* settings = mosa::VPreferences::Create();
  std::vector<std::string> paths, names;
  std::vector<int32_t> kinds;
  const struct {
    int32_t version;
    size_t count;
  } cases[] = {{0, 0}, {14, 18}, {15, 11}, {17, 1}, {20, 0}};
  for (const auto& c : cases) {
    GetSettingsCompatibilityKeys(c.version, settings, false, paths, names, kinds);
    EXPECT_EQ(paths.size(), c.count) << c.version;
    EXPECT_EQ(names.size(), paths.size());
    EXPECT_EQ(kinds.size(), paths.size());
  }
  GetSettingsCompatibilityKeys(14, settings, false, paths, names, kinds);
  EXPECT_EQ(paths[0], "/preferences/com.zk/interface/misc");
  EXPECT_EQ(names[0], "fields_enterable_in_dialogs");
  EXPECT_EQ(kinds[0], 6);
  EXPECT_EQ(kinds[2], 9);  // platform
  EXPECT_EQ(paths[7], "/preferences/com.zk/web/standalone_server/misc");
  GetSettingsCompatibilityKeys(14, settings, true, paths, names, kinds);
  EXPECT_EQ(paths[7], "/preferences/com.zk/web/remote/misc");

  // Changed values are listed whatever the version.
  settings->SetValue(zkprefs::zk::interface::misc::platform, 2);
  settings->SetValue(zkprefs::zk::database::misc::unicode_mode, false);
  GetSettingsCompatibilityKeys(20, settings, false, paths, names, kinds);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], "platform");
  EXPECT_EQ(names[1], "unicode_mode");
  GetSettingsCompatibilityKeys(20, nullptr, false, paths, names, kinds);
  EXPECT_TRUE(paths.empty());
  settings->Release();
}

TEST(InputFormShortcuts, DefaultsAndModifiers) {
  mosa::VPreferences* settings = mosa::VPreferences::Create();
  uint16_t record[6];
  uint8_t legacy[92] = {};
  ReadInputFormShortcuts(*settings, record, legacy);
  const uint16_t expected[6] = {11311, 0x300, 19459, 0, 13595, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(record[i], expected[i]) << i;
  EXPECT_EQ(std::memcmp(legacy + 6, expected, 12), 0);
  EXPECT_EQ(legacy[5], 0);
  EXPECT_EQ(legacy[18], 0);
  settings->SetValue(zkprefs::zk::interface::shortcuts::cancel_input_form::ctrl, true);
  settings->SetValue(zkprefs::zk::interface::shortcuts::cancel_input_form::alt, true);
  ReadInputFormShortcuts(*settings, record, nullptr);
  EXPECT_EQ(record[5], 0x1800);
  settings->Release();
}

class SettingsPathTest : public StoresTest {
protected:
  void WritePages(const std::string& xml) {
    fPages = (fRoot / "PreferencesPages.xml").string();
    FILE* f = fopen(fPages.c_str(), "wb");
    fwrite(xml.data(), 1, xml.size(), f);
    fclose(f);
  }
  std::string fPages;
};

TEST_F(SettingsPathTest, PathsResolveToPagesAndKinds) {
  WritePages(
      "<prefs_pages>"
      "<item_legacy old_path=\"/Old/Backup\" new_path=\"/Database/Backup\"/>"
      "<item_legacy old_path=\"/A\" new_path=\"/B\"/>"
      "<item_legacy old_path=\"/B\" new_path=\"/Database/Backup\"/>"
      "<item path=\"/Database/Backup\" kind=\"2\" page=\"7\"/>"
      "<item path=\"/B\" kind=\"1\" page=\"3\"/>"
      "<item path=\"/Odd\" kind=\"5\" page=\"4\"/>"
      "</prefs_pages>");
  const struct {
    const char* path;
    int32_t kind, page;
  } cases[] = {
      {"/Database/Backup", 2, 7}, {"  /Database/Backup \t", 2, 7}, {"Database/Backup", 2, 7},
      {"/Database/Backup///", 2, 7}, {"/Old/Backup", 2, 7}, {"/A", 1, 3},  // one mapping step only
      {"/Odd", 9, 4},             {"/", 9, 1},              {"//", 9, 1},      {"", 9, 1}, {"/Nothing", 9, 1},
  };
  for (const auto& c : cases) {
    int32_t kind = 9, page = 99;
    ResolveSettingsPathWithFile(mosa::VString(c.path), fPages, kind, page);
    EXPECT_EQ(kind, c.kind) << c.path;
    EXPECT_EQ(page, c.page) << c.path;
  }
  EXPECT_EQ(NormalizeSettingsPath("//"), "");
  // A missing or foreign file selects nothing.
  WritePages("<other><item path=\"/Database/Backup\" kind=\"2\" page=\"7\"/></other>");
  int32_t kind = 9, page = 99;
  ResolveSettingsPathWithFile(mosa::VString("/Database/Backup"), fPages, kind, page);
  EXPECT_EQ(kind, 9);
  EXPECT_EQ(page, 1);
}

TEST(RemoteSettings, RequestsAndMalformedReplies) {
  SettingsServer server;
  ASSERT_TRUE(server.ok);
  VDBRemoteSettingsDelegate delegate(&server.conn, UserSettingsFileName());
  mosa::VValueBag bag;
  bag.SetLong("size", 5);
  ASSERT_TRUE(delegate.WriteBag(bag));
  // The file of folder kind 42 on the server.
  EXPECT_EQ(server.Stored().rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><preferences", 0), 0u);
  mosa::VValueBag* back = delegate.RetainBag();
  ASSERT_NE(back, nullptr);
  int32_t size = 0;
  EXPECT_TRUE(back->GetLong("size", size));
  EXPECT_EQ(size, 5);
  back->Release();
  server.Store("<preferences><unclosed></preferences>");
  EXPECT_EQ(delegate.RetainBag(), nullptr);
  server.Store("");
  EXPECT_EQ(delegate.RetainBag(), nullptr);
  EXPECT_EQ(delegate.RetainUpdatedBag(), nullptr);
  // No file on the server; no connection.
  std::filesystem::remove(server.folder + "/settings.ZkSettings");
  EXPECT_EQ(delegate.RetainBag(), nullptr);
  VDBRemoteSettingsDelegate none(nullptr, UserSettingsFileName());
  EXPECT_FALSE(none.WriteBag(bag));
  EXPECT_EQ(none.RetainBag(), nullptr);
}

TEST(BagXML, ExternalEntitiesAreNotLoaded) {
  const std::string xml =
      "<?xml version=\"1.0\"?><!DOCTYPE preferences [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
      "<preferences a=\"&x;\"/>";
  mosa::VValueBag* bag = mosa::ReadBagFromXML(xml, "preferences");
  if (bag != nullptr) {
    mosa::VString a;
    bag->GetString("a", a);
    EXPECT_EQ(a.ToUTF8().find("root"), std::string::npos);
    bag->Release();
  }
}

}  // namespace
