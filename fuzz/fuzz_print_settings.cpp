// Stored print settings: the stored form of a print record (host order, and big-endian as a
// pseudo-resource keeps it), the 'XPRI' page set-up stream of the class library's print
// sessions, the flattened print settings and page formats, and classic print data. The first
// byte chooses the form. What a flattened object reader accepts writes back to the same values.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/streams/VHandleStream.h"
#include "core/base/streams/VPtrStream.h"
#include "core/graphics/PrintRecord.h"
#include "core/graphics/VPrintSession.h"
#include "fuzz/FuzzSupport.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/printing/PrintFlatten.h"

namespace {

enum Form : uint8_t { kStoredHost, kStoredBig, kSetupStream, kFlatSettings, kFlatFormat, kClassic, kFormCount };

zkfuzz::Bytes Stored(bool bigEndian) {
  PrintRecord r = NewPrintRecord();
  PrintRecordDefault(r);
  PMSetCopies(GetPrintRecordPrintSettings(r), 2, false);
  PMSetOrientation(GetPrintRecordPageFormat(r), kPMLandscape, false);
  FlattenPrintRecord(r);
  Handle flat = GetPrintRecordFlattened(r);
  zkfuzz::Bytes b = zkfuzz::ToBytes(*flat, size_t(GetHandleSize(flat)));
  DisposePrintRecord(&r);
  if (bigEndian) SwapFlattenedPrintHeader(b.data());
  return b;
}

zkfuzz::Bytes Setup(int order) {
  oldmosa::VPrintSession s(false);
  s.SetLandscape(true);
  Handle h = nullptr;
  {
    oldmosa::VHandleStream out(&h);
    out.OpenWriting();
    out.SetByteOrders(order, 2);
    s.WriteSetup(&out);
    out.CloseWriting(true);
  }
  zkfuzz::Bytes b = zkfuzz::ToBytes(*h, size_t(GetHandleSize(h)));
  DisposeHandle(h);
  return b;
}

zkfuzz::Seeds MakeSeeds() {
  RetainPrintSession();
  zkfuzz::Seeds seeds;
  const auto add = [&seeds](const std::string& name, Form form, const zkfuzz::Bytes& body) {
    zkfuzz::Bytes b{uint8_t(form)};
    b.insert(b.end(), body.begin(), body.end());
    seeds.push_back({name, b});
  };
  add("stored-host", kStoredHost, Stored(false));
  add("stored-big", kStoredBig, Stored(true));
  add("setup-native", kSetupStream, Setup(2));
  add("setup-swapped", kSetupStream, Setup(1));
  add("flat-settings", kFlatSettings, zkfuzz::ToBytes(pmflat::Write(pmflat::SettingsValues{})));
  add("flat-format", kFlatFormat, zkfuzz::ToBytes(pmflat::Write(pmflat::FormatValues{})));
  PrintRecord r = NewPrintRecord();
  PrintRecordDefault(r);
  zkfuzz::Bytes classic(120);
  CopyPrintRecordData(r, classic.data());
  DisposePrintRecord(&r);
  add("classic", kClassic, classic);
  ReleasePrintSession();
  return seeds;
}

void RestoreStored(const uint8_t* data, size_t size, bool bigEndian) {
  if (size > (1u << 20)) return;
  std::vector<uint8_t> bytes(data, data + size);
  if (bigEndian && bytes.size() >= 66) SwapFlattenedPrintHeader(bytes.data());
  PrintRecord r = NewPrintRecord();
  PrintRecordDefault(r);
  if (SetPrintRecordFlattened(r, bytes.data(), int32_t(bytes.size()))) UnflattenPrintRecord(r);
  FlattenPrintRecord(r);  // whatever was restored flattens again
  Handle flat = GetPrintRecordFlattened(r);
  if (flat && GetHandleSize(flat) < 186) __builtin_trap();
  DisposePrintRecord(&r);
}

// What the reader accepts writes back to bytes that read as the same values.
template <class Values>
void RoundTrip(const uint8_t* data, size_t size) {
  Values v, again;
  if (!pmflat::Read(reinterpret_cast<const char*>(data), int64_t(size), &v)) return;
  const std::string w = pmflat::Write(v);
  if (!pmflat::Read(w.data(), int64_t(w.size()), &again) || pmflat::Write(again) != w) __builtin_trap();
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t form = zkfuzz::Selector(data, size) % kFormCount;
  RetainPrintSession();
  switch (form) {
    case kStoredHost:
    case kStoredBig: RestoreStored(data, size, form == kStoredBig); break;
    case kSetupStream: {
      oldmosa::VPtrStream stream(data, int32_t(size));
      stream.OpenReading();
      oldmosa::VPrintSession s(false);
      s.ReadSetup(&stream, 0);
      stream.CloseReading();
      break;
    }
    case kFlatSettings: RoundTrip<pmflat::SettingsValues>(data, size); break;
    case kFlatFormat: RoundTrip<pmflat::FormatValues>(data, size); break;
    case kClassic: {
      if (size < 120) break;
      PrintRecord r = NewPrintRecordFromClassicData(data);
      if (r) {
        Rect page;
        GetPrintPageRect(r, &page);
        uint8_t out[120];
        CopyPrintRecordData(r, out);
        DisposePrintRecord(&r);
      }
      break;
    }
  }
  ReleasePrintSession();
  return 0;
}
