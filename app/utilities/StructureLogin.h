// The server's login check over the structure's users and passwords.
#pragma once

#include "app/utilities/StructureSecurity.h"
#include "server/clientserver/session/ClientRegistry.h"

class StructureLoginChecker : public ILoginChecker {
 public:
  explicit StructureLoginChecker(const VSecurityManager& manager) : fManager(manager) {}
  mosa::IRefCountable* OpenToken(const std::string& user, const std::string& password) override {
    return fManager.OpenToken(user, password);
  }

 private:
  const VSecurityManager& fManager;
};
