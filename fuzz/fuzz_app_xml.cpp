// The XML files read at start-up and with settings: "KeyboardMapping.xml" into the mapping
// handle and its forced dialect, Info.plist's keys, and settings files and structure
// definitions as value bags. The first byte chooses the reader.
#include <cstdint>
#include <cstring>
#include <string>

#include "app/keyboard/KeyboardMapping.h"
#include "app/startup/InfoPlist.h"
#include "fuzz/FuzzSupport.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/xml/VBagXML.h"

namespace {

zkfuzz::Seeds MakeSeeds() {
  zkfuzz::Seeds seeds;
  const std::string mapping =
      "<KeyboardMapping><Version>3</Version><KeyBoardSync>1</KeyBoardSync><ForceDialect>1036</ForceDialect>"
      "<Mapping><Keyboard><DialectCode>1036</DialectCode><DialectName>French</DialectName>"
      "<MappingMode>By ID</MappingMode><KeyboardID>1</KeyboardID><KeyboardName>French</KeyboardName>"
      "<InputSourceID>com.apple.keylayout.French</InputSourceID></Keyboard>"
      "<Keyboard><KeyboardName>Only a name</KeyboardName></Keyboard></Mapping></KeyboardMapping>";
  const std::string plist =
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>BuildName</key><string>Shop</string>"
      "<key>BuildCurrentVers</key><integer>7</integer><key>DatabaseOutsidePackage</key><true/></dict></plist>";
  const std::string settings =
      "<?xml version=\"1.0\"?><preferences><database><flush_data_buffers flush_delay=\"20s\"/>"
      "</database><client_server><network port_number=\"19812\"/></client_server></preferences>";
  for (uint8_t form = 0; form < 4; ++form) {
    zkfuzz::Bytes seed{form};
    const std::string& text = form == 3 ? settings : form == 2 ? plist : mapping;
    seed.insert(seed.end(), text.begin(), text.end());
    seeds.push_back({"app-xml-" + std::to_string(form), seed});
  }
  return seeds;
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t form = zkfuzz::Selector(data, size);
  const std::string text(reinterpret_cast<const char*>(data), size);
  switch (form % 4) {
    case 0: {
      Handle mapping = LoadKeyboardMappingsFromText(text);
      if (mapping == nullptr || GetHandleSize(mapping) != Size(kKeyboardMappingSize)) __builtin_trap();
      KeyboardMappingHeader header;
      std::memcpy(&header, *mapping, sizeof header);
      // The records' handle holds exactly the records the header counts.
      if (header.records != nullptr && GetHandleSize(header.records) != Size(header.count) * kKeyboardRecordSize)
        __builtin_trap();
      DisposeKeyboardMappings(mapping);
      break;
    }
    case 1:
      ReadKeyboardDialectFromText(text);
      break;
    case 3: {
      std::string root;
      if (mosa::VValueBag* bag = mosa::ReadBagFromXML(text, std::string(), &root)) bag->Release();
      break;
    }
    default: {
      VInfoPlist plist;
      plist.LoadFromText(text);
      plist.GetInteger("BuildCurrentVers");
      plist.GetBool("DatabaseOutsidePackage");
      break;
    }
  }
  return 0;
}
