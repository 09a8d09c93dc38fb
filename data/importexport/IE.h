// The import/export engine: moves the records of one table between the database and a file,
// in blocks, through the columns of its settings. Each format derives from it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "data/importexport/VFilteredConverters.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

class IE_Field;
class IE_Settings;
class VDBLanguageContext;
class VDBTableContext;
class VProgressIndicator;
namespace oldmosa {
class VFile;
class VFileStream;
}  // namespace oldmosa

// Format numbers.
enum : int16_t { kIEText = 0, kIEFixedText = 1, kIEDIF = 2, kIESYLK = 3, kIEDBF = 4, kIEZk = 5, kIEXML = 6,
                 kIEODBC = 7 };

// Engine answers.
constexpr int16_t kIEOK = 0, kIEFailed = -1, kIEEndOfData = -39, kIEMemory = -108;

// Process-wide flags read by the runs.
void SetImportExportAbort(bool abort);
bool GetImportExportAbort();
void SetImportErrorFlag(bool set);
bool GetImportErrorFlag();

// The application's character maps (identity until the character map command sets them) and the
// process's character sets in Unicode mode (UTF-8 by default).
struct ImportExportCharacterSets {
  CharacterMap importMap = IdentityCharacterMap();
  CharacterMap exportMap = IdentityCharacterMap();
  mosa::CharSet importCharSet = mosa::VTC_UTF_8;
  mosa::CharSet exportCharSet = mosa::VTC_UTF_8;
};
ImportExportCharacterSets& GetImportExportCharacterSets();

class IE : public mosa::VObject {
 public:
  static constexpr int32_t kBlockSize = 200;
  static constexpr int32_t kSmallBlockSize = 50;
  static constexpr int32_t kNoBlock = 0x7FFFFFFF;
  static constexpr const char* kTemporarySetName = "dflknfdslkdfslkjslkgfnjfdnvruororpoiepeebibi";

  IE(VDBLanguageContext* context, IE_Settings* settings);
  ~IE() override;
  IE(const IE&) = delete;
  IE& operator=(const IE&) = delete;

  virtual bool Export();
  virtual bool Import();
  virtual int16_t LoadExportBlock(int32_t first, int32_t count);
  virtual int16_t LoadExportRecord();
  virtual int16_t OpenImportFile();
  virtual int16_t CheckImportColumns() { return kIEOK; }
  virtual int16_t AnalyseImportFile();
  virtual int16_t ResetCursor();
  virtual int16_t GetFormat() const { return kIEText; }
  mosa::CharSet GetSettingsCharSet() const;
  virtual mosa::CharSet GetCharSet() const;
  virtual bool WriteHeader() { return true; }
  virtual bool WriteRecord(int32_t row) { return true; }
  virtual bool WriteFooter() { return true; }
  virtual bool WriteRecordEnd();
  virtual bool WriteFieldSeparator();
  virtual bool WriteString(const mosa::VString& text);
  virtual bool WriteBytes(const void* bytes, int32_t length);
  virtual int16_t SkipRecord() { return kIEOK; }
  virtual int16_t ReadRecord() { return kIEOK; }
  virtual int16_t SeekRecord(int32_t index);
  void CheckBulkTransfer();

  mosa::VToUnicodeConverter* GetToUnicodeConverter();
  mosa::VFromUnicodeConverter* GetFromUnicodeConverter();

  IE_Settings* GetSettings() const { return fSettings; }
  VDBLanguageContext* GetContext() const { return fContext; }
  VDBTableContext* GetTableContext(int16_t table) const;
  int32_t GetBlockSize() const { return fSmallBlocks ? kSmallBlockSize : kBlockSize; }
  int32_t GetCount() const { return fCount; }
  int32_t GetBlockFirst() const { return fBlockFirst; }
  int32_t GetCurrent() const { return fCurrent; }
  bool IsBulk() const { return fBulk; }
  // Rows held by the last block loaded, and blocks stored by the last import.
  int32_t GetLastBlockRows() const { return fLastBlockRows; }
  int32_t GetBlocksStored() const { return fBlocksStored; }
  // The line-ending code in use: the settings' platform, else the engine's.
  uint8_t GetLineEnding() const;
  // The settings' table's selection kept in the temporary set and all its records selected;
  // and the selection put back from the set.
  bool SaveSelection();
  void RestoreSelection();

 protected:
  int16_t LoadExportBlockAt(int32_t first, int32_t size);
  int16_t LoadImportBlockAt(int32_t first, int32_t size);
  bool StoreImportedRecord(int32_t n);
  bool StoreImportedBlock();
  void ClearColumnValues(bool import);
  bool IsUnicodeMode() const;

  std::unique_ptr<oldmosa::VFile> fWriteFile;
  std::unique_ptr<oldmosa::VFileStream> fReadStream;
  std::unique_ptr<oldmosa::VFileStream> fWriteStream;
  IE_Settings* fSettings;
  int64_t fDataStart = 0;
  int64_t fFileSize = 0;
  int32_t fCurrent = 0;
  int32_t fBlockFirst = kNoBlock;
  int32_t fCount = 0;
  int32_t fTableCount = 0;
  uint8_t fFieldDelimiterLength = 0, fRecordDelimiterLength = 0, fEndOfFileLength = 0;
  uint8_t fLineEnding = 0;
  uint8_t fRecordDelimiter[4] = {};
  bool fSmallBlocks = true;
  VDBLanguageContext* fContext;
  mosa::VToUnicodeConverter* fToUnicode = nullptr;
  mosa::VFromUnicodeConverter* fFromUnicode = nullptr;
  bool fBulk = false;
  bool fWriteFailed = false;
  int32_t fLastBlockRows = 0;
  int32_t fBlocksStored = 0;
  std::vector<int32_t> fStored;  // records of the blocks stored so far (bulk import)
};
