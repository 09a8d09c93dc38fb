// Writes resource files of the program's own layout, in either byte order: for fixtures and
// for the resource files of plug-ins. The program itself never writes these files.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct ResFileWriterEntry {
  uint32_t type = 0;
  int16_t id = 0;
  std::vector<uint8_t> data;  // in the byte order of the written file
  uint16_t attributes = 0;    // 0x0800 protected (scrambled on writing), 0x0400 key variant
  uint32_t stamp = 0;
  int32_t position = -1;      // -1: placed by the writer; otherwise this entry's position
};

struct ResFileWriterOptions {
  bool bigEndian = false;
  uint32_t signature = 0x44445558;  // 'DDUX'
  // Names, written as 'NAM#' 128 (native-order data of a file of this order).
  std::vector<std::pair<uint32_t, std::vector<std::pair<int16_t, std::string>>>> names;
};

// The whole file: header, entries on 64-byte blocks, one bitmap page per 256 KiB that marks
// every used block, the page table and the map.
std::vector<uint8_t> WriteResFileImage(const std::vector<ResFileWriterEntry>& entries,
                                       const ResFileWriterOptions& options);
