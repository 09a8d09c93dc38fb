// Named selections and named sets of records: the objects, the lists that keep them by name,
// and the scopes their names tell (process, interprocess, client).
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

namespace dbmg {
class CDBZkSelection;
class CDBZkSet;
}  // namespace dbmg
namespace oldmosa {
class VDBZkTableProxy;
}

// Status numbers of the named selections and sets.
constexpr int16_t kNamedSetMissing = 39;
constexpr int16_t kNamedSetOtherTable = 35;
constexpr int16_t kNamedEngineFailed = -108;
constexpr int16_t kNamedSelectionMissing = -9977;
constexpr int16_t kNamedSelectionNotCleared = -9946;

// Scopes of names.
enum : uint8_t { kNameScopeProcess = 1, kNameScopeInterprocess = 2, kNameScopeClient = 3 };

// The scope of a name given by a method and the name stored (prefix taken off). remote: the
// database is a client of a server.
uint8_t ClassifyNamedSelectionName(const mosa::VString& name, bool remote, mosa::VString& stored);
uint8_t ClassifyNamedSetName(const mosa::VString& name, bool remote, mosa::VString& stored);
// What the debugger shows for a stored name of a scope.
void NamedSelectionDisplayName(uint8_t scope, const mosa::VString& stored, mosa::VString& out);
void NamedSetDisplayName(uint8_t scope, const mosa::VString& stored, mosa::VString& out);

// An ordered list of records of one table put aside under a name, with the current position.
class VNamedSelection : public mosa::VObject, public mosa::IRefCountable {
 public:
  // Takes over the selection (owned); the stamp is the next of the program's named selections.
  VNamedSelection(oldmosa::VDBZkTableProxy* table, const mosa::VString& name, dbmg::CDBZkSelection* selection,
                  int32_t position, bool cut);
  ~VNamedSelection() override;
  VNamedSelection(const VNamedSelection&) = delete;
  VNamedSelection& operator=(const VNamedSelection&) = delete;

  oldmosa::VDBZkTableProxy* GetTable() const { return fTable; }
  int16_t GetTableNumber() const;
  const mosa::VString& GetName() const { return fName; }
  dbmg::CDBZkSelection* GetSelection() const { return fSelection; }
  // The selection handed over (the object keeps none).
  dbmg::CDBZkSelection* TakeSelection();
  int32_t GetPosition() const { return fPosition; }
  uint32_t GetStamp() const { return fStamp; }
  void SetStamp(uint32_t stamp) { fStamp = stamp; }
  bool IsCut() const { return fCut != 0; }
  int32_t CountRecords() const;
  // -1 for a negative or too large position (0-based) or no selection.
  int32_t GetRecordNumberAt(int32_t position) const;

 private:
  oldmosa::VDBZkTableProxy* fTable;
  mosa::VString fName;
  dbmg::CDBZkSelection* fSelection;  // owned
  int32_t fPosition;
  uint32_t fStamp;
  uint8_t fCut;
};

// A bit per record of one table under a name, with the record current when it was made.
class VNamedSet : public mosa::VObject, public mosa::IRefCountable {
 public:
  // Takes over the set (owned); the stamp is the next of the program's named sets.
  VNamedSet(oldmosa::VDBZkTableProxy* table, const mosa::VString& name, dbmg::CDBZkSet* set, int32_t record,
            int32_t position);
  ~VNamedSet() override;
  VNamedSet(const VNamedSet&) = delete;
  VNamedSet& operator=(const VNamedSet&) = delete;

  oldmosa::VDBZkTableProxy* GetTable() const { return fTable; }
  int16_t GetTableNumber() const;
  const mosa::VString& GetName() const { return fName; }
  dbmg::CDBZkSet* GetSet() const { return fSet; }
  // Takes over the new bits (null: none) and frees the old ones.
  void ReplaceSet(dbmg::CDBZkSet* set);
  // The bits handed over (the object keeps none).
  dbmg::CDBZkSet* TakeSet();
  int32_t GetRecord() const { return fRecord; }
  int32_t GetPosition() const { return fPosition; }
  void SetRecordAndPosition(int32_t record, int32_t position) {
    fRecord = record;
    fPosition = position;
  }
  // High half: which set; low half: its changes.
  uint32_t GetStamp() const { return fStamp; }
  void SetStamp(uint32_t stamp) { fStamp = stamp; }
  void Touch() { ++fStamp; }

 protected:
  oldmosa::VDBZkTableProxy* fTable;
  mosa::VString fName;
  dbmg::CDBZkSet* fSet;  // owned
  int32_t fRecord;
  int32_t fPosition;
  uint32_t fStamp;
};

// The records a user highlighted in a list form: one per table, named "UserSet".
class VUserSet : public VNamedSet {
 public:
  // Starts with the table's new empty set.
  explicit VUserSet(oldmosa::VDBZkTableProxy* table);

  void AddRecord(int32_t record);
  void RemoveRecord(int32_t record);
  void Clear();
  // The bits become a copy of other's; false when the engine could not copy them.
  bool ReplaceBits(const dbmg::CDBZkSet& other);
  int32_t Count() const;
  bool Contains(int32_t record) const;
  // Every record of the selection (none: the table's new empty set); the bits stay when the
  // engine cannot make the set.
  void FillFromSelection(const dbmg::CDBZkSelection* selection);
  // The table's new empty set (cleared instead when the table gives none).
  void Reset();
  // The old bits go to the caller, the table's new empty set takes their place.
  dbmg::CDBZkSet* SwapForEmpty();

 private:
  uint8_t fUserMade = 1;
};

// Names to retained objects in the order of the framework's comparison (diacritics ignored).
struct VNameOrder {
  bool operator()(const mosa::VString& a, const mosa::VString& b) const;
};

class VNamedSelectionList : public mosa::VObject, public mosa::IRefCountable {
 public:
  ~VNamedSelectionList() override;
  // Replaces an entry of the same name (the same object again changes nothing).
  void Store(const mosa::VString& name, VNamedSelection* selection);
  // Retained for the caller, or null.
  VNamedSelection* Find(const mosa::VString& name) const;
  bool Remove(const mosa::VString& name);
  int32_t GetChangeCounter() const;
  std::vector<mosa::VString> GetNames() const;

 private:
  mutable std::mutex fMutex;  // held only inside one call
  std::map<mosa::VString, VNamedSelection*, VNameOrder> fEntries;
  int32_t fCounter = 0;
};

class VNamedSetList : public mosa::VObject, public mosa::IRefCountable {
 public:
  ~VNamedSetList() override;
  // Replaces an entry of the same name; the counter grows even for the same object.
  void Store(const mosa::VString& name, VNamedSet* set);
  // Retained for the caller, or null.
  VNamedSet* Find(const mosa::VString& name) const;
  // The counter grows whether or not the name was found.
  bool Remove(const mosa::VString& name);
  int32_t GetChangeCounter() const;
  std::vector<mosa::VString> GetNames() const;
  // The table of a set kept on the server, as the client remembers it.
  void SetRemoteTable(const mosa::VString& name, int32_t table);
  bool GetRemoteTable(const mosa::VString& name, int32_t* table) const;
  void ForgetRemoteTable(const mosa::VString& name);

 private:
  mutable std::mutex fMutex;  // held only inside one call
  std::map<mosa::VString, VNamedSet*, VNameOrder> fEntries;
  std::map<mosa::VString, int32_t, VNameOrder> fRemoteTables;
  int32_t fCounter = 0;
};
