// Method information and code descriptors.
#include "design/structure/MethodInfo.h"

#include <cstring>

#include "core/base/text-conversion/PStringText.h"
#include "language/values/VZkTokens.h"

namespace {
IMethodInfoHost gDefaultMethodInfoHost;
IMethodInfoHost* gMethodInfoHost = &gDefaultMethodInfoHost;
}  // namespace

void SetMethodInfoHost(IMethodInfoHost* host) { gMethodInfoHost = host != nullptr ? host : &gDefaultMethodInfoHost; }
IMethodInfoHost* GetMethodInfoHost() { return gMethodInfoHost; }

uint8_t* MethodRecordAttribute(MethodRecord& record, int32_t attribute) {
  switch (attribute) {
    case kMethodInvisible: return &record.invisible;
    case kMethodWeb: return &record.web;
    case kMethodSOAP: return &record.soap;
    case kMethodWSDL: return &record.wsdl;
    case kMethodShared: return &record.shared;
    case kMethodTrashed: return &record.trashed;
    case kMethodSQL: return &record.sql;
    case kMethodOnServer: return &record.onServer;
    default: return nullptr;
  }
}

int32_t CurrentGroupReference(int32_t stored) {
  if (stored >= 1 && stored <= 15000) return stored + 15000;
  if (stored >= -15000 && stored <= -1) return stored - 15000;
  return stored;
}

VMethodInfo::VMethodInfo(oldmosa::VZkDatabase* database, oldmosa::VMethodList* list, const MethodRecord& record)
    : fDatabase(database), fList(list), fRecord(record) {
  uint8_t name[32];
  std::memcpy(name, fRecord.name, 32);
  if (name[0] > 31) name[0] = 31;
  fName = oldmosa::PStringToVString(name);
  if (fRecord.ownerGroup != 0 || fRecord.accessGroup != 0) {
    for (int32_t* group : {&fRecord.ownerGroup, &fRecord.accessGroup}) {
      if (*group == 0) continue;
      int32_t current = CurrentGroupReference(*group);
      *group = gMethodInfoHost->HasGroup(fDatabase, current) ? current : 0;
    }
  }
}

VMethodInfo::VMethodInfo(oldmosa::VZkDatabase* database, int32_t id, const mosa::VString& name)
    : fDatabase(database), fName(name) {
  oldmosa::VStringToPString(name, fRecord.name, 31);
  fRecord.id = id;
}

VMethodInfo::~VMethodInfo() {
  if (fCode != nullptr) fCode->Release();
}

void VMethodInfo::GetNamePString(uint8_t* buffer, int32_t size) const {
  if (buffer == nullptr || size <= 0) return;
  oldmosa::VStringToPString(fName, buffer, size - 1);
}

void VMethodInfo::GetDisplayName(mosa::VString& out) const {
  out = fName;
  IMethodInfoHost* host = gMethodInfoHost;
  if (fDatabase == nullptr || fDatabase == host->GetCurrentDatabase() || host->IsDialogDatabase(fDatabase)) return;
  mosa::VString database;
  host->GetDatabaseName(fDatabase, database);
  out.AppendCString(" (");
  out.AppendString(database);
  out.AppendCString(")");
}

bool VMethodInfo::IsAvailable(bool invisibleValue) const {
  if (!gMethodInfoHost->CanRun(fDatabase, fRecord.id, 0, 0) || fRecord.trashed != 0) return false;
  if (fRecord.invisible != 0) return invisibleValue;
  return true;
}

bool VMethodInfo::CanUserAccess(int32_t user) const {
  return gMethodInfoHost->CanRun(fDatabase, fRecord.id, fRecord.accessGroup, user);
}

bool VMethodInfo::CanUserModify(int32_t user) const {
  return gMethodInfoHost->CanEdit(fDatabase, fRecord.id, fRecord.ownerGroup, user);
}

int16_t VMethodInfo::GetIconID() const {
  if (fRecord.soap != 0) return fRecord.wsdl != 0 ? kMethodIconSOAPWSDL : kMethodIconSOAP;
  if (fRecord.web != 0) return kMethodIconWeb;
  return IsAvailable(false) ? kMethodIconAvailable : kMethodIconHidden;
}

VZkTokens* VMethodInfo::GetTokens() {
  if (!fCodeAsked) {
    fCodeAsked = true;
    fCode = gMethodInfoHost->GetMethodTokens(fDatabase, fRecord.id);
  }
  return fCode;
}

bool VMethodInfo::IsCompilerMethod() const {
  return fName.BeginsWith(mosa::VString("Compiler"), false);
}

VProjectMethodDesc::~VProjectMethodDesc() {
  if (fInfo != nullptr) fInfo->Release();
}

void VProjectMethodDesc::GetName(mosa::VString& out) const {
  if (fInfo != nullptr)
    fInfo->GetName(out);
  else
    out.Clear();
}
