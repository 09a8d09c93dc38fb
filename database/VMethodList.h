// The project-method table of a database (pseudo-resource 'TPZk'), as far as finding methods by
// name and by id. Layout (native order in memory; the store swaps it):
//   offset 0  int16 format word, -1
//   offset 2  int16 reserved
//   offset 4  int32 record count N
//   offset 8  N records of 76 bytes: name (length byte and 31 characters, Mac character set) at
//             0, id at 32 (also the id of the method's 'CCZk' code), owner group at 36, access
//             group at 40, then bytes: invisible 44, SOAP 45, WSDL 46, web 47, trashed 48,
//             shared 50, SQL 51, executed on server 52.
// Not built yet: the edits under the design lock, method information objects, export.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/mac/MacTypes.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

class CPseudoResContainer;

namespace oldmosa {

class VZkDatabase;

constexpr uint32_t kMethodListType = 0x54505A6B;  // 'TPZk'
constexpr int32_t kMethodListHeaderSize = 8;
constexpr int32_t kMethodRecordSize = 76;
constexpr int32_t kMethodRecordID = 32;
constexpr int32_t kMethodRecordTrashed = 48;
constexpr int32_t kMethodRecordShared = 50;

class VMethodList : public mosa::VObject {
 public:
  VMethodList(VZkDatabase* database, CPseudoResContainer* container, Handle table, int32_t id);
  ~VMethodList() override;
  VMethodList(const VMethodList&) = delete;
  VMethodList& operator=(const VMethodList&) = delete;

  int32_t Count() const;
  // 1-based index, 0 when none. Names compare without diacritics, '@' a wildcard; the first
  // method in name order that matches wins.
  int32_t FindIndexByName(const mosa::VString& name);
  int32_t FindIndexByID(int32_t id);
  int32_t GetMethodID(const mosa::VString& name);
  bool GetMethodName(int32_t id, mosa::VString& name);
  bool IsShared(int32_t index) const;
  bool IsTrashed(int32_t index) const;
  // Some method is shared and not trashed.
  bool HasSharedMethods() const;
  // Appends a method record (name cut to 31 characters, Mac character set) with the id and
  // writes the table; false when it cannot grow or be written.
  bool AddMethod(const mosa::VString& name, int32_t id);

 private:
  const uint8_t* Record(int32_t index) const;
  mosa::VString NameAt(int32_t index) const;

  VZkDatabase* fDatabase;
  CPseudoResContainer* fContainer;
  Handle fTable;
  int32_t fResourceID;
  std::vector<uint32_t> fNameIndex;
  std::map<int32_t, int32_t> fIDIndex;
};

// The list of the database's 'TPZk' resource of that id; an empty resource is grown to an empty
// table. Null without pseudo-resources, without the resource, or when its format word is not -1
// or its count does not fit its size.
VMethodList* OpenMethodList(VZkDatabase* database, int32_t id);

}  // namespace oldmosa
