// A database object over a structure file of the scratch folder, with its pseudo-resource store,
// for the targets that drive the database layer (header only: those targets link `database`).
#pragma once

#include <string>

#include "database/VZkDatabase.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/mosa/core/VFile.h"
#include "resources/pseudo/CPseudoResManager.h"

namespace zkfuzz {

class FuzzDatabase : public oldmosa::VZkDatabase {
 public:
  explicit FuzzDatabase(const std::string& path) : VZkDatabase(false) {
    mosa::VRefPtr<dbmg::CDBZkManager> mgr(dbmg::CDBZkManager::New());
    dbmg::VError err = mosa::VE_OK;
    fBase = mgr->OpenBase(path, 0, &err, true);
    fFile = new mosa::VFile(mosa::VFilePath(path));
    if (fBase == nullptr) return;
    fManager = new CPseudoResManager();
    fContainer = fManager->OpenDBZk(fFile, fBase, false);
    fManager->SetBaseContainer(fContainer);
  }
  dbmg::CDBZkBase* GetEngineBase() override { return fBase; }
  mosa::VFile* GetStructureFile() override { return fFile; }
  CPseudoResManager* GetPseudoResManager() override { return fManager; }
  void GetName(mosa::VString& out, bool) override { out = fFile->GetPath().GetNameWithoutExtension(); }
  void GetReferenceName(mosa::VString& out) override { GetName(out, false); }

 private:
  dbmg::CDBZkBase* fBase = nullptr;
  mosa::VFile* fFile = nullptr;
  CPseudoResManager* fManager = nullptr;
  CPseudoResContainer* fContainer = nullptr;
};

}  // namespace zkfuzz
