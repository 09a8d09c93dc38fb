// The compiled resources of the package read back through the program's readers, and the
// compiler's refusals of bad sources.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/containers/VListOf.h"
#include "core/base/files/VFileDialogFilter.h"
#include "core/base/resources/VMacResFile.h"
#include "core/base/system/Shortcuts.h"
#include "core/views/VShortcut.h"
#include "core/base/system/VSystem.h"
#include "core/base/tests/ApplicationResources.h"
#include "core/base/text-conversion/LocalizedStrings.h"
#include "core/base/text-conversion/PStringText.h"
#include "core/base/values/VArrayNumeric.h"
#include "core/text/tests/IntlTestSupport.h"
#include "platform/mac/resources/ResourceManager.h"
#include "platform/mac/script/TextUtilities.h"
#include "platform/wm/Cursor.h"
#include "resources/swap/SwapResourceTypes.h"
#include "resources/tests/SwapTestSupport.h"
#include "tools/testsupport/ProgramPaths.h"

namespace oldmosa {
namespace {

// The program's byte-order flippers and swap rules, as start-up installs them: compiled data
// is big-endian and reaches the readers native.
const bool kFlippersInstalled = InstallResourceFlippers() == noErr && LoadShippedSwapRules() == 0;

namespace fs = std::filesystem;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Utf8(const mosa::VString& s) {
  std::string out;
  for (int32_t i = 0; i < s.GetLength(); ++i) {
    char32_t c = s[i];
    if (c < 0x80) out.push_back(char(c));
    else if (c < 0x800) { out.push_back(char(0xC0 | c >> 6)); out.push_back(char(0x80 | (c & 0x3F))); }
    else { out.push_back(char(0xE0 | c >> 12)); out.push_back(char(0x80 | (c >> 6 & 0x3F))); out.push_back(char(0x80 | (c & 0x3F))); }
  }
  return out;
}

mosa::VString FromUtf8(const std::string& s) {
  mosa::VString v;
  v.FromCString(s.c_str());
  return v;
}

std::string Unescape(std::string s) {
  static const std::vector<std::pair<std::string, std::string>> entities = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#10;", "\n"}, {"&#9;", "\t"}, {"&#13;", "\r"}, {"&amp;", "&"}};
  for (auto& [from, to] : entities)
    for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
  return s;
}

// Reads the compiled XLIFF by its documented convention; stands in for the application's
// localisation manager during these tests.
class XliffReader : public ILocalizationManager {
 public:
  explicit XliffReader(const std::string& path) {
    std::string x = ReadText(path);
    // Groups are cut by plain search: a lazy "any text" pattern recurses once per character of
    // the body in std::regex and overflows the stack on large groups.
    std::regex header(R"re(^<group restype="(x-zk-[a-z]+)"(?: resname="([^"]*)")?>$)re");
    std::regex unit(R"re(<trans-unit id="([^"]*)"(?: resname="([^"]*)")?><source>[^<]*</source><target>([^<]*)</target></trans-unit>)re");
    const std::string open = "<group restype=\"", close = "</group>";
    for (size_t at = x.find(open); at != std::string::npos; at = x.find(open, at)) {
      const size_t headerEnd = x.find('>', at), bodyEnd = x.find(close, at);
      if (headerEnd == std::string::npos || bodyEnd == std::string::npos) break;
      const std::string head = x.substr(at, headerEnd + 1 - at);
      at = bodyEnd + close.size();
      std::smatch g;
      if (!std::regex_match(head, g, header)) continue;
      std::string kind = g[1], name = Unescape(g[2]), body = x.substr(headerEnd + 1, bodyEnd - headerEnd - 1);
      for (std::sregex_iterator u(body.begin(), body.end(), unit), end; u != end; ++u) {
        std::string text = Unescape((*u)[3]);
        if (kind == "x-zk-strsharp") lists[std::atoi(name.c_str())][std::atoi(std::string((*u)[2]).c_str())] = text;
        else if (kind == "x-zk-ordered") groups[name].push_back(text);
        else if (kind == "x-zk-keys") keys[Unescape((*u)[2])] = text;
      }
    }
  }
  bool LocalizeSTRSharp(int16_t listId, int16_t item, mosa::VString& out) override {
    auto l = lists.find(listId);
    if (l == lists.end()) return false;
    auto i = l->second.find(item);
    if (i == l->second.end()) return false;
    out = FromUtf8(i->second);
    return true;
  }
  bool LocalizeStringWithKey(const mosa::VString& key, mosa::VString& out) override {
    auto k = keys.find(Utf8(key));
    if (k == keys.end()) return false;
    out = FromUtf8(k->second);
    return true;
  }
  std::map<int, std::map<int, std::string>> lists;
  std::map<std::string, std::vector<std::string>> groups;
  std::map<std::string, std::string> keys;
};

std::string Resources() { return ZK_APP_RESOURCES_DIR; }

uint32_t Code(const char* s) {
  return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 | uint8_t(s[3]);
}

// Every (list, items) the program's code asks for in the class library and the resources
// layer; items given as ranges.
struct ListUse {
  int16_t list;
  std::vector<std::pair<int16_t, int16_t>> ranges;
};
const std::vector<ListUse> kListUses = {
    {149, {{1, 10}}},
    {56, {{5, 7}}},
    {9000, {{2, 31}, {33, 35}, {37, 37}}},
    {9002, {{1, 4}}},
    {9003, {{1, 2}}},
    {9004, {{3, 3}}},
    {4, {{1, 1}}},
    {34, {{1, 12}}},
    {104, {{1, 31}, {33, 39}}},
    {404, {{1, 8}}},
    {10132, {{2, 18}}},
    {872, {{1, 12}}},
    {22, {{15, 15}, {19, 24}, {33, 34}, {37, 38}, {40, 41}}},
    {431, {{1, 8}}},
    {440, {{5, 5}}},
    {441, {{4, 4}}},
    {8, {{218, 224}, {279, 280}}},
    {29, {{1, 1}}},
    {35, {{1, 1}, {5, 5}}},
    {50, {{7, 9}}},
    {90, {{1, 13}, {19, 19}, {21, 28}, {47, 54}}},
    {73, {{1, 1}}},
    {74, {{1, 1}}},
    {75, {{1, 1}}},
    {82, {{1, 1}}},
    {148, {{1, 1}}},
    {156, {{1, 1}}},
    {91, {{1, 1}}},
    {92, {{1, 1}, {6, 8}}},
    {93, {{1, 1}}},
    {94, {{1, 1}}},
    {100, {{11, 11}}},
    {142, {{3, 5}}},
    {143, {{2, 2}, {5, 5}}},
    {159, {{1, 1}}},
    {306, {{3, 5}}},
    {659, {{6, 6}}},
    {852, {{4, 4}, {10, 13}, {29, 29}}},
    {868, {{1, 3}}},
    {1095, {{1, 1}}},
    {8007, {{1, 3}}},
    {8010, {{1, 10}}},
    {8011, {{1, 7}, {9, 10}, {15, 18}, {20, 23}}},
    {8012, {{1, 1}}},
    {8013, {{1, 1}}},
    {8014, {{1, 1}}},
    {8022, {{1, 1}}},
};
const std::vector<const char*> kKeys = {
    "AppCommonCheckingFolders", "AppCommonCheckingFiles", "AppCommonDownloadingFiles", "AppCommonDownloadingBytes",
    "AppCommonDecompressingFiles", "AppCommonBuildresCache", "AppCommonUploading", "ConfirmUpdateResources",
    "CommonYes", "CommonNo", "Error9500", "Error-10517"};

class ResourceDataTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetIndexedStringCache(); }
  void TearDown() override {
    SetLocalizationManager(nullptr);
    ResetIndexedStringCache();
  }
  test::IntlEnvironmentScope fIntl;
};

TEST_F(ResourceDataTest, EveryNamedListItemAndKeyIsLocalised) {
  ASSERT_NE(IntlInit(1033), nullptr);
  XliffReader xliff(Resources() + "/en.lproj/zkapp.xlf");
  SetLocalizationManager(&xliff);
  for (const ListUse& use : kListUses)
    for (auto [first, last] : use.ranges)
      for (int16_t item = first; item <= last; ++item) {
        mosa::VString text;
        GetLocalizedSTRString(use.list, item, text);
        EXPECT_NE(Utf8(text).rfind("STR# ", 0), 0u) << "list " << use.list << " item " << item;
        EXPECT_FALSE(text.IsEmpty()) << "list " << use.list << " item " << item;
      }
  for (const char* key : kKeys) {
    std::string text = Utf8(LocalizeXliffKey(FromUtf8(key)));
    EXPECT_NE(text.rfind(":xliff:", 0), 0u) << key;
  }
  EXPECT_NE(Utf8(LocalizeXliffKey(FromUtf8("Error-10517"))).find("{folder_name}"), std::string::npos);
  ASSERT_EQ(xliff.groups["DatabaseMethodNames"].size(), 14u);
  std::set<std::string> methods(xliff.groups["DatabaseMethodNames"].begin(), xliff.groups["DatabaseMethodNames"].end());
  EXPECT_EQ(methods.size(), 14u);
  // A missing entry still shows its fallback: the check above can fail.
  mosa::VString missing;
  GetLocalizedSTRString(306, 99, missing);
  EXPECT_EQ(Utf8(missing), "STR# 306,99");
}

TEST_F(ResourceDataTest, ClassicListsMatchTheirXliffEntries) {
  ASSERT_NE(IntlInit(1033), nullptr);
  XliffReader xliff(Resources() + "/en.lproj/zkapp.xlf");
  test::ScopedResourceFile app;
  test::ScopedResourceFile library("ClassLibrary.rsrc", false);
  ASSERT_NE(app.RefNum(), -1);
  ASSERT_NE(library.RefNum(), -1);
  VMacResFile appFile(app.RefNum()), libraryFile(library.RefNum());
  const ResFileRefNum saved = CurResFile();
  for (auto& [list, items] : xliff.lists) {
    const bool inApp = appFile.HasResource(MacFourCC("STR#"), int16_t(list));
    ASSERT_TRUE(inApp || libraryFile.HasResource(MacFourCC("STR#"), int16_t(list))) << list;
    UseResFile(inApp ? app.RefNum() : library.RefNum());
    for (auto& [item, text] : items) {
      uint8_t classic[256];
      GetIndString(classic, int16_t(list), int16_t(item));
      EXPECT_EQ(Utf8(PStringToVString(classic)), text) << "list " << list << " item " << item;
    }
  }
  UseResFile(saved);
  // Without a localisation manager the lists come from the application's own file.
  mosa::VString text;
  GetLocalizedSTRString(149, 7, text);
  EXPECT_EQ(Utf8(text), ":");
  GetLocalizedSTRString(104, 39, text);
  EXPECT_EQ(Utf8(text), "\u25CA");
  // Keywords and terms fit their slots and the rule keywords are distinct.
  std::set<std::string> keywords;
  for (int item = 2; item <= 18; ++item) keywords.insert(xliff.lists[10132][item]);
  EXPECT_EQ(keywords.size(), 17u);
  for (auto& [item, term] : xliff.lists[104]) {
    uint8_t buf[256];
    GetIndexedPString(buf, 104, int16_t(item));
    EXPECT_LE(buf[0], 3) << item;
  }
}

// (type, id) lines of the sources, the generated command names included, by classic file.
std::map<std::string, std::set<std::pair<uint32_t, int16_t>>> AuthoredResources() {
  std::map<std::string, std::set<std::pair<uint32_t, int16_t>>> out;
  std::regex file(R"re(^file "([^"]+)")re"), resource(R"re(^'(.{4})' (-?[0-9]+))re");
  std::vector<fs::path> sources{ZK_COMMAND_NAMES_SOURCE};
  for (const auto& entry : fs::directory_iterator(ZK_RESOURCE_DATA_DIR))
    if (entry.path().extension() == ".r") sources.push_back(entry.path());
  for (const fs::path& source : sources) {
    std::ifstream in(source);
    std::string line, current;
    std::smatch m;
    while (std::getline(in, line)) {
      if (std::regex_search(line, m, file)) current = m[1];
      else if (std::regex_search(line, m, resource))
        out[current].insert({Code(std::string(m[1]).c_str()), int16_t(std::stoi(m[2]))});
    }
  }
  return out;
}

std::set<std::pair<uint32_t, int16_t>> Listed(VResourceFile& file) {
  std::set<std::pair<uint32_t, int16_t>> out;
  std::unique_ptr<VArrayLong> types(file.GetTypes());
  if (types == nullptr) return out;
  for (int32_t t = 1; t <= types->GetCount(); ++t) {
    std::unique_ptr<VArrayWord> ids(file.GetResourceIDs(uint32_t(types->GetLong(t))));
    for (int32_t i = 1; ids != nullptr && i <= ids->GetCount(); ++i)
      out.insert({uint32_t(types->GetLong(t)), ids->GetWord(i)});
  }
  return out;
}

TEST_F(ResourceDataTest, FilesHoldExactlyTheAuthoredResources) {
  auto authored = AuthoredResources();
  ASSERT_EQ(authored.size(), 2u);
  // The class library's file also holds the generated international tables.
  auto& library = authored["ClassLibrary.rsrc"];
  library.insert({MacFourCC("XDLC"), 128});
  library.insert({MacFourCC("XDLN"), 128});
  for (int16_t id : {0, 1055, 1068})
    for (const char* t : {"uprn", "upra", "lwrn", "lwra"}) library.insert({Code(t), id});
  for (int16_t id = 0; id <= 3; ++id) library.insert({MacFourCC("uset"), id});
  for (auto& [name, expected] : authored) {
    test::ScopedResourceFile opened(name, false);
    ASSERT_NE(opened.RefNum(), -1) << name;
    VMacResFile file(opened.RefNum());
    EXPECT_EQ(Listed(file), expected) << name;
  }
}

TEST_F(ResourceDataTest, LandedReadersTakeTheCompiledRecords) {
  ASSERT_NE(IntlInit(1033), nullptr);
  test::ScopedResourceFile app;
  ASSERT_NE(app.RefNum(), -1);
  VMacResFile file(app.RefNum());

  VArrayListPtrOf<VShortcut> shortcuts;
  LoadShortcuts(&shortcuts, &file, 128);
  ASSERT_EQ(shortcuts.GetCount(), 6);
  std::set<int32_t> commands;
  for (int32_t i = 1; i <= shortcuts.GetCount(); ++i) commands.insert(shortcuts.GetAt(i)->GetCommand());
  shortcuts.RemoveAll(false);
  EXPECT_EQ(commands, (std::set<int32_t>{1, 2, 3, 4, 5, 7}));

  UseResFile(app.RefNum());
  VSystem system;
  system.LoadFileTypeMappings();
  const std::vector<std::pair<const char*, const char*>> mapped = {
      {"a.txt", "TEXT"}, {"a.csv", "CSV "}, {"a.xml", "XML "}, {"a.html", "HTML"}, {"a.json", "JSON"},
      {"a.pdf", "PDF "}, {"a.png", "PNG "}, {"a.jpg", "JPEG"}, {"a.gif", "GIF "}, {"a.tif", "TIFF"},
      {"a.bmp", "BMP "}, {"a.svg", "SVG "}, {"a.zka", "ZKAR"}};
  for (auto [name, type] : mapped)
    EXPECT_EQ(system.GetTypeOfExtension(VSystem::GetExtensionCode(name)), Code(type)) << name;

  VPutFileDialogFilter put(&file, 128, false);
  ASSERT_EQ(put.CountFilters(), 4);
  EXPECT_NE(put.GetFilter(1), nullptr);
}

// The bytes of one resource of an open file; empty when it is missing.
std::vector<uint8_t> ResourceBytes(VResourceFile& file, uint32_t type, int16_t id) {
  std::vector<uint8_t> out;
  Handle h = file.GetResource(type, id, nullptr);
  if (h == nullptr) return out;
  const auto* p = static_cast<const uint8_t*>(file.LockResource(h));
  out.assign(p, p + file.GetResourceSize(h));
  file.UnlockResource(h);
  file.ReleaseResource(h);
  return out;
}

uint32_t Big(const std::vector<uint8_t>& b, size_t at, int size) {
  uint32_t v = 0;
  for (int i = 0; i < size; ++i) v = v << 8 | b.at(at + size_t(i));
  return v;
}

// Image resources of the sources: pixel rows and colours of each (type, id).
struct SourceImage {
  std::map<char, std::array<uint16_t, 3>> colours;
  std::vector<std::string> rows;
  int hotV = 0, hotH = 0;
};
std::map<std::pair<std::string, int>, SourceImage> SourceImages() {
  std::map<std::pair<std::string, int>, SourceImage> out;
  std::regex start(R"re(^'(CURS|cicn)' (-?[0-9]+))re"), row(R"re(^  "([^"]*)")re"),
      colour(R"re(^  colour (.) (\S+) (\S+) (\S+))re"), hot(R"re(^  hotspot ([0-9]+) ([0-9]+))re");
  for (const auto& entry : fs::directory_iterator(ZK_RESOURCE_DATA_DIR)) {
    if (entry.path().extension() != ".r") continue;
    std::ifstream in(entry.path());
    std::string line;
    SourceImage* current = nullptr;
    std::smatch m;
    while (std::getline(in, line)) {
      if (std::regex_search(line, m, start)) current = &out[{m[1], std::stoi(m[2])}];
      else if (line == "end") current = nullptr;
      else if (current == nullptr) continue;
      else if (std::regex_search(line, m, row)) current->rows.push_back(m[1]);
      else if (std::regex_search(line, m, hot)) { current->hotV = std::stoi(m[1]); current->hotH = std::stoi(m[2]); }
      else if (std::regex_search(line, m, colour))
        current->colours[std::string(m[1])[0]] = {uint16_t(std::stoul(m[2], nullptr, 0)),
                                                  uint16_t(std::stoul(m[3], nullptr, 0)),
                                                  uint16_t(std::stoul(m[4], nullptr, 0))};
    }
  }
  return out;
}

// Decodes a stored colour icon the way the picture conversion reads one: rows of "r,g,b" or
// "-" for a pixel whose mask bit is clear. Fails the test on a record that does not hold.
std::vector<std::vector<std::string>> DecodeColourIcon(const std::vector<uint8_t>& b, int& depth) {
  std::vector<std::vector<std::string>> out;
  EXPECT_GE(b.size(), 82u);
  if (b.size() < 82) return out;
  const int pixRowBytes = int(Big(b, 4, 2) & 0x3FFF);
  EXPECT_NE(Big(b, 4, 2) & 0x8000, 0u) << "pixel map flag";
  const int top = int16_t(Big(b, 6, 2)), left = int16_t(Big(b, 8, 2));
  const int h = int16_t(Big(b, 10, 2)) - top, w = int16_t(Big(b, 12, 2)) - left;
  EXPECT_EQ(Big(b, 30, 2), 0u) << "indexed pixels";
  depth = int(Big(b, 32, 2));
  const int maskRowBytes = int(Big(b, 54, 2)), iconRowBytes = int(Big(b, 68, 2));
  EXPECT_GE(maskRowBytes * 8, w);
  EXPECT_GE(iconRowBytes * 8, w);
  EXPECT_GE(pixRowBytes * 8, w * depth);
  const size_t table = 82 + size_t(h) * size_t(maskRowBytes + iconRowBytes);
  if (table + 8 > b.size()) { ADD_FAILURE() << "no colour table"; return out; }
  const int entries = int(Big(b, table + 6, 2)) + 1;
  const size_t pixels = table + 8 + size_t(entries) * 8;
  EXPECT_EQ(b.size(), pixels + size_t(h) * size_t(pixRowBytes)) << "the record ends with its pixels";
  if (b.size() < pixels + size_t(h) * size_t(pixRowBytes)) return out;
  std::map<uint32_t, std::string> colours;
  for (int i = 0; i < entries; ++i) {
    const size_t e = table + 8 + size_t(i) * 8;
    colours[Big(b, e, 2)] = std::to_string(Big(b, e + 2, 2)) + "," + std::to_string(Big(b, e + 4, 2)) + "," +
                            std::to_string(Big(b, e + 6, 2));
  }
  for (int y = 0; y < h; ++y) {
    std::vector<std::string> row;
    for (int x = 0; x < w; ++x) {
      const uint8_t maskByte = b[82 + size_t(y * maskRowBytes + x / 8)];
      const uint8_t byte = b[pixels + size_t(y * pixRowBytes + x * depth / 8)];
      const uint32_t index = uint32_t(byte >> (8 - depth - x * depth % 8)) & ((1u << depth) - 1);
      if ((maskByte & (0x80 >> (x % 8))) == 0) row.push_back("-");
      else row.push_back(colours.count(index) ? colours[index] : "0,0,0");
    }
    out.push_back(row);
  }
  return out;
}

TEST_F(ResourceDataTest, ColourIconsOfTheLooksDecodeToTheirSourcePixels) {
  test::ScopedResourceFile library("ClassLibrary.rsrc", false);
  ASSERT_NE(library.RefNum(), -1);
  VMacResFile file(library.RefNum());
  std::vector<std::string> names = {"ArrowLeft", "ArrowRight", "ArrowTop", "ArrowBottom",
                                    "ArrowLeftMac", "ArrowRightMac", "ArrowTopMac", "ArrowBottomMac"};
  for (const char* prefix : {"WinCheck", "WinRadio", "CopCheck", "CopRadio"})
    for (const char* suffix : {"Normal", "Checked", "Mixed", "PushedNormal", "PushedChecked", "PushedMixed",
                               "DisabledNormal", "DisabledChecked", "DisabledMixed"})
      names.push_back(std::string(prefix) + suffix);
  auto sources = SourceImages();
  std::set<std::vector<std::vector<std::string>>> looks;
  for (const std::string& name : names) {
    const int16_t id = file.GetIDByCName(MacFourCC("cicn"), name.c_str());
    ASSERT_NE(id, -1) << name;
    int depth = 0;
    auto decoded = DecodeColourIcon(ResourceBytes(file, MacFourCC("cicn"), id), depth);
    const SourceImage& source = sources[{"cicn", id}];
    ASSERT_EQ(decoded.size(), source.rows.size()) << name;
    EXPECT_TRUE(depth == 1 || depth == 2 || depth == 4 || depth == 8) << name;
    EXPECT_LE(decoded.size(), 14u) << name;  // fits the parts that centre or place it
    for (size_t y = 0; y < decoded.size(); ++y) {
      ASSERT_EQ(decoded[y].size(), source.rows[y].size()) << name;
      for (size_t x = 0; x < decoded[y].size(); ++x) {
        const char c = source.rows[y][x];
        std::string expected = "-";
        if (c != '.') {
          const auto& rgb = source.colours.at(c);
          expected = std::to_string(rgb[0]) + "," + std::to_string(rgb[1]) + "," + std::to_string(rgb[2]);
        }
        EXPECT_EQ(decoded[y][x], expected) << name << " at " << x << "," << y;
      }
    }
    if (name.find("Arrow") == std::string::npos) looks.insert(decoded);
  }
  // Every state of a check box or radio button looks different from the others of its set.
  EXPECT_EQ(looks.size(), 36u);
  // A name that the file lacks finds nothing.
  EXPECT_EQ(file.GetIDByCName(MacFourCC("cicn"), "WinCheckUnknown"), -1);
}

TEST_F(ResourceDataTest, CursorsReadThroughTheCursorReader) {
  test::ScopedResourceFile library("ClassLibrary.rsrc", false);
  ASSERT_NE(library.RefNum(), -1);
  VMacResFile file(library.RefNum());
  auto sources = SourceImages();
  // The tool bar drag, drag-and-drop feedback, column and row resizing, split boundaries.
  for (int16_t id : {601, 9001, 9008, 9009, 9010, 9011}) {
    auto bytes = ResourceBytes(file, MacFourCC("CURS"), id);
    ASSERT_EQ(bytes.size(), 68u) << id;
    wm::CursorImage image;
    ASSERT_TRUE(wm::CursorImage::FromCURS(bytes.data(), bytes.size(), &image)) << id;
    const SourceImage& source = sources[{"CURS", id}];
    ASSERT_EQ(source.rows.size(), 16u) << id;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const char c = source.rows[size_t(y)][size_t(x)];
        EXPECT_EQ((image.data[y] >> (15 - x) & 1) != 0, c == 'k') << id << " at " << x << "," << y;
        EXPECT_EQ((image.mask[y] >> (15 - x) & 1) != 0, c != '.') << id << " at " << x << "," << y;
      }
    EXPECT_EQ(image.hotSpot.v, source.hotV) << id;
    EXPECT_EQ(image.hotSpot.h, source.hotH) << id;
    // The hot spot lies on a pixel the cursor shows.
    EXPECT_NE(image.mask[image.hotSpot.v] >> (15 - image.hotSpot.h) & 1, 0) << id;
  }
}

TEST_F(ResourceDataTest, PaperSizesAndTranscriptionsHoldTheirLayouts) {
  ASSERT_NE(IntlInit(1033), nullptr);
  test::ScopedResourceFile app;
  ASSERT_NE(app.RefNum(), -1);
  VMacResFile file(app.RefNum());

  // 'SCD#' 852: a count, then width, height and a 32-byte name per size; native once loaded.
  ASSERT_TRUE(kFlippersInstalled);
  auto sizes = ResourceBytes(file, MacFourCC("SCD#"), 852);
  ASSERT_GE(sizes.size(), 2u);
  auto native16 = [&](size_t at) {
    int16_t v;
    std::memcpy(&v, sizes.data() + at, 2);
    return v;
  };
  const size_t count = size_t(native16(0));
  ASSERT_GT(count, 0u);
  ASSERT_EQ(sizes.size(), 2 + count * 36);
  std::set<std::string> names;
  std::vector<std::pair<int, int>> dimensions;
  for (size_t i = 0; i < count; ++i) {
    const size_t at = 2 + i * 36;
    const int width = native16(at), height = native16(at + 2);
    const uint8_t length = sizes[at + 4];
    ASSERT_GT(length, 0);
    ASSERT_LE(length, 31);
    names.insert(std::string(sizes.begin() + long(at) + 5, sizes.begin() + long(at) + 5 + length));
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    // No two sizes lie within the 5 points of tolerance of each other: each is found by its own name.
    for (auto [w, h] : dimensions) EXPECT_FALSE(std::abs(w - width) <= 5 && std::abs(h - height) <= 5) << i;
    dimensions.push_back({width, height});
  }
  EXPECT_EQ(names.size(), count);
  EXPECT_TRUE(names.count("A4") && names.count("US Letter"));

  // 'w2mT' 128: 256 bytes of 6-byte entries ending at a zero result byte.
  auto table = ResourceBytes(file, MacFourCC("w2mT"), 128);
  ASSERT_EQ(table.size(), 256u);
  const std::set<uint8_t> mapped = {0xA0, 0xA4, 0xB1, 0xB2, 0xB3, 0xC8, 0xD4, 0xD7};
  const std::set<std::string> operators = {":=", "<=", ">=", "->", "//", "*+", "*/", "^|", ">>", "<<", "?+",
                                           "?-", "??", "\\\\", "+", "-", "*", "/", "<", ">", "=", "#",
                                           "&", "|", "^", "%", "~", "\\"};
  std::map<uint8_t, std::string> spellings;
  size_t at = 0;
  for (; at + 6 <= table.size() && table[at] != 0; at += 6) {
    const uint8_t length = table[at + 2];
    ASSERT_GE(length, 1) << at;
    ASSERT_LE(length, 3) << at;
    std::string chars(table.begin() + long(at) + 3, table.begin() + long(at) + 3 + length);
    EXPECT_EQ(chars.find('\0'), std::string::npos) << at;
    for (size_t i = length; i < 3; ++i) EXPECT_EQ(table[at + 3 + i], 0) << at;
    EXPECT_TRUE(mapped.count(table[at])) << at;
    EXPECT_EQ(operators.count(chars), 0u) << chars;
    spellings[table[at]] = chars;
  }
  ASSERT_LT(at, table.size()) << "the table ends";
  EXPECT_EQ(spellings[0xD7], "<>");
  // The interprocess mark spelled "<>" is the language's interprocess prefix (term 39).
  uint8_t term[256];
  GetIndexedPString(term, 104, 39);
  ASSERT_EQ(term[0], 1);
  EXPECT_EQ(term[1], 0xD7);
}

// Runs the compiler on one source; answers its exit status and what it wrote to stderr.
int Compile(const std::string& source, std::string& messages) {
  std::string dir = std::string(ZK_TEST_BINARY_DIR) + "/bad-source";
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir + "/out");
  std::ofstream(dir + "/bad.r") << source;
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], 2);
    close(pipeFds[0]);
    std::string out = dir + "/out", src = dir + "/bad.r";
    execl(ZK_RESCOMPILE, ZK_RESCOMPILE, out.c_str(), src.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeFds[1]);
  char buf[512];
  ssize_t n;
  while ((n = read(pipeFds[0], buf, sizeof buf)) > 0) messages.append(buf, size_t(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ResourceCompilerTest, RefusesBadSourcesWithTheLine) {
  const std::string longText(256, 'x');
  std::string entries43;  // 258 bytes of transcriptions: over the table's 256
  for (int i = 0; i < 43; ++i) entries43 += "  record result=1 length=1 chars=\"a\"\n";
  struct Case {
    std::string source;
    std::string expected;
  } cases[] = {
      {"file \"a.rsrc\"\n'STR#' 5\n  \"one\"\nend\n\n'STR#' 5\n  \"two\"\nend\n", "bad.r:6: error: duplicate resource 'STR#' 5"},
      {"file \"a.rsrc\"\n'STR#' 5\n  \"" + longText + "\"\nend\n", "bad.r:3: error: string of 256 bytes, at most 255"},
      {"file \"a.rsrc\"\n'XKEY' 1\n  record command=1 colour=2\nend\n", "bad.r:3: error: unknown field colour"},
      {"key A \"x\"\nkey A \"y\"\n", "bad.r:2: error: duplicate key A"},
      {"file \"a.rsrc\"\n'ABCD' 1\nend\n", "bad.r:2: error: unknown resource type 'ABCD'"},
      {"file \"a.rsrc\"\n'STR ' 1\n  \"a\"\n", "bad.r:3: error: missing end"},
      {"file \"a.rsrc\"\n'cicn' 1\n  colour k 0 0 0\n  \"k.\"\n  \"k\"\nend\n",
       "bad.r:5: error: pixel row of 1 pixels, the first has 2"},
      {"file \"a.rsrc\"\n'cicn' 1\n  colour k 0 0 0\n  \"kx\"\nend\n", "bad.r:4: error: pixel 'x' has no colour"},
      {"file \"a.rsrc\"\n'STR ' 1 \"A\"\n  \"a\"\nend\n'STR ' 2 \"A\"\n  \"b\"\nend\n",
       "bad.r:5: error: resource name \"A\" of 'STR ' used twice"},
      {"file \"a.rsrc\"\n'CURS' 1\n  \"k\"\nend\n", "bad.r:2: error: a cursor has 16 rows of 16 pixels"},
      {"file \"a.rsrc\"\n'w2mT' 1\n" + entries43 + "end\n",
       "bad.r:2: error: 'w2mT' of 258 bytes, at most 256"},
  };
  for (const Case& c : cases) {
    std::string messages;
    EXPECT_EQ(Compile(c.source, messages), 1) << c.source;
    EXPECT_NE(messages.find(c.expected), std::string::npos) << messages;
  }
  std::string messages;
  EXPECT_EQ(Compile("file \"a.rsrc\"\n'STR#' 5\n  \"" + std::string(255, 'x') + "\"\nend\n", messages), 0) << messages;
}

TEST_F(ResourceDataTest, WebPagesAndTablesKeepTheirBytes) {
  test::ScopedResourceFile app;
  ASSERT_NE(app.RefNum(), -1);
  VMacResFile file(app.RefNum());
  // 'Html' 1: the quoted texts' UTF-8 bytes, unconverted and without a length byte.
  auto page = ResourceBytes(file, MacFourCC("Html"), 1);
  const std::string text(page.begin(), page.end());
  EXPECT_EQ(text.rfind("<!DOCTYPE html>\n", 0), 0u);
  EXPECT_NE(text.find("<meta charset=\"utf-8\">"), std::string::npos);
  // 'ISO ' 0 and 1: 256 bytes, ASCII unchanged, Mac e-acute (0x8E) to Latin-1 0xE9.
  for (int16_t id : {0, 1}) {
    auto table = ResourceBytes(file, MacFourCC("ISO "), id);
    ASSERT_EQ(table.size(), 256u) << id;
    EXPECT_EQ(table['A'], 'A');
    EXPECT_EQ(table[0x8E], 0xE9);
  }
}

}  // namespace
}  // namespace oldmosa
