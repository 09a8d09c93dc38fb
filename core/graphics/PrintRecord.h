// The print record: a 120-byte handle of print settings (layout below, fixed: plug-ins see it),
// the shared Printing Manager session, classic print data and the stored form of a record.
// Reference and handle fields hold 32-bit ids (platform/mac/printing/PrintIds.h).
#pragma once

#include <cstdint>

#include "platform/mac/MacTypes.h"
#include "platform/mac/corefoundation/CoreFoundation.h"
#include "platform/mac/printing/PrintingManager.h"

// Offsets of the record's fields.
enum : int32_t {
  kPRKind = 0,                // int16: 0 this layout, else raw classic data (its version word)
  kPRHasSettings = 2,         // uint8
  kPRClassicStale = 3,        // uint8
  kPRPrintSettings = 4,       // id
  kPRPageFormat = 8,          // id
  kPRClassicCopy = 12,        // id of a 120-byte handle, host order
  kPRFlattened = 16,          // id of the stored form's handle
  kPRSettingsResourceId = 20, // int16
  kPRConvertedFlag = 22,      // uint8
  kPRDuplicatedFlag = 23,     // uint8
  kPRPrinterChosen = 24,      // uint8
  kPRDestinationSet = 25,     // uint8
  kPRPrinter = 26,            // id
  kPRPrinterID = 30,          // id of a CFString
  kPRDestinationKind = 34,    // int32
  kPRDestinationPath = 38,    // id of a CFString
  kPRSheetWindow = 42,        // id of a window
};
constexpr int32_t kPrintRecordSize = 120;

enum PrintDestinationKind : int32_t {
  kPrintDestinationNone = 0,
  kPrintDestinationPrinter = 1,
  kPrintDestinationPostScript = 2,
  kPrintDestinationPDF = 3,
  kPrintDestinationPICT = 4,
  kPrintDestinationPreview = 5,
  kPrintDestinationFax = 6,
  kPrintDestinationOther = -1,
};

// Stored form header (host order in memory, big-endian when stored).
enum : int32_t {
  kFPRHeaderSize = 0, kFPRVersion = 4, kFPRSettingsLength = 6, kFPRFormatLength = 10, kFPRContent = 14,
  kFPRCopies = 16, kFPRFirstPage = 20, kFPRLastPage = 24, kFPROrientation = 28, kFPRScale = 30,
  kFPRColorMode = 38, kFPRHResolution = 40, kFPRVResolution = 48,
};
constexpr int32_t kFPRHeaderLength = 66;

typedef Handle PrintRecord;

// Field access on a kind-0 record (no check of the handle's size: records are 120 bytes).
int16_t PrintRecordKind(PrintRecord record);
uint8_t PrintRecordByte(PrintRecord record, int32_t offset);
int32_t PrintRecordLong(PrintRecord record, int32_t offset);

// The shared session.
void RetainPrintSession();
int32_t ReleasePrintSession();
int16_t GetPrintResourceFile();
PMPrintSession GetPrintSession();
int32_t GetPrintSessionRetainCount();

// The application's current record (made at start-up); null before.
PrintRecord GetCurrentPrintRecord();
void SetCurrentPrintRecord(PrintRecord record);
// Start-up: retain the session, make the current record with the defaults, release the session.
bool InitCurrentPrintRecord();

// Life cycle.
PrintRecord NewPrintRecord();
void DisposePrintRecord(PrintRecord* record);
void ClearPrintRecordContents(PrintRecord record);
PrintRecord DuplicatePrintRecord(PrintRecord source);
PrintRecord NewPrintRecordFromClassicData(const void* classic120);
PrintRecord NewPrintRecordFromClassicHandle(Handle classic);
void PrintRecordDefault(PrintRecord record);
bool ValidatePrintRecord(PrintRecord record);
bool EnsurePrintRecordSettings(PrintRecord record);
void ConvertClassicPrintRecord(PrintRecord record);
void ConvertPrintRecordClassicCopy(PrintRecord record);
void UpdatePrintRecordClassicCopy(PrintRecord record, bool regenerate);

// Classic data.
Handle GetPrintRecordClassicHandle(PrintRecord record);
void CopyPrintRecordData(PrintRecord record, void* destination120);
// Reverses each field of 120 bytes of classic data by its width.
void SwapClassicPrintData(void* data120);

// Stored form.
void FlattenPrintRecord(PrintRecord record);
void UnflattenPrintRecord(PrintRecord record);
// The stored form's handle (owned by the record), null when none.
Handle GetPrintRecordFlattened(PrintRecord record);
// Gives the record a copy of bytes as its stored form (forms printing); false when memory is short.
bool SetPrintRecordFlattened(PrintRecord record, const void* bytes, int32_t length);
// Reverses the header fields of a stored form of at least 66 bytes in place.
void SwapFlattenedPrintHeader(void* bytes);
Handle FlattenPrintRecordPrintSettings(PrintRecord record);
Handle FlattenPrintRecordPageFormat(PrintRecord record);
void SetPrintRecordPrintSettingsFlat(PrintRecord record, Handle flat);
void SetPrintRecordPageFormatFlat(PrintRecord record, Handle flat);

// Accessors.
PMPrintSettings GetPrintRecordPrintSettings(PrintRecord record);
PMPageFormat GetPrintRecordPageFormat(PrintRecord record);
OSStatus SetPrintRecordDestination(PrintRecord record, int32_t kind);
int32_t GetPrintRecordDestination(PrintRecord record);
OSStatus SetPrintRecordDestinationPath(PrintRecord record, CFStringRef path);
CFStringRef CopyPrintRecordDestinationPath(PrintRecord record);
void SetPrintRecordSheetWindow(PrintRecord record, WindowRef window);
WindowRef GetPrintRecordSheetWindow(PrintRecord record);
void GetPrintPageRect(PrintRecord record, Rect* rect);
void GetPrintPaperRect(PrintRecord record, Rect* rect);
void GetPrintPaperSize(PrintRecord record, Rect* rect);
int16_t GetPrintRecordVResolution(PrintRecord record);
int16_t GetPrintRecordHResolution(PrintRecord record);
PMPrinter GetPrintRecordPrinterObject(PrintRecord record);
CFStringRef GetPrintRecordPrinterIDRef(PrintRecord record);

// Setting a reference field: the old id is forgotten, the new object registered (not retained).
void SetPrintRecordRef(PrintRecord record, int32_t offset, const void* object, int kind);
