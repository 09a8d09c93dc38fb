// The document table: reference numbers of open documents and remembered folders.
#include "language/runtime/ServiceObjects.h"

VZkFileManager::~VZkFileManager() {
  for (auto& [number, descriptor] : fFiles) delete descriptor;
  fFiles.clear();
  fFolders.clear();
}

int32_t VZkFileManager::AddFile(mosa::VFileDesc* descriptor) {
  for (const auto& [number, stored] : fFiles)
    if (stored == descriptor) return number;
  int32_t number = 1;
  for (auto it = fFiles.begin(); it != fFiles.end() && it->first == number; ++it) ++number;
  fFiles.emplace(number, descriptor);
  return number;
}

mosa::VFileDesc* VZkFileManager::FindFile(int32_t number) const {
  auto it = fFiles.find(number);
  return it != fFiles.end() ? it->second : nullptr;
}

void VZkFileManager::CloseFile(int32_t number) {
  auto it = fFiles.find(number);
  if (it == fFiles.end()) return;
  delete it->second;
  fFiles.erase(it);
}

mosa::VFolder* VZkFileManager::RetainFolder(int32_t number) const {
  auto it = fFolders.find(number);
  if (it == fFolders.end() || !it->second.IsFolder()) return nullptr;
  return new mosa::VFolder(it->second);
}

void VZkFileManager::SetFolder(int32_t number, const mosa::VFilePath& path) { fFolders[number] = path; }
