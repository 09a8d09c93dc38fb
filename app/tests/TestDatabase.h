// A small application database for the tests: a structure with one table "Orders", the project
// methods given (name and id) and the users of a new structure (the Designer, no password),
// opened as the current database with a new data file in the folder.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/database/VZkDatabase_application.h"
#include "design/toolbox/security/VSecurityManager.h"
#include "database/VMethodList.h"
#include "database/tests/DatabaseTestSupport.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "resources/pseudo/CPseudoResManager.h"

namespace zkapp::test {

// `users` changes the users before they are saved; `startup` the start-up parameters before the open.
inline VZkDatabase_application_impl* OpenTestDatabase(
    const std::filesystem::path& root, const std::vector<std::pair<std::string, int32_t>>& methods,
    const std::function<void(VSecurityManager&)>& users = nullptr,
    const std::function<void(VDatabaseStartupParameters&)>& startup = nullptr) {
  std::filesystem::create_directories(root / "Sales.zkbase");
  const std::string path = (root / "Sales.zkbase" / "Sales.ZkB").string();
  std::vector<uint8_t> description = dbtest::Description(oldmosa::kStructureSignature, 18, 94 + 24);
  int16_t count = 1;
  std::memcpy(description.data() + 2, &count, 2);
  std::vector<uint8_t> methodTable = dbtest::MethodTable(methods);
  {
    mosa::VRefPtr<dbmg::CDBZkManager> mgr(dbmg::CDBZkManager::New());
    dbmg::VError err = mosa::VE_OK;
    mosa::VRefPtr<dbmg::CDBZkBase> base(mgr->CreateBase(path, 0, nullptr, &err));
    EXPECT_TRUE(base);
    if (!base) return nullptr;
    mosa::VRefPtr<dbmg::CDBZkTable> t(base->CreateTable(u"Orders", &err));
    CPseudoResManager manager;
    CPseudoResContainer* c = manager.OpenDBZk(nullptr, base.Get(), false);
    EXPECT_NE(c, nullptr);
    if (c == nullptr) return nullptr;
    EXPECT_EQ(c->AddResourceData(description.data(), int32_t(description.size()), oldmosa::kStructureDescriptionType, 0,
                                 nullptr, nullptr, 0), 0);
    EXPECT_EQ(c->AddResourceData(methodTable.data(), int32_t(methodTable.size()), oldmosa::kMethodListType, 0, nullptr,
                                 nullptr, 0), 0);
    {
      mosa::VRefPtr<VSecurityManager> saved(new VSecurityManager(c));
      saved->InitNew();
      if (users) users(*saved);
      EXPECT_TRUE(saved->SaveModifiedParts());
    }
    c->Close(true);
    base->CloseBase(true);
  }
  mosa::VRefPtr<VDatabaseStartupParameters> p(new VDatabaseStartupParameters());
  mosa::VRefPtr<mosa::VFile> file(new mosa::VFile(mosa::VFilePath(path)));
  p->SetStructureFile(file.Get());
  mosa::VRefPtr<mosa::VFile> data(new mosa::VFile(mosa::VFilePath((root / "Sales.zkbase" / "Sales.ZkD").string())));
  p->SetDataFile(data.Get());
  p->fCreateDataFile = true;
  if (startup) startup(*p);
  return OpenApplicationDatabase(p.Get(), false);
}

}  // namespace zkapp::test
