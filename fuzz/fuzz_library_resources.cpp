// The library's own resource readers: 'XKEY' shortcuts, 'FPUT' save filters, 'STR#' string
// lists, 'FMAP' file type maps, 'XCOM' command tables, and the byte flipper of every library
// resource type.
// The first byte chooses the reader (and, for the flipper, the type and the direction).
#include <cstdint>
#include <utility>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/base/containers/VListOf.h"
#include "core/base/files/VFileDialogFilter.h"
#include "core/base/resources/FlipLibraryResourceData.h"
#include "core/base/resources/VMacResFile.h"
#include "core/base/system/Shortcuts.h"
#include "core/base/system/VSystem.h"
#include "core/base/strings/VUniString.h"
#include "core/base/text-conversion/LocalizedStrings.h"
#include "core/base/values/VArrayString.h"
#include "core/views/VCommand.h"
#include "fuzz/FuzzSupport.h"
#include "platform/mac/files/FileManager.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/resources/ResourceManager.h"

using namespace oldmosa;

namespace {

constexpr uint32_t kTypes[] = {
    'XICO', 'XBUT', 'XCHK', 'XRAD', 'XEDT', 'XMBU', 'XKLI', 'XTXT', 'XCCH', 'XDRP', 'XDRE', 'XEBT', 'XEST', 'XDVE',
    'xVER', 'ZSAM', 'DOCK', 'XMBR', 'XDOK', 'XIC#', 'XTH#', 'diac', 'char', 'uppr', 'lwrn', 'lowr', 'lwra', 'sort',
    'uset', 'upra', 'uprn', 'TIPS', 'XCOM', 'XDLN', 'XDLC', 'XKEY', 'BLFI', 'FMAP', 'XCAT', 'XPRF', 'XPRO', 'XTHM',
    'XMNU', 'XBAR', 'XMBA', 'FPUT', 'FGET', 'MACU', 'UMAC', 'UWIN', 'WINU', 'macu', 'winu', 'umac', 'uwin'};
constexpr size_t kTypeCount = sizeof kTypes / sizeof kTypes[0];

enum Reader : uint8_t { kXKEY, kFPUT, kSTRList, kFMAP, kXCOM, kReaders };
constexpr uint32_t kReaderTypes[] = {'XKEY', 'FPUT', 'STR#', 'FMAP', 'XCOM'};
constexpr int16_t kID = 128;

// One resource file of the process holding the resource under test.
struct ResourceFile {
  ResFileRefNum refNum = -1;
  std::unique_ptr<VMacResFile> file;

  ResourceFile() {
    const std::string path = zkfuzz::ScratchFolder() + "/resources";
    std::ofstream(path, std::ios::binary | std::ios::trunc);
    FSRef ref{};
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) != noErr) return;
    if (FSCreateResourceFork(&ref, 0, nullptr, 0) != noErr) return;
    if (FSOpenResourceFile(&ref, 0, nullptr, fsRdWrPerm, &refNum) != noErr) return;
    file = std::make_unique<VMacResFile>(refNum);
  }
  // Replaces the resource of `type` by the bytes.
  void Put(uint32_t type, const uint8_t* data, size_t size) {
    UseResFile(refNum);
    if (Handle old = Get1Resource(type, kID)) {
      RemoveResource(old);
      DisposeHandle(old);
    }
    Handle h = NewHandle(Size(size));
    if (size != 0) std::memcpy(*h, data, size);
    AddResource(h, type, kID, nullptr);
  }
};

ResourceFile& File() {
  static ResourceFile file;
  return file;
}

// A body as the readers get it: stored big-endian, flipped by the resource layer on loading.
zkfuzz::Bytes Loaded(uint32_t type, zkfuzz::Bytes body) {
  if (type == 'STR#') {
    if (body.size() >= 2) std::swap(body[0], body[1]);
  } else {
    FlipLibraryResourceData(true, type, int32_t(body.size()), body.data());
  }
  return body;
}

zkfuzz::Bytes Tagged(uint8_t reader, const zkfuzz::Bytes& body) {
  zkfuzz::Bytes out{reader};
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

zkfuzz::Seeds MakeSeeds() {
  zkfuzz::Seeds seeds;
  // 'XKEY': two records.
  zkfuzz::Bytes xkey;
  zkfuzz::PutBE16(xkey, 2);
  zkfuzz::PutBE32(xkey, 1001), xkey.push_back('s'), xkey.push_back(0x80);
  zkfuzz::PutBE32(xkey, 1002), xkey.push_back('q'), xkey.push_back(0x4A);
  seeds.push_back({"xkey", Tagged(kXKEY, Loaded('XKEY', xkey))});
  // 'FPUT': a 42-byte head (flags, position, message field, current, count) and one entry.
  zkfuzz::Bytes fput;
  zkfuzz::PutBE16(fput, 3), zkfuzz::PutBE16(fput, 10), zkfuzz::PutBE16(fput, 20);
  std::string message = "\x07Save as";
  fput.insert(fput.end(), message.begin(), message.end());
  fput.resize(38, 0);
  zkfuzz::PutBE16(fput, 1), zkfuzz::PutBE16(fput, 1);
  std::string name = "\x04Text";
  fput.insert(fput.end(), name.begin(), name.end());
  fput.resize(42 + 32, 0);
  zkfuzz::PutBE32(fput, 'TEXT'), zkfuzz::PutBE32(fput, 'TEXT'), zkfuzz::PutBE32(fput, 'ttxt');
  seeds.push_back({"fput", Tagged(kFPUT, Loaded('FPUT', fput))});
  // 'STR#': three items, one empty.
  zkfuzz::Bytes list;
  zkfuzz::PutBE16(list, 3);
  for (std::string s : {std::string("\x05" "first"), std::string("\x00", 1), std::string("\x0Bthird item.")})
    list.insert(list.end(), s.begin(), s.end());
  seeds.push_back({"strlist", Tagged(kSTRList, Loaded('STR#', list))});
  // 'FMAP': two 14-byte records.
  zkfuzz::Bytes fmap;
  zkfuzz::PutBE16(fmap, 2);
  for (uint32_t t : {uint32_t('TEXT'), uint32_t('PICT')}) {
    zkfuzz::PutBE32(fmap, t), zkfuzz::PutBE32(fmap, t), zkfuzz::PutBE32(fmap, 'ttxt'), zkfuzz::PutBE16(fmap, 0);
  }
  seeds.push_back({"fmap", Tagged(kFMAP, Loaded('FMAP', fmap))});
  // 'XCOM': 36-byte entries (number, length-prefixed name); a gap and a radio group.
  zkfuzz::Bytes xcom;
  zkfuzz::PutBE16(xcom, 3);
  for (std::pair<int32_t, std::string> e : {std::pair<int32_t, std::string>{3, "Three"}, {-5, "Colors"}, {10, "Ten"}}) {
    zkfuzz::PutBE32(xcom, uint32_t(e.first));
    xcom.push_back(uint8_t(e.second.size()));
    xcom.insert(xcom.end(), e.second.begin(), e.second.end());
    xcom.resize(xcom.size() + 31 - e.second.size(), 0);
  }
  seeds.push_back({"xcom", Tagged(kXCOM, Loaded('XCOM', xcom))});
  // The flipper over the same bodies.
  seeds.push_back({"flip-xkey", Tagged(uint8_t(kReaders + 35 * 2), xkey)});
  seeds.push_back({"flip-fmap", Tagged(uint8_t(kReaders + 37 * 2 + 1), fmap)});
  return seeds;
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t selector = zkfuzz::Selector(data, size);
  if (selector >= kReaders) {
    unsigned pick = unsigned(selector - kReaders);
    std::vector<uint8_t> copy(data, data + size);
    FlipLibraryResourceData((pick & 1) != 0, kTypes[(pick >> 1) % kTypeCount], int32_t(copy.size()), copy.data());
    return 0;
  }
  ResourceFile& rf = File();
  if (!rf.file) __builtin_trap();
  rf.Put(kReaderTypes[selector], data, size);
  switch (selector) {
    case kXKEY: {
      VArrayListPtrOf<VShortcut> list;
      LoadShortcuts(&list, rf.file.get(), kID);
      list.RemoveAll(false);  // destroys the shortcuts
      break;
    }
    case kFPUT: {
      VPutFileDialogFilter filter(rf.file.get(), kID, false);
      break;
    }
    case kSTRList: {
      Handle h = NewHandle(Size(size));
      if (size != 0) std::memcpy(*h, data, size);
      uint8_t item[256];
      for (int16_t i = 0; i <= 4; ++i) CopyStringListItem(h, i, item, 255);
      DisposeHandle(h);
      for (int16_t i = 1; i <= 4; ++i) {
        VText s;
        rf.file->GetIndString(s, kID, i);
      }
      delete rf.file->NewIndStringArray(kID);
      break;
    }
    case kXCOM: {
      VCommandMgr commands(rf.file.get(), kID);
      break;
    }
    case kFMAP: {
      VSystem system;
      system.LoadFileTypeMappings();
      break;
    }
  }
  return 0;
}
