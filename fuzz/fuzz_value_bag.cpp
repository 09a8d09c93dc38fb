// The value bag's readers: the binary stream form, JSON text and XML attribute values.
// The first byte chooses the form (0 stream, 1 JSON, 2 XML value); what was read is written
// back in every form, so the values read are used too.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/mosa/core/VBlob.h"
#include "platform/mosa/core/VEmpty.h"
#include "platform/mosa/core/VErrorBase.h"
#include "platform/mosa/core/VPtrStream.h"
#include "platform/mosa/core/VTime.h"
#include "platform/mosa/core/VUUID.h"
#include "platform/mosa/core/VValueBag.h"

using namespace mosa;

namespace {

VValueBag* MakeBag() {
  auto* b = new VValueBag();
  b->SetString("name", VString(u"caf\u00e9 \"<&>\""));
  b->SetBool("flag", true);
  b->SetByte("byte", 200);
  b->SetWord("word", -12345);
  b->SetLong("long", -2000000000);
  b->SetLong8("long8", -(int64_t(1) << 50));
  b->SetReal("real", -1.5e-300);
  VTime t;
  t.FromUTCTime(2024, 2, 29, 23, 59, 58, 7);
  b->SetTime("time", t);
  b->SetDuration("duration", VDuration(-90061001));
  b->SetUUID("uuid", VUUID("19D215C0388445afA17314F5CCD73C49"));
  uint8_t bytes[] = {0, 1, 2, 255};
  b->SetAttribute("blob", VBlobWithPtr(bytes, sizeof bytes));
  b->SetAttribute("empty", VEmpty());
  b->SetCData(VString("text"));
  for (int i = 0; i < 2; ++i) {
    auto* child = new VValueBag();
    child->SetLong("i", i);
    b->AddElement("child", child);
    child->Release();
  }
  return b;
}

zkfuzz::Bytes Stream(const VValueBag& bag, bool big) {
  VPtrStream s;
  s.OpenWriting();
  if (big) s.SetBigEndian();
  bag.WriteToStream(&s);
  s.CloseWriting();
  const auto* p = static_cast<const uint8_t*>(s.GetDataPtr());
  zkfuzz::Bytes out{0};
  out.insert(out.end(), p, p + s.GetDataSize());
  return out;
}

zkfuzz::Bytes Text(uint8_t form, const std::string& utf8) {
  zkfuzz::Bytes out{form};
  out.insert(out.end(), utf8.begin(), utf8.end());
  return out;
}

zkfuzz::Seeds MakeSeeds() {
  zkfuzz::Seeds seeds;
  VValueBag* bag = MakeBag();
  seeds.push_back({"stream-le", Stream(*bag, false)});
  seeds.push_back({"stream-be", Stream(*bag, true)});
  // A time at the smallest stamp (it once overflowed the day arithmetic of the text forms).
  VValueBag* edge = new VValueBag();
  VTime least;
  least.FromStamp(std::numeric_limits<int64_t>::min());
  edge->SetTime("t", least);
  seeds.push_back({"stream-time-least", Stream(*edge, false)});
  edge->Release();
  VString json;
  bag->GetJSONString(json);
  seeds.push_back({"json", Text(1, json.ToUTF8())});
  bag->Release();
  const char* values[] = {"true", " -2147483648 ", "9223372036854775807", "1.5e300", "-INF", "NaN",
                          "{19D215C0-3884-45af-A173-14F5CCD73C49}", "plain text"};
  int n = 0;
  for (const char* v : values) seeds.push_back({"xml-" + std::to_string(n++), Text(2, v)});
  return seeds;
}

void UseBag(const VValueBag& bag) {
  VString xml, json;
  bag.DumpXML(xml, VString("bag"), true);
  bag.GetJSONString(json);
  VPtrStream s;
  s.OpenWriting();
  bag.WriteToStream(&s);
  s.CloseWriting();
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StErrorContextInstaller quiet(false);
  uint8_t form = zkfuzz::Selector(data, size) % 3;
  if (form == 0) {
    std::vector<uint8_t> bytes(data, data + size);
    VPtrStream s(bytes.data(), int64_t(bytes.size()));
    VValueBag* bag = new VValueBag();
    if (s.OpenReading() == VE_OK && bag->ReadFromStream(&s) == VE_OK) UseBag(*bag);
    s.CloseReading();
    bag->Release();
  } else {
    VString text(reinterpret_cast<const char*>(data), size, VTC_UTF_8);
    if (form == 1) {
      VValueBag* bag = new VValueBag();
      if (bag->FromJSONString(text) == VE_OK) UseBag(*bag);
      bag->Release();
    } else {
      VValueSingle* value = ParseXMLValue(text);
      if (value != nullptr) {
        VValueBag* bag = new VValueBag();
        bag->SetAttribute("v", *value);
        UseBag(*bag);
        bag->Release();
        delete value;
      }
    }
  }
  return 0;
}
