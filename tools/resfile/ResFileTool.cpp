// resfilewrite [--big] OUTPUT [--protect] TYPE ID FILE ... [--name TYPE ID NAME ...]
// Writes a resource file of the program's own layout in little-endian order (big-endian with
// --big). Each resource is a four-character type, a 16-bit id and a file holding its data in
// the byte order of the written file; --protect before one scrambles it in the file.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "resources/files/CPseudoResFile.h"
#include "resources/files/ResFileWriter.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: resfilewrite [--big] OUTPUT [--protect] TYPE ID FILE ... [--name TYPE ID NAME ...]\n");
  return 2;
}

bool FourCC(const std::string& s, uint32_t& out) {
  if (s.size() != 4) return false;
  out = uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 | uint8_t(s[3]);
  return true;
}

bool Id(const std::string& s, int16_t& out) {
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (end == s.c_str() || *end != 0 || v < -32768 || v > 32767) return false;
  out = int16_t(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  ResFileWriterOptions options;
  size_t i = 0;
  if (i < args.size() && args[i] == "--big") {
    options.bigEndian = true;
    ++i;
  }
  if (i >= args.size()) return Usage();
  const std::string output = args[i++];
  std::vector<ResFileWriterEntry> entries;
  while (i < args.size()) {
    if (args[i] == "--name") {
      uint32_t type;
      int16_t id;
      if (i + 3 >= args.size() || !FourCC(args[i + 1], type) || !Id(args[i + 2], id)) return Usage();
      auto group = std::find_if(options.names.begin(), options.names.end(), [&](auto& g) { return g.first == type; });
      if (group == options.names.end()) group = options.names.insert(options.names.end(), {type, {}});
      group->second.emplace_back(id, args[i + 3]);
      i += 4;
      continue;
    }
    ResFileWriterEntry e;
    if (args[i] == "--protect") {
      e.attributes = kResAttrProtected;
      ++i;
    }
    if (i + 2 >= args.size() || !FourCC(args[i], e.type) || !Id(args[i + 1], e.id)) return Usage();
    std::ifstream in(args[i + 2], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "resfilewrite: cannot read %s\n", args[i + 2].c_str());
      return 1;
    }
    e.data.assign(std::istreambuf_iterator<char>(in), {});
    e.stamp = 0xFFFFFFFF;
    if (e.attributes & kResAttrProtected) e.stamp = 0;  // scrambled with a known key
    entries.push_back(std::move(e));
    i += 3;
  }
  const std::vector<uint8_t> image = WriteResFileImage(entries, options);
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
  if (!out) {
    std::fprintf(stderr, "resfilewrite: cannot write %s\n", output.c_str());
    return 1;
  }
  return 0;
}
