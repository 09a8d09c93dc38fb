// Selections (ordered record numbers) and sets (bit sets of record numbers).
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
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

namespace {

// The sort key of one field for each distinct record of a selection, computed once per record:
// texts as collation sort keys (compared as bytes), numbers as unsigned integers in the same order,
// other kinds as cells.
struct SortColumn {
  enum Form { kText, kOrdered, kCell } form = kCell;
  bool ascending = true;
  std::vector<uint8_t> null;       // per record: 1 when the value is null (or the record is missing)
  std::string arena;               // kText: the keys one after the other
  std::vector<uint32_t> at, size;  // kText
  std::vector<uint64_t> ordered;   // kOrdered
  std::vector<DBZkCell> cells;     // kCell
  size_t common = 0;               // kText: bytes every key starts with (the prefix skips them)

  int Compare(uint32_t a, uint32_t b, const CDBZkIntlManager* intl) const {
    if (null[a] || null[b]) return null[a] == null[b] ? 0 : (null[a] ? -1 : 1);
    switch (form) {
      case kText: {
        size_t n = std::min(size[a], size[b]);
        int r = std::memcmp(arena.data() + at[a], arena.data() + at[b], n);
        if (r == 0) return size[a] == size[b] ? 0 : (size[a] < size[b] ? -1 : 1);
        return r < 0 ? -1 : 1;
      }
      case kOrdered: return ordered[a] == ordered[b] ? 0 : (ordered[a] < ordered[b] ? -1 : 1);
      default: return CompareCells(cells[a], cells[b], intl);
    }
  }
  // 8 bytes of the key (past those all keys share) as an integer in the same order (0 for null), to
  // compare most pairs without looking further; equal prefixes say nothing.
  uint64_t Prefix(uint32_t a) const {
    if (null[a]) return 0;
    if (form == kOrdered) return ordered[a];
    if (form != kText) return 0;
    uint64_t p = 0;
    const unsigned char* k = reinterpret_cast<const unsigned char*>(arena.data() + at[a]);
    for (size_t i = common; i < common + 8; ++i) p = (p << 8) | (i < size[a] ? k[i] : 0);
    return (p >> 1) | (uint64_t(1) << 63);  // above every null
  }
};

uint64_t OrderedInteger(int64_t v) { return uint64_t(v) ^ (uint64_t(1) << 63); }
uint64_t OrderedReal(double d) {
  if (d == 0) d = 0;  // -0 and 0 are equal
  uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return (b >> 63) ? ~b : b | (uint64_t(1) << 63);
}

}  // namespace

VError CDBZkSelection::Sort(const std::vector<std::pair<int32_t, bool>>& fieldsAscending, CDBZkBaseContext* ctx,
                            DBZkProgress* progress) {
  DBZkBaseCore* c = fBase->Core();
  if (fieldsAscending.empty() || fRecords.size() < 2) return VE_OK;
  const size_t n = fRecords.size();
  // Each distinct record gets a number; its keys are read and computed once.
  std::vector<uint32_t> idAt(n);
  size_t distinct = 0;
  int32_t lo = fRecords[0], hi = fRecords[0];
  for (int32_t r : fRecords) {
    lo = std::min(lo, r);
    hi = std::max(hi, r);
  }
  std::vector<int32_t> slot;                 // record number - lo -> id, when the numbers are dense
  std::unordered_map<int32_t, uint32_t> ids;  // otherwise
  const bool dense = lo >= 0 && int64_t(hi) - lo < 8 * int64_t(n) + 4096;
  if (dense) {
    slot.assign(size_t(hi - lo) + 1, -1);
    for (size_t i = 0; i < n; ++i) {
      int32_t& s = slot[size_t(fRecords[i] - lo)];
      if (s < 0) s = int32_t(distinct++);
      idAt[i] = uint32_t(s);
    }
  } else {
    ids.reserve(n);
    for (size_t i = 0; i < n; ++i) idAt[i] = ids.emplace(fRecords[i], uint32_t(ids.size())).first->second;
    distinct = ids.size();
  }
  auto idOf = [&](int32_t recno) -> int64_t {
    if (dense) return recno < lo || recno > hi ? -1 : slot[size_t(recno - lo)];
    auto it = ids.find(recno);
    return it == ids.end() ? -1 : int64_t(it->second);
  };
  std::vector<SortColumn> columns(fieldsAscending.size());
  mosa::VRefPtr<CDBZkIntlManager> intl;  // kept: the settings may change while sorting
  {
    // Keys are read first, then sorted with no backend statement open.
    std::lock_guard<std::recursive_mutex> g(c->mutex);
    intl = mosa::VRefPtr<CDBZkIntlManager>::Retained(c->intl);
    VError e = c->CheckData();
    if (e != VE_OK) return e;
    if (!ctx || ctx->GetOwnerBase() != fBase) return DBZkError(kErrBadArgument);
    const DBZkTableDef* t = c->cat.Table(fTable->GetTableNumber());
    for (size_t k = 0; k < fieldsAscending.size(); ++k) {
      const DBZkFieldDef* f = t->Field(fieldsAscending[k].first);
      if (!f) return DBZkError(kErrBadArgument);
      SortColumn& col = columns[k];
      col.ascending = fieldsAscending[k].second;
      col.null.assign(distinct, 1);
      switch (f->kind) {
        case VK_STRING: case VK_TEXT:
          col.form = SortColumn::kText;
          col.at.assign(distinct, 0);
          col.size.assign(distinct, 0);
          col.arena.reserve(distinct * 24);
          break;
        case VK_FLOAT: case VK_BLOB: case VK_IMAGE: case VK_UUID:
          col.form = SortColumn::kCell;
          col.cells.assign(distinct, DBZkCell(DBZkValueKind(f->kind)));
          break;
        default:
          col.form = SortColumn::kOrdered;
          col.ordered.assign(distinct, 0);
          break;
      }
      const bool real = f->kind == VK_REAL;
      std::lock_guard<std::recursive_mutex> sg(c->dataStore->Mutex());
      e = c->dataStore->ScanColumn(c->dataNs, *t, f->number, [&](int32_t recno, const DBZkColumnValue& v) {
        int64_t id = idOf(recno);
        if (id < 0 || v.null) return;
        col.null[size_t(id)] = 0;
        switch (col.form) {
          case SortColumn::kText:
            col.at[size_t(id)] = uint32_t(col.arena.size());
            col.size[size_t(id)] = uint32_t(intl->AppendSortKey(v.text, v.units, &col.arena));
            break;
          case SortColumn::kOrdered:
            col.ordered[size_t(id)] = real ? OrderedReal(v.real) : OrderedInteger(v.integer);
            break;
          default:
            if (v.text) col.cells[size_t(id)].SetString(v.text, v.units);
            else col.cells[size_t(id)].FromData(v.bytes, int64_t(v.size));
            break;
        }
      });
      if (e != VE_OK) return e;
    }
  }
  if (progress && !progress->Progress(0, Count())) return DBZkError(kErrCancelled);
  // Entries carry the first key's prefix; ties go to the keys, then to the position (stable).
  struct Entry {
    uint64_t prefix;
    uint32_t id;
    uint32_t pos;
  };
  SortColumn& first = columns[0];
  if (first.form == SortColumn::kText) {
    // Texts often start alike (a title, a code prefix): the prefixes compare the bytes after.
    bool any = false;
    size_t ref = 0;
    first.common = SIZE_MAX;
    for (size_t id = 0; id < distinct && first.common > 0; ++id) {
      if (first.null[id]) continue;
      if (!any) {
        any = true;
        ref = id;
        first.common = first.size[id];
        continue;
      }
      size_t m = std::min(first.common, size_t(first.size[id]));
      const char* x = first.arena.data() + first.at[ref];
      const char* y = first.arena.data() + first.at[id];
      size_t i = 0;
      while (i < m && x[i] == y[i]) ++i;
      first.common = i;
    }
    if (!any) first.common = 0;
  }
  std::vector<Entry> entries(n);
  for (size_t i = 0; i < n; ++i) {
    uint64_t p = first.Prefix(idAt[i]);
    entries[i] = {first.ascending ? p : ~p, idAt[i], uint32_t(i)};
  }
  const CDBZkIntlManager* in = intl.Get();
  std::sort(entries.begin(), entries.end(), [&](const Entry& x, const Entry& y) {
    if (x.prefix != y.prefix) return x.prefix < y.prefix;
    if (x.id != y.id) {
      for (const SortColumn& col : columns) {
        int r = col.Compare(x.id, y.id, in);
        if (r != 0) return col.ascending ? r < 0 : r > 0;
      }
    }
    return x.pos < y.pos;
  });
  std::vector<int32_t> sorted(n);
  for (size_t i = 0; i < n; ++i) sorted[i] = fRecords[entries[i].pos];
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
