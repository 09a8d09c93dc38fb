// Operations on the named selections and named sets of a process, as they run where the lists
// are kept; names of a client's process scope go to the server through the installed sender.
#include "database/sets/NamedSetOperations.h"

#include "core/base/system/StructureServices.h"
#include "database/VDBBaseContext.h"
#include "database/VDBTableContext.h"
#include "database/VZkDatabase.h"
#include "database/engine/VDBLanguageExpression.h"
#include "language/runtime/LanguageContexts.h"
#include "platform/dbmg/core/DBZkEngine.h"

namespace {

INamedSetSender* gSender = nullptr;

template <class T>
class Held {
 public:
  explicit Held(T* object = nullptr) : fObject(object) {}
  ~Held() {
    if (fObject != nullptr) fObject->Release();
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  T* Get() const { return fObject; }
  T* operator->() const { return fObject; }
  explicit operator bool() const { return fObject != nullptr; }
  T* Take() {
    T* o = fObject;
    fObject = nullptr;
    return o;
  }

 private:
  T* fObject;
};

oldmosa::VZkDatabase* DatabaseOf(VDBLanguageContext* context) {
  VDBBaseContext* base = context != nullptr ? context->GetBaseContext() : nullptr;
  if (base != nullptr && base->GetDatabase() != nullptr) return base->GetDatabase();
  return context != nullptr && context->GetRoot() != nullptr ? context->GetRoot()->GetDatabase() : nullptr;
}

// A name as classified for this context.
struct Name {
  uint8_t scope = kNameScopeProcess;
  mosa::VString stored;
  bool remote = false;  // kept in the lists of the client's process on the server
};

Name SetName(VDBLanguageContext* context, const mosa::VString& name) {
  Name n;
  oldmosa::VZkDatabase* database = DatabaseOf(context);
  const bool client = database != nullptr && database->IsRemote();
  n.scope = ClassifyNamedSetName(name, client, n.stored);
  n.remote = client && n.scope == kNameScopeProcess;
  return n;
}

Name SelectionName(VDBLanguageContext* context, const mosa::VString& name) {
  Name n;
  oldmosa::VZkDatabase* database = DatabaseOf(context);
  const bool client = database != nullptr && database->IsRemote();
  n.scope = ClassifyNamedSelectionName(name, client, n.stored);
  n.remote = client && n.scope == kNameScopeProcess;
  return n;
}

VNamedSetList* SetList(VDBLanguageContext* context, uint8_t scope, bool create) {
  if (context == nullptr) return nullptr;
  if (scope == kNameScopeInterprocess)
    return context->GetRoot() != nullptr ? context->GetRoot()->GetInterprocessSetList(create) : nullptr;
  return context->GetCurrentSetList(create);
}

VNamedSelectionList* SelectionList(VDBLanguageContext* context, uint8_t scope, bool create) {
  if (context == nullptr) return nullptr;
  if (scope == kNameScopeInterprocess)
    return context->GetRoot() != nullptr ? context->GetRoot()->GetInterprocessNamedSelectionList(create) : nullptr;
  return context->GetCurrentNamedSelectionList(create);
}

int16_t Send(VDBLanguageContext* context, NamedSetRequest& request) {
  return gSender != nullptr ? gSender->Send(context, request) : kNamedRemoteNotBuilt;
}

// A request with no field besides the name and the table.
int16_t SendRequest(VDBLanguageContext* context, int16_t code, const mosa::VString& name, int16_t table = 0) {
  NamedSetRequest request(code, name, table);
  return Send(context, request);
}

oldmosa::VDBZkTableProxy* ProxyOf(VDBLanguageContext* context, int16_t table) {
  oldmosa::VZkDatabase* database = DatabaseOf(context);
  return database != nullptr ? database->GetTableProxy(table) : nullptr;
}

VDBTableContext* TableContextOf(VDBLanguageContext* context, int16_t table, bool create) {
  VDBBaseContext* base = context != nullptr ? context->GetBaseContext() : nullptr;
  return base != nullptr ? base->GetTableContextByNumber(table, create) : nullptr;
}

// The record current in the table context: the loaded one, else the one at its position; -1
// without a table context.
int32_t CurrentRecordOf(VDBTableContext* t) {
  if (t == nullptr) return -1;
  int32_t record = t->GetCurrentRecordNumber();
  if (record >= 0) return record;
  int32_t index = t->GetSelectedRecordIndex();
  return index >= 0 && index < t->CountRecordsInSelection() ? t->GetRecordNumberAt(index) : -1;
}

// The selection becomes current; with loadRecord a position above 0 is gone to, else the first
// record is loaded (the record unloaded for an empty selection).
void InstallSelection(VDBTableContext* t, dbmg::CDBZkSelection* selection, int32_t position, bool loadRecord) {
  t->SetSelection(selection);
  if (!loadRecord) return;
  if (position > 0 && position < t->CountRecordsInSelection())
    t->GotoSelectedRecord(position, 0);
  else if (t->CountRecordsInSelection() > 0)
    t->GotoFirstRecord(0);
  else
    t->UnloadRecord(false);
}

// Stores a set object under its name in the list of the scope.
void StoreInList(VDBLanguageContext* context, const Name& name, VNamedSet* set) {
  if (VNamedSetList* list = SetList(context, name.scope, true)) list->Store(name.stored, set);
}

void RemoveFromList(VDBLanguageContext* context, const Name& name) {
  if (VNamedSetList* list = SetList(context, name.scope, false)) list->Remove(name.stored);
}

int16_t NameCurrentSelection(VDBLanguageContext* context, const mosa::VString& name, int16_t table, bool cut) {
  VDBTableContext* t = TableContextOf(context, table, true);
  dbmg::CDBZkSelection* current = t != nullptr ? t->GetSelection() : nullptr;
  const int32_t position = t != nullptr ? t->GetSelectedRecordIndex() : -1;
  Name n = SelectionName(context, name);
  if (n.remote) {
    NamedSetRequest request(23, name, table);
    request.flag = cut ? 2 : 1;
    request.position = position;
    request.selection = current;
    int16_t status = Send(context, request);
    if (cut && t != nullptr) t->SetSelection(nullptr);
    return status;
  }
  dbmg::CDBZkSelection* selection = nullptr;
  if (current != nullptr) {
    if (cut) {
      current->Retain();
      selection = current;
    } else {
      selection = current->Clone();
    }
  } else {
    Held<dbmg::CDBZkTable> engine(ProxyOf(context, table) != nullptr ? ProxyOf(context, table)->RetainTable()
                                                                     : nullptr);
    if (engine) selection = engine->NewSelection(3);
  }
  if (selection == nullptr) return kNamedEngineFailed;
  if (cut && t != nullptr) t->SetSelection(nullptr);
  Held<VNamedSelection> named(new VNamedSelection(ProxyOf(context, table), n.stored, selection, position, cut));
  if (VNamedSelectionList* list = SelectionList(context, n.scope, true)) list->Store(n.stored, named.Get());
  return 0;
}

}  // namespace

void SetNamedSetSender(INamedSetSender* sender) { gSender = sender; }

VDBLanguageContext* ProcessLanguageContextOf(VDBTableContext* table, VDBLanguageContext* given) {
  if (given != nullptr || table == nullptr) return given;
  return LanguageContextOfEngineContext(table->GetEngineContext());
}

// ---- Named selections

int16_t CopyNamedSelection(VDBLanguageContext* context, const mosa::VString& name, int16_t table) {
  return NameCurrentSelection(context, name, table, false);
}

int16_t CutNamedSelection(VDBLanguageContext* context, const mosa::VString& name, int16_t table) {
  return NameCurrentSelection(context, name, table, true);
}

int16_t NameSelection(VDBLanguageContext* context, const mosa::VString& name, int16_t table,
                      dbmg::CDBZkSelection* selection, int32_t position, bool cut) {
  if (selection == nullptr) return kNamedEngineFailed;
  Name n = SelectionName(context, name);
  if (n.remote) {
    NamedSetRequest request(23, name, table);
    request.flag = cut ? 2 : 0;
    request.position = position;
    request.selection = selection;
    return Send(context, request);
  }
  selection->Retain();
  Held<VNamedSelection> named(new VNamedSelection(ProxyOf(context, table), n.stored, selection, position, cut));
  if (VNamedSelectionList* list = SelectionList(context, n.scope, true)) list->Store(n.stored, named.Get());
  return 0;
}

int16_t UseNamedSelection(VDBLanguageContext* context, const mosa::VString& name, bool loadRecord) {
  Name n = SelectionName(context, name);
  if (n.remote) {
    NamedSetRequest request(21, name);
    request.flag = loadRecord ? 1 : 0;
    return Send(context, request);
  }
  VNamedSelectionList* list = SelectionList(context, n.scope, false);
  Held<VNamedSelection> named(list != nullptr ? list->Find(n.stored) : nullptr);
  if (!named) return kNamedSelectionMissing;
  VDBTableContext* t = TableContextOf(context, named->GetTableNumber(), true);
  if (t == nullptr) return kNamedEngineFailed;
  Held<dbmg::CDBZkSelection> selection(named->IsCut() ? named->TakeSelection()
                                       : named->GetSelection() != nullptr ? named->GetSelection()->Clone()
                                                                          : nullptr);
  if (named->IsCut()) list->Remove(n.stored);
  if (!selection) return kNamedEngineFailed;
  InstallSelection(t, selection.Get(), named->GetPosition(), loadRecord);
  return 0;
}

int16_t ClearNamedSelection(VDBLanguageContext* context, const mosa::VString& name) {
  Name n = SelectionName(context, name);
  if (n.remote) return SendRequest(context, 22, name);
  VNamedSelectionList* list = SelectionList(context, n.scope, false);
  return list != nullptr && list->Remove(n.stored) ? 0 : kNamedSelectionNotCleared;
}

VNamedSelection* FindNamedSelection(VDBLanguageContext* context, const mosa::VString& name) {
  Name n = SelectionName(context, name);
  if (n.remote) {
    NamedSetRequest request(24, name);
    return Send(context, request) == 0 ? request.foundSelection : nullptr;
  }
  VNamedSelectionList* list = SelectionList(context, n.scope, false);
  return list != nullptr ? list->Find(n.stored) : nullptr;
}

// ---- Named sets

int16_t StoreNamedSet(VDBLanguageContext* context, const mosa::VString& name, int16_t table, dbmg::CDBZkSet* set,
                      int32_t record, int32_t position) {
  Name n = SetName(context, name);
  oldmosa::VDBZkTableProxy* proxy = ProxyOf(context, table);
  if (set != nullptr) set->Retain();
  Held<dbmg::CDBZkSet> bits(set != nullptr ? set : proxy != nullptr ? proxy->NewSet() : nullptr);
  if (n.remote) {
    NamedSetRequest request(28, name, table);
    request.record = record;
    request.position = position;
    request.set = bits.Get();
    return Send(context, request);
  }
  if (!bits) {
    RemoveFromList(context, n);
    return 0;
  }
  Held<VNamedSet> named(new VNamedSet(proxy, n.stored, bits.Take(), record, position));
  StoreInList(context, n, named.Get());
  return 0;
}

int16_t CreateNamedSetFromCollection(VDBLanguageContext* context, const mosa::VString& name, int16_t table,
                                     dbmg::CDBZkSelection* selection, int32_t record, int32_t position) {
  if (selection == nullptr) return StoreNamedSet(context, name, table, nullptr, record, position);
  Name n = SetName(context, name);
  if (n.remote) {
    NamedSetRequest request(28, name, table);
    request.record = record;
    request.position = position;
    request.flag = 1;
    request.selection = selection;
    return Send(context, request);
  }
  Held<dbmg::CDBZkSet> set(selection->ToSet());
  if (!set) {
    RemoveFromList(context, n);
    return kNamedEngineFailed;
  }
  Held<VNamedSet> named(new VNamedSet(ProxyOf(context, table), n.stored, set.Take(), record, position));
  StoreInList(context, n, named.Get());
  return 0;
}

int16_t CreateEmptyNamedSet(VDBLanguageContext* context, const mosa::VString& name, int16_t table) {
  Name n = SetName(context, name);
  if (n.remote) return SendRequest(context, 29, name, table);
  oldmosa::VDBZkTableProxy* proxy = ProxyOf(context, table);
  Held<VNamedSet> named(new VNamedSet(proxy, n.stored, proxy != nullptr ? proxy->NewSet() : nullptr, -1, -1));
  StoreInList(context, n, named.Get());
  return 0;
}

int16_t SaveNamedSetAs(VDBLanguageContext* context, VNamedSet* set, const mosa::VString& target) {
  if (set == nullptr) return kNamedSetMissing;
  Name n = SetName(context, target);
  if (n.remote) {
    NamedSetRequest request(28, target, set->GetTableNumber());
    request.record = set->GetRecord();
    request.position = set->GetPosition();
    request.set = set->GetSet();
    return Send(context, request);
  }
  dbmg::CDBZkSet* copy = set->GetSet() != nullptr ? set->GetSet()->Clone() : nullptr;
  if (copy == nullptr) return kNamedEngineFailed;
  Held<VNamedSet> named(new VNamedSet(set->GetTable(), n.stored, copy, set->GetRecord(), set->GetPosition()));
  StoreInList(context, n, named.Get());
  return 0;
}

int16_t CopyNamedSet(VDBLanguageContext* context, const mosa::VString& source, const mosa::VString& target) {
  if (SetName(context, source).remote && SetName(context, target).remote) {
    NamedSetRequest request(38, source);
    request.second = target;
    return Send(context, request);
  }
  Held<VNamedSet> found(FindNamedSet(context, source));
  if (!found) return kNamedSetMissing;
  return SaveNamedSetAs(context, found.Get(), target);
}

int32_t NamedSetPositionIn(const VNamedSet& set, const dbmg::CDBZkSelection& selection) {
  const int32_t record = set.GetRecord();
  if (record < 0 || set.GetPosition() < 0) return -1;
  if (selection.GetRecordNumberAt(int64_t(set.GetPosition()) + 1) == record) return set.GetPosition();
  const int64_t found = selection.FindRecord(record);
  return found > 0 ? int32_t(found - 1) : selection.Count() > 0 ? 0 : -1;
}

int32_t CurrentRecordOfTable(VDBLanguageContext* context, int16_t table) {
  return CurrentRecordOf(TableContextOf(context, table, false));
}

VNamedSet* FindNamedSet(VDBLanguageContext* context, const mosa::VString& name) {
  Name n = SetName(context, name);
  if (n.remote) {
    NamedSetRequest request(34, name);
    return Send(context, request) == 0 ? request.foundSet : nullptr;
  }
  VNamedSetList* list = SetList(context, n.scope, false);
  return list != nullptr ? list->Find(n.stored) : nullptr;
}

int16_t IsRecordInNamedSet(VDBLanguageContext* context, const mosa::VString& name, bool* in) {
  *in = false;
  Name n = SetName(context, name);
  if (n.remote) {
    NamedSetRequest request(26, name);
    int16_t status = Send(context, request);
    *in = status == 0 && request.flag != 0;
    return status;
  }
  Held<VNamedSet> set(FindNamedSet(context, name));
  if (!set) return kNamedSetMissing;
  const int32_t record = CurrentRecordOf(TableContextOf(context, set->GetTableNumber(), false));
  *in = record >= 0 && set->GetSet() != nullptr && set->GetSet()->Contains(record);
  return 0;
}

int16_t CountRecordsInNamedSet(VDBLanguageContext* context, const mosa::VString& name, int32_t* count) {
  *count = 0;
  Name n = SetName(context, name);
  if (n.remote) {
    NamedSetRequest request(27, name);
    int16_t status = Send(context, request);
    if (status == 0) *count = request.count;
    return status;
  }
  Held<VNamedSet> set(FindNamedSet(context, name));
  if (!set) return kNamedSetMissing;
  *count = set->GetSet() != nullptr ? int32_t(set->GetSet()->Count()) : 0;
  return 0;
}

int16_t AddRecordToNamedSet(VDBLanguageContext* context, const mosa::VString& name, int16_t table, int32_t record,
                            uint8_t add) {
  Name n = SetName(context, name);
  if (n.remote) {
    NamedSetRequest request(30, name, table);
    request.record = record;
    request.flag = add;
    return Send(context, request);
  }
  Held<VNamedSet> set(FindNamedSet(context, name));
  if (!set) return kNamedSetMissing;
  if (set->GetTableNumber() != table) return kNamedSetOtherTable;
  if (dbmg::CDBZkSet* bits = set->GetSet()) {
    if (add != 0)
      bits->Add(record);
    else
      bits->Remove(record);
  }
  set->Touch();
  return 0;
}

int16_t AddSelectionToNamedSet(VDBLanguageContext* context, const mosa::VString& name, int16_t table,
                               dbmg::CDBZkSelection* selection, int32_t first, int32_t last) {
  Name n = SetName(context, name);
  if (n.remote) {
    NamedSetRequest request(31, name, table);
    request.first = first;
    request.last = last;
    request.selection = selection;
    return Send(context, request);
  }
  Held<VNamedSet> set(FindNamedSet(context, name));
  if (!set) return kNamedSetMissing;
  if (set->GetTableNumber() != table) return kNamedSetOtherTable;
  if (selection == nullptr) {
    VDBTableContext* t = TableContextOf(context, table, true);
    selection = t != nullptr ? t->GetSelection() : nullptr;
  }
  dbmg::CDBZkSet* range = selection != nullptr ? selection->RangeToSet(int64_t(first) + 1, int64_t(last) + 1) : nullptr;
  if (range != nullptr) {
    if (set->GetSet() == nullptr) {
      set->ReplaceSet(range);
    } else {
      set->GetSet()->Union(*range);
      range->Release();
    }
  }
  set->Touch();
  return 0;
}

int16_t EmptyNamedSet(VDBLanguageContext* context, const mosa::VString& name, int16_t table) {
  Name n = SetName(context, name);
  if (n.remote) return SendRequest(context, 32, name, table);
  Held<VNamedSet> set(FindNamedSet(context, name));
  if (!set) return kNamedSetMissing;
  if (set->GetTableNumber() != table) return kNamedSetOtherTable;
  if (set->GetSet() != nullptr) set->GetSet()->Clear();
  set->Touch();
  return 0;
}

int16_t UseNamedSet(VDBLanguageContext* context, const mosa::VString& name, bool loadRecord, int16_t* table,
                    int32_t* position) {
  if (table != nullptr) *table = 0;
  if (position != nullptr) *position = -1;
  Name n = SetName(context, name);
  if (n.remote) {
    NamedSetRequest request(36, name);
    request.flag = loadRecord ? 1 : 0;
    int16_t status = Send(context, request);
    if (status == 0 && table != nullptr) *table = request.table;
    if (status == 0 && position != nullptr) *position = request.position;
    return status;
  }
  Held<VNamedSet> set(FindNamedSet(context, name));
  if (!set) return kNamedSetMissing;
  Held<dbmg::CDBZkSelection> selection(set->GetSet() != nullptr ? set->GetSet()->ToSelection() : nullptr);
  if (!selection) return kNamedEngineFailed;
  const int32_t at = NamedSetPositionIn(*set.Get(), *selection.Get());
  VDBTableContext* t = TableContextOf(context, set->GetTableNumber(), true);
  if (t == nullptr) return kNamedEngineFailed;
  InstallSelection(t, selection.Get(), at, loadRecord);
  if (table != nullptr) *table = set->GetTableNumber();
  if (position != nullptr) *position = at;
  return 0;
}

int16_t ClearNamedSet(VDBLanguageContext* context, const mosa::VString& name) {
  Name n = SetName(context, name);
  if (n.remote) return SendRequest(context, 35, name);
  VNamedSetList* list = SetList(context, n.scope, false);
  return list != nullptr && list->Remove(n.stored) ? 0 : kNamedSetMissing;
}

int16_t CombineNamedSets(VDBLanguageContext* context, int16_t operation, const mosa::VString& first,
                         const mosa::VString& second, const mosa::VString& result) {
  const Name a = SetName(context, first), b = SetName(context, second), r = SetName(context, result);
  const bool here = (!a.remote && !b.remote) || (!r.remote && a.remote != b.remote);
  if (!here) {
    NamedSetRequest request(37, first);
    request.operation = operation;
    request.second = second;
    request.result = result;
    return Send(context, request);
  }
  Held<VNamedSet> setA(FindNamedSet(context, first));
  Held<VNamedSet> setB(FindNamedSet(context, second));
  Held<VNamedSet> setR(r.remote ? nullptr : FindNamedSet(context, result));
  if (!setA || !setB) return kNamedSetMissing;
  if (setA->GetTableNumber() != setB->GetTableNumber()) return kNamedSetOtherTable;
  dbmg::CDBZkSet* bitsA = setA->GetSet();
  dbmg::CDBZkSet* bitsB = setB->GetSet();
  if (bitsA == nullptr || bitsB == nullptr) return kNamedEngineFailed;
  auto combine = [operation](dbmg::CDBZkSet& into, const dbmg::CDBZkSet& with) {
    if (operation == kCombineIntersection)
      into.Intersect(with);
    else if (operation == kCombineUnion)
      into.Union(with);
    else
      into.Minus(with);
  };
  dbmg::CDBZkSet* bitsR = setR ? setR->GetSet() : nullptr;
  dbmg::CDBZkSet* done = nullptr;  // the result's bits
  bool inPlace = false;
  if (bitsR != nullptr && bitsR == bitsA) {
    combine(*bitsR, *bitsB);
    done = bitsR;
    inPlace = true;
  } else if (bitsR != nullptr && bitsR == bitsB) {
    if (operation == kCombineDifference) {
      // A minus B into B: B complemented within A's size, then kept where A has records.
      bitsR->SetSize(bitsA->GetSize());
      bitsR->Complement();
      bitsR->Intersect(*bitsA);
    } else {
      combine(*bitsR, *bitsA);
    }
    done = bitsR;
    inPlace = true;
  } else {
    done = bitsA->Clone();
    if (done == nullptr) return kNamedEngineFailed;
    combine(*done, *bitsB);
  }
  done->Compact();
  if (inPlace) {
    setR->Touch();
    setR->SetRecordAndPosition(setA->GetRecord(), -1);
    return 0;
  }
  Held<dbmg::CDBZkSet> owned(done);
  if (r.remote) {
    NamedSetRequest request(28, result, setA->GetTableNumber());
    request.set = owned.Get();
    return Send(context, request);
  }
  Held<VNamedSet> named(new VNamedSet(setA->GetTable(), r.stored, owned.Take(), setA->GetRecord(), -1));
  StoreInList(context, r, named.Get());
  return 0;
}
