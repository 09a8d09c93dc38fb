// XML value text read into every kind of value (XMLTextToValueCell); the first byte chooses the
// kind, the rest is UTF-8 text. A value read is written back as XML text.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "language/values/ValueStorage.h"
#include "platform/mosa/core/VErrorBase.h"
#include "server/xml/XMLValues.h"

namespace {

const uint8_t kXmlKinds[] = {kValueReal, kValueInteger, kValueLong,    kValueLong8,  kValueBoolean,
                             kValueDate, kValueTime,    kValueBlob,    kValuePicture, kValueUnicode};

zkfuzz::Bytes XmlText(uint8_t selector, const std::string& utf8) {
  zkfuzz::Bytes out{selector};
  out.insert(out.end(), utf8.begin(), utf8.end());
  return out;
}

zkfuzz::Seeds MakeSeeds() {
  return {{"real", XmlText(0, "3,5")},
          {"long", XmlText(2, "-18446744073709551617")},
          {"boolean", XmlText(4, "vrai")},
          {"date", XmlText(5, "2009-05-01T23:30:00+02:00")},
          {"date-slash", XmlText(5, "05/01/2009")},
          {"time", XmlText(6, "P1Y2M3DT4H5M6.5S")},
          {"blob", XmlText(7, "data:;base64,AAECAwQ=")},
          {"picture", XmlText(8, "data:image/png;base64,iVBORw0KGgo=")},
          {"text", XmlText(9, "\xC3\xA9t\xC3\xA9")}};
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mosa::StErrorContextInstaller quiet(false);
  uint8_t kind = kXmlKinds[zkfuzz::Selector(data, size) % sizeof kXmlKinds];
  mosa::VString text(reinterpret_cast<const char*>(data), size, mosa::VTC_UTF_8);
  ValueCell cell;
  InitValueCell(kind, 0, cell);
  XMLTextToValueCell(text, cell);
  VXMLSettings settings;
  mosa::VString out;
  ValueCellToXMLText(cell, out, true, settings, false);
  ClearValueCell(cell);
  return 0;
}
