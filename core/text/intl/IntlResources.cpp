// Shipped international data: the tables' resource file and process-wide settings.
#include "core/text/intl/IntlResources.h"

#include <cstdio>
#include <cstring>

#include "platform/mac/files/FileManager.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/resources/ResourceManager.h"

namespace oldmosa {

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out) {
  out.clear();
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  bool ok = true;
  uint8_t buf[65536];
  for (;;) {
    size_t n = std::fread(buf, 1, sizeof buf, f);
    out.insert(out.end(), buf, buf + n);
    if (n < sizeof buf) {
      ok = !std::ferror(f);
      break;
    }
  }
  std::fclose(f);
  return ok;
}

IntlResourceFile::IntlResourceFile(const std::string& path) {
  FSRef ref{};
  if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) != noErr) return;
  Boolean open = false;
  ResFileRefNum refNum = -1;
  if (FSResourceFileAlreadyOpen(&ref, &open, &refNum) == noErr && open) {
    fRefNum = refNum;
    return;
  }
  const ResFileRefNum saved = CurResFile();
  if (FSOpenResourceFile(&ref, 0, nullptr, fsRdPerm, &refNum) == noErr) {
    fRefNum = refNum;
    fOwned = true;
  }
  UseResFile(saved);
}

IntlResourceFile::~IntlResourceFile() {
  if (!fOwned) return;
  const ResFileRefNum saved = CurResFile();
  CloseResFile(fRefNum);
  if (saved != fRefNum) UseResFile(saved);
}

bool IntlResourceFile::GetResource(uint32_t type, int16_t id, std::vector<uint8_t>& out) {
  out.clear();
  if (fRefNum == -1) return false;
  const ResFileRefNum saved = CurResFile();
  UseResFile(fRefNum);
  Handle h = Get1Resource(ResType(type), ResID(id));
  bool found = h != nullptr && *h != nullptr;
  if (found) {
    const Size size = GetHandleSize(h);
    out.resize(size_t(size));
    if (size > 0) std::memcpy(out.data(), *h, size_t(size));
  }
  if (h != nullptr) ReleaseResource(h);
  UseResFile(saved);
  return found;
}

IntlEnvironment& GetIntlEnvironment() {
  static IntlEnvironment env;
  return env;
}

bool GetIntlResource(uint32_t type, int16_t id, std::vector<uint8_t>& out) {
  IntlResourceSource* src = GetIntlEnvironment().resources;
  return src != nullptr && src->GetResource(type, id, out);
}

}  // namespace oldmosa
