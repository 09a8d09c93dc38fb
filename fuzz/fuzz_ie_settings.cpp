// Import/export settings BLOBs of the language commands: the older binary settings stream
// (ReadLegacySettings, either byte order) and the XML document, through SettingsBagFromBlob;
// a bag read is then loaded into settings and written back.
#include <cstdint>
#include <string>
#include <vector>

#include "data/importexport/IE_Settings.h"
#include "fuzz/FuzzSupport.h"
#include "platform/mosa/core/VErrorBase.h"
#include "platform/mosa/core/VValueBag.h"

namespace {

// An older settings stream; big selects big-endian integers.
zkfuzz::Bytes LegacySettingsSeed(bool big, uint16_t version, uint8_t format, uint32_t textEncoding) {
  zkfuzz::Bytes b;
  auto u8 = [&](uint8_t v) { b.push_back(v); };
  auto u16 = [&](uint16_t v) {
    if (big) {
      u8(uint8_t(v >> 8));
      u8(uint8_t(v));
    } else {
      u8(uint8_t(v));
      u8(uint8_t(v >> 8));
    }
  };
  auto u32 = [&](uint32_t v) {
    if (big) {
      u16(uint16_t(v >> 16));
      u16(uint16_t(v));
    } else {
      u16(uint16_t(v));
      u16(uint16_t(v >> 16));
    }
  };
  auto str = [&](const std::string& s) {
    u32(uint32_t(s.size()));
    u32(textEncoding);
    for (char c : s) {
      if (textEncoding == 2)
        u16(uint8_t(c));
      else
        u8(uint8_t(c));
    }
    if (textEncoding == 2)
      u16(0);
    else
      u8(0);
  };
  for (char c : {'Z', 'k', 'I', 'E'}) u8(uint8_t(c));
  u16(version);
  u8(big ? 1 : 0);
  u16(1);
  u8(format);
  u16(0);
  u16(0);
  bool notODBC = format != 7;
  if (notODBC) {
    u8(2);
    for (uint32_t p : {32u, 48u, 0u}) u32(p << (big ? 24 : 0));
    for (uint32_t d : {9u, 13u | 10u << 8, 0u}) u32(d);
    u8(0);
    u8(2);
    u8(0);
  }
  u16(0);
  if (notODBC) u8(0);
  u8(1);
  if (notODBC) u8(0);
  u8(0);
  if (notODBC) {
    u8(1);
    u8(1);
    u8(1);
    u32(3);
    str("Title");
    u8(0);
  }
  u16(2);
  str("Table");
  if (notODBC) {
    str("/tmp/data.txt");
    u8(1);
    if (version >= 2) {
      u8(1);
      str("ISO-8859-1");
      u8(0);
      u8(1);
      u8(1);
      u8(0);
      u8(0);
      str("data.dtd");
      u8(1);
      u8(0);
      u8(1);
      str("style.xsl");
      u8(1);
      u8(1);
      str("alt.dtd");
    }
  }
  return b;
}

zkfuzz::Seeds MakeSeeds() {
  zkfuzz::Seeds seeds;
  seeds.push_back({"legacy-le-v1", LegacySettingsSeed(false, 1, 0, 0)});
  seeds.push_back({"legacy-be-v3", LegacySettingsSeed(true, 3, 6, 2)});
  seeds.push_back({"legacy-odbc", LegacySettingsSeed(false, 2, 7, 0)});
  IE_Settings settings(2, false);
  settings.fFormat = kIEXML;
  settings.fTitleOn = true;
  mosa::VValueBag bag;
  settings.WriteToBag(bag);
  seeds.push_back({"document", zkfuzz::ToBytes(IE_Settings::WriteDocument(bag))});
  return seeds;
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mosa::StErrorContextInstaller quiet(false);
  mosa::VValueBag* bag = IE_Settings::SettingsBagFromBlob(nullptr, data, size);
  if (bag == nullptr) return 0;
  for (bool import : {false, true}) {
    IE_Settings settings(0, import);
    settings.ReadFromBag(*bag);
    mosa::VValueBag out;
    settings.WriteToBag(out);
    (void)IE_Settings::WriteDocument(out);
  }
  bag->Release();
  return 0;
}
