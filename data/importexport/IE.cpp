#include "data/importexport/IE.h"

#include <cstdlib>
#include <cstring>

#include "core/base/files/VFile.h"
#include "core/base/files/VFileStream.h"
#include "core/base/files/VPath.h"
#include "platform/mac/files/ColonPath.h"
#include "data/importexport/IE_Field.h"
#include "data/importexport/IE_Settings.h"
#include "data/progress/VProgressIndicator.h"
#include "core/base/system/StructureServices.h"
#include "core/base/text-conversion/LocalizedStrings.h"
#include "database/VDBBaseContext.h"
#include "database/VDBTableContext.h"
#include "database/sets/NamedSetOperations.h"
#include "language/runtime/Accessors.h"
#include "language/runtime/LanguageContexts.h"
#include "language/values/eval/EvaluatorHost.h"
#include "platform/mosa/ipc/VTask.h"

namespace {
bool gImportExportAbort = false;
bool gImportError = false;

uint8_t DelimiterLength(const uint8_t* d) {
  uint8_t n = 0;
  while (n < 4 && d[n] != 0) ++n;
  return n;
}
}  // namespace

void SetImportExportAbort(bool abort) { gImportExportAbort = abort; }
bool GetImportExportAbort() { return gImportExportAbort; }
void SetImportErrorFlag(bool set) { gImportError = set; }
bool GetImportErrorFlag() { return gImportError; }

ImportExportCharacterSets& GetImportExportCharacterSets() {
  static ImportExportCharacterSets sets;
  return sets;
}

IE::IE(VDBLanguageContext* context, IE_Settings* settings) : fSettings(settings), fContext(context) {
  if (settings != nullptr && !settings->fImport) {
    fRecordDelimiter[0] = 13;
    fLineEnding = 1;
  }
}

IE::~IE() {
  if (fToUnicode != nullptr) fToUnicode->Release();
  if (fFromUnicode != nullptr) fFromUnicode->Release();
  fWriteStream.reset();
  fReadStream.reset();
}

VDBTableContext* IE::GetTableContext(int16_t table) const {
  if (fContext == nullptr || table <= 0) return nullptr;
  VDBBaseContext* base = fContext->GetBaseContext();
  return base != nullptr ? base->GetTableContextByNumber(table, true) : nullptr;
}

bool IE::IsUnicodeMode() const { return GetEvaluatorHost().IsUnicodeMode(fContext); }

uint8_t IE::GetLineEnding() const {
  return fSettings != nullptr && fSettings->fPlatform != 0 ? uint8_t(fSettings->fPlatform) : fLineEnding;
}

// ---- Character sets and converters

mosa::CharSet IE::GetSettingsCharSet() const {
  if (fSettings == nullptr || fSettings->fEncoding.IsEmpty()) return mosa::VTC_UNKNOWN;
  return mosa::VTextConverters::GetCharSetFromName(fSettings->fEncoding);
}

mosa::CharSet IE::GetCharSet() const {
  mosa::CharSet cs = GetSettingsCharSet();
  if (cs != mosa::VTC_UNKNOWN) return cs;
  if (IsUnicodeMode()) {
    const ImportExportCharacterSets& sets = GetImportExportCharacterSets();
    return fSettings != nullptr && fSettings->fImport ? sets.importCharSet : sets.exportCharSet;
  }
  return mosa::VTC_UNKNOWN;
}

mosa::VToUnicodeConverter* IE::GetToUnicodeConverter() {
  if (fToUnicode != nullptr) return fToUnicode;
  mosa::CharSet cs = GetCharSet();
  if (cs == mosa::VTC_UNKNOWN && !IsUnicodeMode()) {
    fToUnicode = new VFilteredToUnicodeConverter(GetLineEnding() == 2, GetImportExportCharacterSets().importMap);
  } else {
    fToUnicode = mosa::VTextConverters::RetainToUnicodeConverter(cs == mosa::VTC_UNKNOWN ? mosa::VTC_UTF_8 : cs);
  }
  return fToUnicode;
}

mosa::VFromUnicodeConverter* IE::GetFromUnicodeConverter() {
  if (fFromUnicode != nullptr) return fFromUnicode;
  mosa::CharSet cs = GetCharSet();
  if (cs == mosa::VTC_UNKNOWN && !IsUnicodeMode()) {
    fFromUnicode =
        new VFilteredFromUnicodeConverter(GetLineEnding() == 2, GetImportExportCharacterSets().exportMap);
  } else {
    fFromUnicode =
        mosa::VTextConverters::RetainFromUnicodeConverter(cs == mosa::VTC_UNKNOWN ? mosa::VTC_UTF_8 : cs);
  }
  return fFromUnicode;
}

// ---- Writing

bool IE::WriteBytes(const void* bytes, int32_t length) {
  if (fWriteStream == nullptr || length < 0) return false;
  if (length == 0) return true;
  if (fWriteStream->PutData(bytes, length) != 0) {
    fWriteFailed = true;
    return false;
  }
  return true;
}

bool IE::WriteString(const mosa::VString& text) {
  mosa::VFromUnicodeConverter* converter = GetFromUnicodeConverter();
  if (converter == nullptr) return false;
  mosa::VMemoryBuffer bytes;
  if (!converter->ConvertRealloc(text.GetCPointer(), text.GetLength(), bytes)) return false;
  return WriteBytes(bytes.GetDataPtr(), int32_t(bytes.GetDataSize()));
}

bool IE::WriteRecordEnd() {
  static const uint8_t kCRLF[2] = {13, 10};
  switch (GetLineEnding()) {
    case 1:
      return WriteBytes(kCRLF, 1);
    case 2:
      return WriteBytes(kCRLF, 2);
    case 3:
      return WriteBytes(kCRLF + 1, 1);
    default:
      return true;
  }
}

bool IE::WriteFieldSeparator() {
  uint8_t tab = 9;
  return WriteBytes(&tab, 1);
}

// ---- Cursor and blocks

int16_t IE::OpenImportFile() {
  fDataStart = 0;
  return kIEOK;
}

int16_t IE::AnalyseImportFile() {
  fBlockFirst = kNoBlock;
  fCurrent = 0;
  return kIEOK;
}

int16_t IE::ResetCursor() {
  if (fSettings == nullptr) return kIEFailed;
  if (fSettings->fImport) {
    if (fReadStream != nullptr && fReadStream->SetPos(int32_t(fDataStart)) != 0) return kIEFailed;
  } else {
    VDBTableContext* t = GetTableContext(fSettings->fTableNo);
    if (t == nullptr) return kIEFailed;
    fTableCount = t->CountRecordsInTable();
    fCount = fSettings->fAllRecords ? fTableCount : t->CountRecordsInSelection();
  }
  fBlockFirst = kNoBlock;
  fCurrent = 0;
  return kIEOK;
}

int16_t IE::SeekRecord(int32_t index) {
  if (index < fCurrent || index == 0) {
    if (fReadStream != nullptr && fReadStream->SetPos(int32_t(fDataStart)) != 0) return kIEFailed;
    fCurrent = 0;
  }
  while (fCurrent < index) {
    int32_t before = fCurrent;
    int16_t err = SkipRecord();
    if (err != kIEOK) return err;
    if (fCurrent == before) ++fCurrent;  // a format that does not count its skips
  }
  return kIEOK;
}

void IE::CheckBulkTransfer() {
  fBulk = false;
  if (fSettings == nullptr || fSettings->UsesForm()) return;
  for (const auto& column : fSettings->GetColumns()) {
    IE_Item* item = column->GetFieldReference();
    if (item->HasField() && item->GetTableNumber() != fSettings->fTableNo) return;
  }
  fBulk = true;
}

void IE::ClearColumnValues(bool import) {
  if (fSettings == nullptr) return;
  for (auto& column : import ? fSettings->fImportFields : fSettings->fExportFields) column->ClearValues();
}

int16_t IE::LoadExportBlock(int32_t first, int32_t count) {
  int32_t total = fCount < 0 ? -fCount : fCount;
  if (first >= total) return kIEEndOfData;
  VDBTableContext* t = GetTableContext(fSettings->fTableNo);
  if (t == nullptr) return kIEFailed;
  VArrayBindingList bindings;
  for (auto& column : fSettings->fExportFields) {
    IE_Item* item = column->GetFieldReference();
    if (!item->HasField()) continue;
    if (item->GetTable()->IsSubtableField(item->GetFieldNumber())) return kIEOK;
    column->SetKind(item->GetFieldType());
    VDataSource_array* values = column->EnsureValues(0);
    if (values == nullptr) return kIEMemory;
    bindings.push_back({values, item->GetTable(), item->GetFieldNumber()});
  }
  int32_t last = std::min(first + count, total) - 1;
  if (!bindings.empty() && !t->SelectionToArrays(bindings, first, last)) return kIEFailed;
  fCurrent += count;
  return kIEOK;
}

int16_t IE::LoadExportRecord() {
  int32_t total = fCount < 0 ? -fCount : fCount;
  if (fCurrent >= total) return kIEEndOfData;
  VDBTableContext* t = GetTableContext(fSettings->fTableNo);
  if (t == nullptr || !t->GotoSelectedRecord(fCurrent, 0)) return kIEEndOfData;
  for (auto& column : fSettings->fExportFields) column->CopyCurrentValue(fCurrent - fBlockFirst);
  t->UnloadRecord(false);
  ++fCurrent;
  return kIEOK;
}

int16_t IE::LoadExportBlockAt(int32_t first, int32_t size) {
  if (fBlockFirst != kNoBlock && first >= fBlockFirst && first + size <= fBlockFirst + GetBlockSize()) return kIEOK;
  fCurrent = first;
  fBlockFirst = first;
  ClearColumnValues(false);
  int32_t total = fCount < 0 ? -fCount : fCount;
  fLastBlockRows = std::max(0, std::min(size, total - first));
  if (fBulk) return LoadExportBlock(first, size);
  for (int32_t i = 0; i < size; ++i) {
    int16_t err = LoadExportRecord();
    if (err != kIEOK) return err;
  }
  return kIEOK;
}

int16_t IE::LoadImportBlockAt(int32_t first, int32_t size) {
  if (fBlockFirst != kNoBlock && first >= fBlockFirst && first + size <= fBlockFirst + GetBlockSize()) return kIEOK;
  if (fCount >= 0 && fCount < first) return kIEEndOfData;
  int16_t err = SeekRecord(first);
  if (err != kIEOK) return err;
  fBlockFirst = fCurrent;
  ClearColumnValues(true);
  for (int32_t i = 0; i < size; ++i)
    if (ReadRecord() != kIEOK) break;
  fLastBlockRows = fCurrent - fBlockFirst;
  int32_t total = fCount < 0 ? -fCount : fCount;
  if (total % GetBlockSize() != 0 && total - fBlockFirst < GetBlockSize())
    for (auto& column : fSettings->fImportFields) column->ResizeValues(total % GetBlockSize());
  return kIEOK;
}

// ---- Selections

bool IE::SaveSelection() {
  VDBTableContext* t = GetTableContext(fSettings->fTableNo);
  if (t == nullptr) return false;
  if (CreateNamedSetFromCollection(fContext, mosa::VString(kTemporarySetName), fSettings->fTableNo, t->GetSelection(),
                                   -1, -1) != 0)
    return false;
  t->SelectAllRecords(16);
  return true;
}

void IE::RestoreSelection() {
  int16_t table = 0;
  int32_t position = 0;
  UseNamedSet(fContext, mosa::VString(kTemporarySetName), false, &table, &position);
  ClearNamedSet(fContext, mosa::VString(kTemporarySetName));
}

// ---- Runs

bool IE::Export() {
  SetImportExportAbort(false);
  if (fSettings == nullptr || fSettings->fFilePath.IsEmpty()) return false;
  // The form runner is not built yet: a run that names a form does not run without it.
  if (fSettings->UsesForm()) return false;

  fWriteStream.reset();
  // The settings keep a POSIX path; the file classes take colon paths.
  std::string colon;
  if (MacPOSIXToColonPath(fSettings->fFilePath.ToUTF8(), false, &colon) != noErr) return false;
  oldmosa::VText path;
  oldmosa::SetPathUnits(path, oldmosa::PathUTF8ToUnits(colon));
  fWriteFile = std::make_unique<oldmosa::VFile>(path, 0, 0);
  if (fWriteFile->Create(true) != 0 || fWriteFile->Close(true) != 0) return false;
  fWriteFailed = false;
  bool stopped = false;
  fWriteStream = std::make_unique<oldmosa::VFileStream>(fWriteFile.get(), false);
  if (fWriteStream->OpenWriting() != 0) {
    fWriteStream.reset();
    return false;
  }
  VProgressIndicator* progress = NewOperationProgress(255, 32);
  mosa::VString title, name;
  if (!oldmosa::GetLocalizedStringByIndex(title, 440, 5)) title = mosa::VString("Export");
  title.AppendString(mosa::VString(" "));
  if (oldmosa::GetLocalizedStringByIndex(name, 431, int16_t(GetFormat() + 1))) title.AppendString(name);
  progress->SetTitle(title);

  fFieldDelimiterLength = DelimiterLength(fSettings->fFieldDelimiter);
  fRecordDelimiterLength = DelimiterLength(fSettings->fPlatform != 0 ? fSettings->fRecordDelimiter : fRecordDelimiter);
  fEndOfFileLength = DelimiterLength(fSettings->fFileDelimiter);

  bool saved = fSettings->fAllRecords && SaveSelection();
  // A table that cannot be counted ends the run without records (header and footer written).
  if (ResetCursor() != kIEOK) stopped = true;
  fSmallBlocks = true;
  CheckBulkTransfer();
  LoadExportBlockAt(0, GetBlockSize());
  fSmallBlocks = false;
  ResetCursor();
  CheckBulkTransfer();
  if (LoadExportBlockAt(0, GetBlockSize()) == kIEMemory) stopped = true;
  if (!WriteHeader()) stopped = true;

  int32_t total = fCount < 0 ? -fCount : fCount;
  title.AppendString(mosa::VString("  {curValue}/{maxValue}"));
  progress->BeginPhase(total, title);
  for (int32_t i = 0; i < total && !stopped; ++i) {
    if (i >= int64_t(fBlockFirst) + kBlockSize && LoadExportBlockAt(i, kBlockSize) == kIEMemory) {
      stopped = true;
      break;
    }
    if (!WriteRecord(i - fBlockFirst) || fWriteFailed) stopped = true;
    mosa::VTask* task = mosa::VTask::GetCurrent();
    if (task != nullptr) mosa::VTaskMgr::Get()->Yield();
    if (!progress->Progress(i + 1) || progress->IsStopped()) stopped = true;
    if (task != nullptr && task->GetState() >= 3) stopped = true;
  }
  if (!WriteFooter()) stopped = true;
  progress->EndAllPhases();
  progress->Release();
  if (fWriteStream->CloseWriting(true) != 0) fWriteFailed = true;
  fSmallBlocks = true;
  fWriteStream.reset();
  if (saved) RestoreSelection();
  bool answer = !GetImportExportAbort() && !stopped && !fWriteFailed;
  SetImportExportAbort(false);
  return answer;
}

bool IE::StoreImportedRecord(int32_t n) {
  VDBTableContext* t = GetTableContext(fSettings->fTableNo);
  if (t == nullptr || !t->CreateRecord(0)) return false;
  for (auto& column : fSettings->fImportFields) {
    IE_Item* item = column->GetFieldReference();
    if (!item->HasField() || item->GetTableNumber() != fSettings->fTableNo) continue;
    ValueCell value;
    if (!column->GetElementValue(n - fBlockFirst, value)) continue;
    t->GetCurrentRecord()->SetFieldValue(item->GetFieldNumber(), value, 0);
    ClearValueCell(value);
  }
  if (!t->SaveRecord(0)) return false;
  int32_t record = t->GetCurrentRecordNumber();
  if (record < 0) return false;
  t->AddRecordToSelection(record);
  return true;
}

bool IE::StoreImportedBlock() {
  VArrayBindingList bindings;
  VDBTableContext* t = nullptr;
  for (auto& column : fSettings->fImportFields) {
    IE_Item* item = column->GetFieldReference();
    if (!item->HasField()) continue;
    if (item->GetTable()->IsSubtableField(item->GetFieldNumber())) return true;
    if (t == nullptr) t = GetTableContext(item->GetTableNumber());
    VDataSource_array* values = column->EnsureValues(0);
    if (values == nullptr) return false;
    bindings.push_back({values, item->GetTable(), item->GetFieldNumber()});
  }
  if (t == nullptr) return true;
  // The store makes new records only on an empty selection: the records of earlier blocks are
  // kept aside and the whole selection is put back after the last block.
  t->ReduceSelection(0);
  t->ArraysToSelection(fContext, bindings, 0, 0);
  for (int32_t i = 0, n = t->CountRecordsInSelection(); i < n; ++i) fStored.push_back(t->GetRecordNumberAt(i));
  ++fBlocksStored;
  return true;
}

bool IE::Import() {
  if (fSettings == nullptr) return false;
  fBlocksStored = 0;
  fStored.clear();
  bool replace = !fSettings->fCreateTable && fSettings->fImportMode == kImportReplace;
  // The file is analysed before anything is deleted; a run without a table does nothing.
  if (fSettings->fTableNo == 0 && !fSettings->fCreateTable) return false;
  if (fSettings->UsesForm()) return false;
  if (replace && AnalyseImportFile() != kIEOK) return false;
  if (ResetCursor() != kIEOK) return !replace;
  ClearColumnValues(true);
  // Creating the table is not built yet.
  if (fSettings->fCreateTable) return false;
  VDBTableContext* t = GetTableContext(fSettings->fTableNo);
  if (t == nullptr) return false;
  if (replace && t->CountRecordsInSelection() > 0 && !t->DeleteSelection(fContext)) return false;

  fSmallBlocks = false;
  CheckBulkTransfer();
  SetImportExportAbort(false);
  SetImportErrorFlag(false);
  LoadImportBlockAt(0, kBlockSize);
  t->ReduceSelection(0);
  bool failed = false;
  int32_t n = 0;
  for (;;) {
    int32_t total = fCount < 0 ? -fCount : fCount;
    if (n >= total || GetImportErrorFlag() || GetImportExportAbort()) break;
    if (fBulk) {
      if (!StoreImportedBlock()) {
        failed = true;
        break;
      }
      if (fLastBlockRows < kBlockSize) break;
      n += kBlockSize;
    } else {
      int64_t row = int64_t(n) - fBlockFirst;
      if (fBlockFirst != kNoBlock && row >= 0 && row < fLastBlockRows && !StoreImportedRecord(n)) failed = true;
      ++n;
    }
    mosa::VTask* task = mosa::VTask::GetCurrent();
    if (task != nullptr) {
      mosa::VTaskMgr::Get()->Yield();
      if (task->GetState() > 2) break;
    }
    if (n >= int64_t(fBlockFirst) + kBlockSize && LoadImportBlockAt(n, kBlockSize) != kIEOK) break;
  }
  if (fBulk) {
    t->ReduceSelection(0);
    for (int32_t record : fStored) t->AddRecordToSelection(record);
  }
  fStored.clear();
  bool answer = !failed && !GetImportExportAbort() && !GetImportErrorFlag();
  SetImportExportAbort(false);
  SetImportErrorFlag(false);
  t->UnloadRecord(false);
  fSmallBlocks = true;
  return answer;
}
