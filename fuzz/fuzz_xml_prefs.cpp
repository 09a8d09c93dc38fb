// XML preference files: bytes parsed as a preference document (up to the first zero byte, as
// files are read), then read at typed paths, walked with the path lookups and written back.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "server/xml/VXmlPrefs.h"

namespace {

zkfuzz::Seeds MakeSeeds() {
  zkfuzz::Seeds seeds;
  VXmlPrefs prefs;
  prefs.SetLongValue("/Prefs/Count", 3);
  prefs.SetBooleanValue("/Prefs/Flag", true);
  prefs.SetTimeValue("/Prefs/Time", 3723);
  prefs.SetStringArray("/Prefs/List", {"a", "b"});
  prefs.SetDateArray("/Prefs/Dates", {{2009, 5, 1}});
  prefs.Serialize(true);
  seeds.push_back({"prefs", zkfuzz::ToBytes(prefs.GetOutput())});
  seeds.push_back({"indexed", zkfuzz::ToBytes(std::string("<Prefs><A/><A><B>x</B></A><List><ItemsCount>9</ItemsCount></List></Prefs>"))});
  seeds.push_back({"entity", zkfuzz::ToBytes(std::string(
      "<!DOCTYPE P [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><P><Count>&b;</Count></P>"))});
  return seeds;
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  VXmlPrefs prefs;
  if (!prefs.ParseText(text.c_str()) || prefs.GetDocument() == nullptr) return 0;
  long n = 0;
  bool flag = false;
  mosa::VString s;
  std::vector<mosa::VString> items;
  std::vector<VXmlPrefs::Date> dates;
  std::vector<long> times;
  prefs.GetLongValue("/Prefs/Count", n);
  prefs.GetBooleanValue("/Prefs/Flag", flag);
  prefs.GetTimeValue("/Prefs/Time", n);
  prefs.GetStringArray("/Prefs/List", &items);
  prefs.GetDateArray("/Prefs/Dates", &dates);
  prefs.GetTimeArray("/Prefs/List", &times);
  VXmlPrefs::NodeVector nodes;
  prefs.FindNodes(nullptr, "/Prefs/A", nodes, false, false);
  prefs.FindNode(nullptr, "/Prefs/A[2]/B", false, false);
  prefs.SetStringValue("/Prefs/New[2]", "v");
  prefs.Serialize(true);
  prefs.Serialize(false, nullptr, &s, "UTF-16");
  return 0;
}
