// Shipped international data: table folder and process-wide settings.
#include "core/text/intl/IntlResources.h"

#include <cstdio>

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

bool IntlTableFolder::GetResource(uint32_t type, int16_t id, std::vector<uint8_t>& out) {
  char name[32];
  std::snprintf(name, sizeof name, "%c%c%c%c_%d.rsrc", char(type >> 24), char(type >> 16), char(type >> 8),
                char(type), int(id));
  return ReadWholeFile(fFolder + "/" + name, out);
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
