// International data: converter files ("UCVT"), the converter resource tables ('macu' 'umac'
// 'uwin' 'winu') and the language, case and character-set tables, plus UTF-8. The first byte
// chooses: 0 a converter file, 1-4 a converter table, 5-11 an intl table read at IntlInit,
// 12 UTF-8 text. Seeds come from the table generator's output.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <tuple>
#include <string>
#include <vector>

#include "core/text/intl/IntlConversions.h"
#include "core/text/intl/IntlResources.h"
#include "core/text/intl/VIntlConverterData.h"
#include "core/text/intl/VIntlMgr.h"
#include "core/text/tests/IntlTestSupport.h"
#include "fuzz/FuzzSupport.h"

using namespace oldmosa;

namespace {

constexpr const char* kConverterTables[] = {"macu", "umac", "uwin", "winu"};
constexpr const char* kIntlTables[] = {"XDLC", "XDLN", "uprn", "upra", "lwrn", "lwra", "uset"};
constexpr int16_t kIntlTableIds[] = {128, 128, 0, 0, 0, 0, 0};
constexpr uint8_t kFirstIntlTable = 5, kUtf8 = 12;

zkfuzz::Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return zkfuzz::Bytes((std::istreambuf_iterator<char>(in)), {});
}

zkfuzz::Bytes Tagged(uint8_t form, const zkfuzz::Bytes& body) {
  zkfuzz::Bytes out{form};
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

zkfuzz::Seeds MakeSeeds() {
  zkfuzz::Seeds seeds;
  const std::string support = test::ResourcesDir() + "/Language Support";
  if (DIR* d = opendir(support.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      // One single-byte and one two-byte converter are enough to start from.
      if (name.rfind("mac_00_", 0) == 0 || name.rfind("mac_01_", 0) == 0)
        seeds.push_back({"converter-" + name, Tagged(0, ReadFile(support + "/" + name))});
    }
    closedir(d);
  }
  const std::string tables = test::ResourcesDir() + "/Intl Tables/";
  for (uint8_t i = 0; i < 7; ++i) {
    zkfuzz::Bytes b = ReadFile(tables + kIntlTables[i] + "_" + std::to_string(kIntlTableIds[i]) + ".rsrc");
    if (!b.empty()) seeds.push_back({std::string("table-") + kIntlTables[i], Tagged(uint8_t(kFirstIntlTable + i), b)});
  }
  // Converter resource tables as the tests build them (host order): a two-byte table pair.
  zkfuzz::Bytes toUni, fromUni;
  auto host16 = [](zkfuzz::Bytes& b, uint16_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); };
  host16(toUni, 2), host16(toUni, 3);
  for (auto [value, b0, b1] : {std::tuple{0x00C4, 0x80, 0}, {0x3042, 0x81, 0x40}, {0x20AC, 0xDB, 0}})
    host16(toUni, uint16_t(value)), toUni.push_back(uint8_t(b0)), toUni.push_back(uint8_t(b1));
  host16(fromUni, 2), host16(fromUni, 2);
  host16(fromUni, 0x00C4), host16(fromUni, 0x00C4), fromUni.push_back(0x80), fromUni.push_back(0);
  host16(fromUni, 0x3042), host16(fromUni, 0x3043), fromUni.insert(fromUni.end(), {0x81, 0x40, 0, 0});
  seeds.push_back({"macu", Tagged(1, toUni)});
  seeds.push_back({"umac", Tagged(2, fromUni)});
  seeds.push_back({"utf8", Tagged(kUtf8, zkfuzz::ToBytes(std::string("a\xC3\xA9\xF0\x9F\x98\x80\xED\xA0\x80\xE2\x82")))});
  return seeds;
}

// Runs bytes through the converter's routines both ways.
void Convert(const VIntlConverterData& data, const uint8_t* bytes, size_t size) {
  for (VIntlConverterData::Table t : {VIntlConverterData::kMacToUni, VIntlConverterData::kWinToUni}) {
    const uint8_t* table = data.GetTable(t);
    if (table == nullptr) continue;
    IntlBytesToUniProc proc = data.GetBytesToUniProc();
    std::vector<char16_t> out(size + 1);
    char16_t* dst = out.data();
    for (const uint8_t* src = bytes; src < bytes + size;) proc(table, src, bytes + size, dst);
    (void)dst;
  }
  for (VIntlConverterData::Table t : {VIntlConverterData::kUniToMac, VIntlConverterData::kUniToWin}) {
    const uint8_t* table = data.GetTable(t);
    if (table == nullptr) continue;
    IntlUniToBytesProc proc = data.GetUniToBytesProc();
    std::vector<char16_t> units(size / 2);
    if (!units.empty()) std::memcpy(units.data(), bytes, units.size() * 2);
    std::vector<uint8_t> out(units.size() * size_t(kIntlMaxTableBytes) + 1);
    uint8_t* dst = out.data();
    for (const char16_t* src = units.data(); src < units.data() + units.size();) proc(table, src, dst);
  }
}

// Stands for the resource chain: only the table under test.
struct OneTable : IntlResourceSource {
  uint32_t type = 0;
  std::vector<uint8_t> bytes;
  bool GetResource(uint32_t t, int16_t, std::vector<uint8_t>& out) override {
    if (t != type) return false;
    out = bytes;
    return true;
  }
};

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t form = zkfuzz::Selector(data, size) % 13;
  if (form == 0) {
    // A bundle of our own whose only converter file is the input.
    static const std::string contents = [] {
      const std::string app = zkfuzz::ScratchFolder() + "/Fuzz.app";
      for (const char* sub : {"", "/Contents", "/Contents/MacOS", "/Contents/Resources",
                              "/Contents/Resources/Language Support"})
        mkdir((app + sub).c_str(), 0755);
      return app + "/Contents";
    }();
    if (size < 12) return 0;
    uint32_t index = uint32_t(data[8]) << 24 | uint32_t(data[9]) << 16 | uint32_t(data[10]) << 8 | data[11];
    if (index >= uint32_t(kIntlConverterCount)) return 0;
    std::ofstream(contents + "/Resources/Language Support/input.ucvt", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    IntlEnvironment& env = GetIntlEnvironment();
    env = IntlEnvironment();
    env.applicationFile = contents + "/MacOS/zkapp";
    VIntlConverterData* converter = new VIntlConverterData(int32_t(index));
    static const uint8_t sample[] = "A\x80\x81\x40\xE0\xFF\x8E\x01";
    Convert(*converter, sample, sizeof sample - 1);
    converter->Release();
    env = IntlEnvironment();
  } else if (form < kFirstIntlTable) {
    OneTable source;
    source.type = IntlResType(kConverterTables[form - 1]);
    source.bytes.assign(data, data + size);
    IntlEnvironment& env = GetIntlEnvironment();
    env = IntlEnvironment();
    env.resources = &source;
    VIntlConverterData* converter = new VIntlConverterData(0);
    static const uint8_t sample[] = "\x80\x81\x40\x81\x42\xDB\x00\xE0\x41\xC4\x00\x42\x30";
    Convert(*converter, sample, sizeof sample - 1);
    converter->Release();
    env = IntlEnvironment();
  } else if (form < kUtf8) {
    test::IntlEnvironmentScope scope;
    const uint8_t i = uint8_t(form - kFirstIntlTable);
    scope.fSource.fExtra[{IntlResType(kIntlTables[i]), kIntlTableIds[i]}] = std::vector<uint8_t>(data, data + size);
    if (VIntlMgr* mgr = IntlInit(1033)) {
      char16_t text[] = u"Stra\u00DFe \u0130stanbul \u00E9t\u00E9 ABC abc 123";
      const int32_t n = int32_t(sizeof text / 2 - 1);
      mgr->ToUpper(text, n, false);
      mgr->CompareUniStrings(text, n, u"strasse", 7, false);
      mgr->CompareChars(u'a', u'\u00E9', true);
    }
  } else {
    std::vector<char16_t> units(size + 1);
    int32_t consumed = 0, produced = 0;
    IntlUtf8ToUtf16(data, int32_t(size), &consumed, units.data(), int32_t(units.size()), &produced);
    if (consumed < 0 || size_t(consumed) > size || produced < 0 || size_t(produced) > units.size()) __builtin_trap();
    std::vector<uint8_t> back(size_t(produced) * 3 + 1);
    int32_t used = 0, written = 0;
    IntlUtf16ToUtf8(units.data(), produced, &used, back.data(), int32_t(back.size()), &written);
    if (used < 0 || used > produced || written < 0 || size_t(written) > back.size()) __builtin_trap();
  }
  return 0;
}
