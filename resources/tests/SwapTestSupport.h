// Shared helpers of the byte-swap tests: the keyword list and loading the shipped rules.
#pragma once

#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <string>
#include <vector>

#include "platform/mac/files/FileManager.h"
#include "platform/mac/resources/ResourceManager.h"
#include "resources/swap/VSwapMgr.h"
#include "tools/testsupport/ProgramPaths.h"

// The keywords as 'STR#' 10132 holds them (item 1 unused).
inline std::vector<std::string> SwapTestKeywords() {
  return {"swaprules", "skip",   "word", "long",      "pstring", "bytes",   "repeat", "loop", "end",
          "(rule definition)", "(end of text)", "item10", "switch", "case", "endswitch", "endcase", "even", "align"};
}

// Opens the package's application file for the keywords, loads "ByteSwap.txt", closes it.
inline int16_t LoadShippedSwapRules() {
  const std::string file = std::string(ZK_APP_RESOURCES_DIR) + "/zkapp.rsrc";
  FSRef ref;
  if (FSPathMakeRef(reinterpret_cast<const UInt8*>(file.c_str()), &ref, nullptr) != noErr) return -43;
  ResFileRefNum refNum = -1;
  if (FSOpenResourceFile(&ref, 0, nullptr, fsRdPerm, &refNum) != noErr) return -43;
  const int16_t err = LoadByteSwapRules(ZK_APP_RESOURCES_DIR);
  CloseResFile(refNum);
  return err;
}

// A folder holding the rules text while no open file has the keywords.
inline int16_t LoadSwapRulesWithoutKeywords() {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("swaprules-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "ByteSwap.txt") << "A 3\nword\nend\n\n";
  const int16_t err = LoadByteSwapRules(dir.string());
  std::filesystem::remove_all(dir);
  return err;
}
