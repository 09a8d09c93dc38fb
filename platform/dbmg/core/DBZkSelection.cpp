// Selections (ordered record numbers) and sets (bit sets of record numbers).
#include <algorithm>
#include <climits>
#include <unordered_map>

#include "platform/dbmg/core/DBZkBaseCore.h"

namespace dbmg {

namespace {
constexpr int64_t kChunk = 500;  // records between progress calls
}

namespace {
std::atomic<uint64_t> gNextSelectionSerial{1};
}

CDBZkSelection::CDBZkSelection(CDBZkTable* t)
    : fTable(t), fBase(t->GetOwner()), fSerial(gNextSelectionSerial.fetch_add(1, std::memory_order_relaxed)) {
  fBase->Retain();
}

CDBZkSelection::~CDBZkSelection() { fBase->Release(); }

int32_t CDBZkSelection::GetRecordNumberAt(int64_t pos) const {
  if (pos < 1 || pos > Count()) return -1;
  return fRecords[size_t(pos - 1)];
}

int64_t CDBZkSelection::FindRecord(int32_t recno) const {
  auto it = std::find(fRecords.begin(), fRecords.end(), recno);
  return it == fRecords.end() ? -1 : int64_t(it - fRecords.begin()) + 1;
}

void CDBZkSelection::SetToSingleRecord(int32_t recno) {
  fRecords.assign(1, recno);
  Touch();
}

VError CDBZkSelection::AddRecord(int32_t recno, bool, CDBZkBaseContext*) {
  if (recno < 0) return DBZkError(kErrBadArgument);
  if (FindRecord(recno) > 0) return VE_OK;
  fRecords.push_back(recno);
  Touch();
  return VE_OK;
}

VError CDBZkSelection::RemoveAt(int64_t pos) {
  if (pos < 1 || pos > Count()) return DBZkError(kErrBadArgument);
  fRecords.erase(fRecords.begin() + (pos - 1));
  Touch();
  return VE_OK;
}

void CDBZkSelection::Reduce(int64_t count) {
  if (count < 0) count = 0;
  if (count < Count()) {
    fRecords.resize(size_t(count));
    Touch();
  }
}

CDBZkSet* CDBZkSelection::ToSet() const {
  CDBZkSet* s = new CDBZkSet(fTable);
  for (int32_t r : fRecords) s->Add(r);
  return s;
}

CDBZkSet* CDBZkSelection::RangeToSet(int64_t first, int64_t last) const {
  CDBZkSet* s = new CDBZkSet(fTable);
  first = std::max<int64_t>(first, 1);
  last = std::min<int64_t>(last, Count());
  for (int64_t p = first; p <= last; ++p) s->Add(fRecords[size_t(p - 1)]);
  return s;
}

CDBZkSelection* CDBZkSelection::Clone() const {
  CDBZkSelection* s = new CDBZkSelection(fTable);
  s->fRecords = fRecords;
  return s;
}

void CDBZkSelection::RemoveRecordsInSet(const CDBZkSet& set) {
  size_t before = fRecords.size();
  fRecords.erase(std::remove_if(fRecords.begin(), fRecords.end(), [&](int32_t r) { return set.Contains(r); }),
                 fRecords.end());
  if (fRecords.size() != before) Touch();
}

VError CDBZkSelection::FromRecordNumbers(const std::vector<int32_t>& recnos) {
  for (int32_t r : recnos) if (r < 0) return DBZkError(kErrBadArgument);
  fRecords = recnos;
  Touch();
  return VE_OK;
}

namespace {

int CompareCells(const DBZkCell& a, const DBZkCell& b, const CDBZkIntlManager* intl) {
  if (a.IsNull() || b.IsNull()) return a.IsNull() == b.IsNull() ? 0 : (a.IsNull() ? -1 : 1);
  switch (a.GetValueKind()) {
    case VK_REAL: {
      double x = a.GetReal(), y = b.GetReal();
      return x < y ? -1 : (x > y ? 1 : 0);
    }
    case VK_STRING: case VK_TEXT: return intl->Compare(a.GetString(), b.GetString());
    case VK_FLOAT: {
      // Decimal text: compare as doubles (enough for ordering).
      std::string sa(a.GetString().begin(), a.GetString().end()), sb(b.GetString().begin(), b.GetString().end());
      double x = std::strtod(sa.c_str(), nullptr), y = std::strtod(sb.c_str(), nullptr);
      return x < y ? -1 : (x > y ? 1 : 0);
    }
    case VK_BLOB: case VK_IMAGE: case VK_UUID: {
      const auto& x = a.GetBytes();
      const auto& y = b.GetBytes();
      return x < y ? -1 : (y < x ? 1 : 0);
    }
    default: {
      int64_t x = a.GetLong8(), y = b.GetLong8();
      return x < y ? -1 : (x > y ? 1 : 0);
    }
  }
}

}  // namespace

VError CDBZkSelection::Sort(const std::vector<std::pair<int32_t, bool>>& fieldsAscending, CDBZkBaseContext* ctx,
                            DBZkProgress* progress) {
  DBZkBaseCore* c = fBase->Core();
  if (fieldsAscending.empty() || fRecords.size() < 2) return VE_OK;
  // Keys are read first, then sorted with no backend statement open.
  std::vector<std::vector<DBZkCell>> keys(fieldsAscending.size());
  mosa::VRefPtr<CDBZkIntlManager> intl;  // kept: the settings may change while sorting
  {
    std::lock_guard<std::recursive_mutex> g(c->mutex);
    intl = mosa::VRefPtr<CDBZkIntlManager>::Retained(c->intl);
    VError e = c->CheckData();
    if (e != VE_OK) return e;
    if (!ctx || ctx->GetOwnerBase() != fBase) return DBZkError(kErrBadArgument);
    const DBZkTableDef* t = c->cat.Table(fTable->GetTableNumber());
    std::unordered_map<int32_t, size_t> pos;
    pos.reserve(fRecords.size());
    for (size_t i = 0; i < fRecords.size(); ++i) pos.emplace(fRecords[i], i);
    for (size_t k = 0; k < fieldsAscending.size(); ++k) {
      const DBZkFieldDef* f = t->Field(fieldsAscending[k].first);
      if (!f) return DBZkError(kErrBadArgument);
      std::vector<std::pair<int32_t, DBZkCell>> column;
      {
        std::lock_guard<std::recursive_mutex> sg(c->dataStore->Mutex());
        if ((e = c->dataStore->ReadColumn(c->dataNs, *t, f->number, &column)) != VE_OK) return e;
      }
      keys[k].assign(fRecords.size(), DBZkCell(DBZkValueKind(f->kind)));
      for (auto& rv : column) {
        auto it = pos.find(rv.first);
        if (it != pos.end()) keys[k][it->second] = std::move(rv.second);
      }
    }
  }
  if (progress && !progress->Progress(0, Count())) return DBZkError(kErrCancelled);
  // Text keys become collation sort keys once, compared as bytes (the collator's own order).
  std::vector<std::vector<std::string>> sortKeys(keys.size());
  for (size_t k = 0; k < keys.size(); ++k) {
    if (keys[k].empty()) continue;
    DBZkValueKind kind = keys[k][0].GetValueKind();
    if (kind != VK_STRING && kind != VK_TEXT) continue;
    sortKeys[k].resize(keys[k].size());
    for (size_t i = 0; i < keys[k].size(); ++i) {
      if (!keys[k][i].IsNull()) sortKeys[k][i] = intl->GetSortKey(keys[k][i].GetString());
    }
  }
  std::vector<size_t> order(fRecords.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) {
    for (size_t k = 0; k < keys.size(); ++k) {
      int r;
      if (!sortKeys[k].empty() && !keys[k][x].IsNull() && !keys[k][y].IsNull()) {
        r = sortKeys[k][x].compare(sortKeys[k][y]);  // char_traits<char> compares as unsigned bytes
        r = r < 0 ? -1 : (r > 0 ? 1 : 0);
      } else {
        r = CompareCells(keys[k][x], keys[k][y], intl.Get());
      }
      if (r != 0) return fieldsAscending[k].second ? r < 0 : r > 0;
    }
    return false;
  });
  std::vector<int32_t> sorted(fRecords.size());
  for (size_t i = 0; i < order.size(); ++i) sorted[i] = fRecords[order[i]];
  fRecords.swap(sorted);
  Touch();
  if (progress) progress->Progress(Count(), Count());
  return VE_OK;
}

VError CDBZkSelection::DeleteRecords(CDBZkBaseContext* ctx, CDBZkSet* notDeleted, DBZkProgress* progress) {
  // Copy first: the selection may change under callbacks.
  std::vector<int32_t> todo = fRecords;
  VError result = VE_OK;
  int64_t done = 0;
  for (int32_t r : todo) {
    if (progress && done % kChunk == 0 && !progress->Progress(done, int64_t(todo.size()))) {
      return DBZkError(kErrCancelled);
    }
    ++done;
    VError e = fTable->DeleteRecord(r, ctx);
    if (e != VE_OK) {
      if (notDeleted) notDeleted->Add(r);
      if (result == VE_OK || e != DBZkError(kErrRecordNotFound)) result = e;
    }
  }
  return result;
}

CDBZkRecord* CDBZkSelection::LoadRecordAt(int64_t pos, bool lock, CDBZkBaseContext* ctx, VError* err) {
  int32_t r = GetRecordNumberAt(pos);
  if (r < 0) {
    if (err) *err = DBZkError(kErrBadArgument);
    PushDBZkError(DBZkError(kErrBadArgument));
    return nullptr;
  }
  DBZkBaseCore* c = fBase->Core();
  std::lock_guard<std::recursive_mutex> g(c->mutex);
  // Walking a selection: the next rows are read in one backend read.
  int32_t table = fTable->GetTableNumber();
  if (c->CheckData() == VE_OK && !c->ReadAheadCovers(table, fSerial, fStamp, size_t(pos - 1))) {
    c->ReadAhead(table, fRecords, size_t(pos - 1), fSerial, fStamp);
  }
  return fTable->LoadRecordLocked(r, lock, ctx, err);
}

// Sets

CDBZkSet::CDBZkSet(CDBZkTable* t) : fTable(t), fBase(t->GetOwner()) { fBase->Retain(); }

CDBZkSet::~CDBZkSet() { fBase->Release(); }

int64_t CDBZkSet::Count() const {
  int64_t n = 0;
  for (uint64_t w : fBits) n += __builtin_popcountll(w);
  return n;
}

bool CDBZkSet::Contains(int32_t recno) const {
  if (recno < 0) return false;
  size_t w = size_t(recno) / 64;
  return w < fBits.size() && (fBits[w] >> (recno % 64)) & 1;
}

VError CDBZkSet::Add(int32_t recno) {
  if (recno < 0) return DBZkError(kErrBadArgument);
  size_t w = size_t(recno) / 64;
  if (w >= fBits.size()) fBits.resize(w + 1, 0);
  if (fSize >= 0 && recno >= fSize) fSize = recno < INT32_MAX ? recno + 1 : INT32_MAX;
  fBits[w] |= uint64_t(1) << (recno % 64);
  return VE_OK;
}

void CDBZkSet::Remove(int32_t recno) {
  if (recno < 0) return;
  size_t w = size_t(recno) / 64;
  if (w < fBits.size()) fBits[w] &= ~(uint64_t(1) << (recno % 64));
}

void CDBZkSet::Union(const CDBZkSet& o) {
  if (fSize >= 0) fSize = std::max(fSize, o.GetSize());
  if (o.fBits.size() > fBits.size()) fBits.resize(o.fBits.size(), 0);
  for (size_t i = 0; i < o.fBits.size(); ++i) fBits[i] |= o.fBits[i];
}

void CDBZkSet::Intersect(const CDBZkSet& o) {
  for (size_t i = 0; i < fBits.size(); ++i) fBits[i] &= i < o.fBits.size() ? o.fBits[i] : 0;
}

void CDBZkSet::Minus(const CDBZkSet& o) {
  for (size_t i = 0; i < fBits.size() && i < o.fBits.size(); ++i) fBits[i] &= ~o.fBits[i];
}

std::vector<int32_t> CDBZkSet::RecordNumbers() const {
  std::vector<int32_t> out;
  for (size_t i = 0; i < fBits.size(); ++i) {
    uint64_t w = fBits[i];
    while (w) {
      int b = __builtin_ctzll(w);
      out.push_back(int32_t(i * 64 + size_t(b)));
      w &= w - 1;
    }
  }
  return out;
}

CDBZkSet* CDBZkSet::Clone() const {
  CDBZkSet* s = new CDBZkSet(fTable);
  s->fBits = fBits;
  s->fSize = fSize;
  return s;
}

int32_t CDBZkSet::GetSize() const {
  if (fSize >= 0) return fSize;
  for (size_t i = fBits.size(); i > 0; --i)
    if (fBits[i - 1] != 0) return int32_t((i - 1) * 64 + size_t(64 - __builtin_clzll(fBits[i - 1])));
  return 0;
}

void CDBZkSet::SetSize(int32_t size) {
  if (size < 0) size = 0;
  size_t words = (size_t(size) + 63) / 64;
  fBits.resize(words, 0);
  if (size % 64 != 0) fBits.back() &= (uint64_t(1) << (size % 64)) - 1;
  fSize = size;
}

void CDBZkSet::ResizeToTable() { SetSize(fTable->GetRecordNumberLimit()); }

void CDBZkSet::Complement() {
  int32_t size = GetSize();
  SetSize(size);
  for (uint64_t& w : fBits) w = ~w;
  if (size % 64 != 0) fBits.back() &= (uint64_t(1) << (size % 64)) - 1;
}

void CDBZkSet::Compact() {
  while (!fBits.empty() && fBits.back() == 0) fBits.pop_back();
  fBits.shrink_to_fit();
}

CDBZkSelection* CDBZkSet::ToSelection() const {
  CDBZkSelection* s = new CDBZkSelection(fTable);
  s->fRecords = RecordNumbers();
  return s;
}

}  // namespace dbmg
