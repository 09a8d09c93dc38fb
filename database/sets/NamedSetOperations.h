// The operations on named selections and named sets of a process: each takes the caller's
// language context (its process lists, the database's interprocess lists and the process's
// table contexts) and a name as the method gave it. Failures are status numbers
// (language/values/sets/NamedSets.h); none raises a language error.
#pragma once

#include <cstdint>

#include "language/values/sets/NamedSets.h"
#include "platform/mosa/core/VString.h"

class VDBLanguageContext;
class VDBTableContext;

// Operations on named selections.
int16_t CopyNamedSelection(VDBLanguageContext* context, const mosa::VString& name, int16_t table);
int16_t CutNamedSelection(VDBLanguageContext* context, const mosa::VString& name, int16_t table);
// position: from 1 in the selection, 0 for none.
int16_t NameSelection(VDBLanguageContext* context, const mosa::VString& name, int16_t table,
                      dbmg::CDBZkSelection* selection, int32_t position, bool cut);
int16_t UseNamedSelection(VDBLanguageContext* context, const mosa::VString& name, bool loadRecord);
int16_t ClearNamedSelection(VDBLanguageContext* context, const mosa::VString& name);
// Retained for the caller, or null.
VNamedSelection* FindNamedSelection(VDBLanguageContext* context, const mosa::VString& name);

// Operations on named sets (positions from 1, -1 for none; record -1 for none).
int16_t CreateNamedSetFromCollection(VDBLanguageContext* context, const mosa::VString& name, int16_t table,
                                     dbmg::CDBZkSelection* selection, int32_t record, int32_t position);
// The caller keeps its reference on the set.
int16_t StoreNamedSet(VDBLanguageContext* context, const mosa::VString& name, int16_t table, dbmg::CDBZkSet* set,
                      int32_t record, int32_t position);
int16_t CreateEmptyNamedSet(VDBLanguageContext* context, const mosa::VString& name, int16_t table);
int16_t SaveNamedSetAs(VDBLanguageContext* context, VNamedSet* set, const mosa::VString& target);
int16_t CopyNamedSet(VDBLanguageContext* context, const mosa::VString& source, const mosa::VString& target);
// Retained for the caller, or null.
VNamedSet* FindNamedSet(VDBLanguageContext* context, const mosa::VString& name);
int16_t IsRecordInNamedSet(VDBLanguageContext* context, const mosa::VString& name, bool* in);
int16_t CountRecordsInNamedSet(VDBLanguageContext* context, const mosa::VString& name, int32_t* count);
// add: 1 adds the record, 0 removes it.
int16_t AddRecordToNamedSet(VDBLanguageContext* context, const mosa::VString& name, int16_t table, int32_t record,
                            uint8_t add);
// Positions first..last (from 1) of the selection, or of the table's current one when none.
int16_t AddSelectionToNamedSet(VDBLanguageContext* context, const mosa::VString& name, int16_t table,
                               dbmg::CDBZkSelection* selection, int32_t first, int32_t last);
int16_t EmptyNamedSet(VDBLanguageContext* context, const mosa::VString& name, int16_t table);
int16_t UseNamedSet(VDBLanguageContext* context, const mosa::VString& name, bool loadRecord, int16_t* table,
                    int32_t* position);
int16_t ClearNamedSet(VDBLanguageContext* context, const mosa::VString& name);

enum : int16_t { kCombineIntersection = 1, kCombineUnion = 2, kCombineDifference = 3 };
int16_t CombineNamedSets(VDBLanguageContext* context, int16_t operation, const mosa::VString& first,
                         const mosa::VString& second, const mosa::VString& result);

// Where a selection of a named set's records starts (from 0): at the set's position when its
// record is there, else where the record is, else 0; -1 without a record or position, or for an
// empty selection.
int32_t NamedSetPositionIn(const VNamedSet& set, const dbmg::CDBZkSelection& selection);

// The record current in the process's table context of that table (the loaded one, else the one
// at its position); -1 without one.
int32_t CurrentRecordOfTable(VDBLanguageContext* context, int16_t table);

// The language context of the process that owns the table context: the given one, else the one
// attached to the table's engine context.
VDBLanguageContext* ProcessLanguageContextOf(VDBTableContext* table, VDBLanguageContext* given);

// ---- Operations on a server's lists
// On a client, process-scope names live in the lists of the client's process on the server.
// The sender over the request layer (database/sets/NamedSetRequests.h) carries them; without a
// sender installed, and for the requests it does not carry yet, an operation on such a name
// answers kNamedRemoteNotBuilt.
constexpr int16_t kNamedRemoteNotBuilt = -108;

struct NamedSetRequest {
  NamedSetRequest(int16_t requestCode, const mosa::VString& requestName, int16_t requestTable = 0)
      : code(requestCode), name(requestName), table(requestTable) {}

  int16_t code = 0;  // the client request's code
  mosa::VString name;
  mosa::VString second;
  mosa::VString result;
  int16_t table = 0;
  int16_t operation = 0;
  int32_t record = -1;
  int32_t position = -1;
  int32_t first = 0;
  int32_t last = 0;
  uint8_t flag = 0;
  dbmg::CDBZkSet* set = nullptr;              // sent, not owned
  dbmg::CDBZkSelection* selection = nullptr;  // sent, not owned
  // Answers: a fetched object (the caller's reference), a count or flag.
  VNamedSet* foundSet = nullptr;
  VNamedSelection* foundSelection = nullptr;
  int32_t count = 0;
};

class INamedSetSender {
 public:
  virtual ~INamedSetSender() = default;
  // Sends the request and answers the server's status.
  virtual int16_t Send(VDBLanguageContext* context, NamedSetRequest& request) = 0;
};
// Installed by the client/server layer; null removes it.
void SetNamedSetSender(INamedSetSender* sender);
