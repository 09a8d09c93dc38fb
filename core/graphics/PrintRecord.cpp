// Print records, the shared session, classic data and the stored form.
#include "core/graphics/PrintRecord.h"

#include <algorithm>
#include <cstring>

#include "core/base/resources/StResFileSwitch.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/printing/PrintIds.h"
#include "platform/mac/resources/ResourceManager.h"

namespace {

struct PrintSessionState {
  PMPrintSession session = nullptr;
  int32_t retainCount = 0;
  int16_t resourceFile = -1;
};
PrintSessionState gPrintSession;
PrintRecord gCurrentPrintRecord = nullptr;

uint8_t* PRBytes(PrintRecord r) { return reinterpret_cast<uint8_t*>(*r); }

template <class T>
T PRGet(PrintRecord r, int32_t offset) {
  T v;
  std::memcpy(&v, PRBytes(r) + offset, sizeof v);
  return v;
}
template <class T>
void PRPut(PrintRecord r, int32_t offset, T v) {
  std::memcpy(PRBytes(r) + offset, &v, sizeof v);
}

void* PRRef(PrintRecord r, int32_t offset, PrintIdKind kind) {
  return PrintIdLookup(PRGet<uint32_t>(r, offset), kind);
}
void PRSetRef(PrintRecord r, int32_t offset, const void* object, PrintIdKind kind) {
  PrintIdForget(PRGet<uint32_t>(r, offset));
  PRPut<uint32_t>(r, offset, PrintIdRegister(object, kind));
}

PMPrintSettings PRSettings(PrintRecord r) {
  return static_cast<PMPrintSettings>(PRRef(r, kPRPrintSettings, PrintIdKind::kSettings));
}
PMPageFormat PRFormat(PrintRecord r) {
  return static_cast<PMPageFormat>(PRRef(r, kPRPageFormat, PrintIdKind::kPageFormat));
}
Handle PRHandle(PrintRecord r, int32_t offset) {
  return static_cast<Handle>(PRRef(r, offset, PrintIdKind::kHandle));
}
CFStringRef PRString(PrintRecord r, int32_t offset) {
  return static_cast<CFStringRef>(PRRef(r, offset, PrintIdKind::kString));
}

// Releases an owned Printing Manager object field and clears it.
void PRDropObject(PrintRecord r, int32_t offset, PrintIdKind kind) {
  if (void* o = PRRef(r, offset, kind)) PMRelease(static_cast<PMObject>(o));
  PRSetRef(r, offset, nullptr, kind);
}
void PRDropHandle(PrintRecord r, int32_t offset) {
  if (Handle h = PRHandle(r, offset)) DisposeHandle(h);
  PRSetRef(r, offset, nullptr, PrintIdKind::kHandle);
}
void PRDropString(PrintRecord r, int32_t offset) {
  if (CFStringRef s = PRString(r, offset)) CFRelease(s);
  PRSetRef(r, offset, nullptr, PrintIdKind::kString);
}

// The two Printing Manager objects of a record, by field.
struct PRObjectField {
  int32_t offset;
  PrintIdKind kind;
  OSStatus invalid;  // the session's answer for an invalid object
  OSStatus (*create)(PMObject*);
  OSStatus (*defaults)(PMPrintSession, PMObject);
  OSStatus (*validate)(PMPrintSession, PMObject, Boolean*);
};
const PRObjectField kSettingsObject{
    kPRPrintSettings, PrintIdKind::kSettings, kPMInvalidPrintSettings,
    [](PMObject* o) { return PMCreatePrintSettings(reinterpret_cast<PMPrintSettings*>(o)); },
    [](PMPrintSession s, PMObject o) { return PMSessionDefaultPrintSettings(s, reinterpret_cast<PMPrintSettings>(o)); },
    [](PMPrintSession s, PMObject o, Boolean* c) {
      return PMSessionValidatePrintSettings(s, reinterpret_cast<PMPrintSettings>(o), c);
    }};
const PRObjectField kFormatObject{
    kPRPageFormat, PrintIdKind::kPageFormat, kPMInvalidPageFormat,
    [](PMObject* o) { return PMCreatePageFormat(reinterpret_cast<PMPageFormat*>(o)); },
    [](PMPrintSession s, PMObject o) { return PMSessionDefaultPageFormat(s, reinterpret_cast<PMPageFormat>(o)); },
    [](PMPrintSession s, PMObject o, Boolean* c) {
      return PMSessionValidatePageFormat(s, reinterpret_cast<PMPageFormat>(o), c);
    }};

PMObject PRObject(PrintRecord r, const PRObjectField& f) { return static_cast<PMObject>(PRRef(r, f.offset, f.kind)); }

// A missing object is made with the session's defaults; answers whether it was missing.
bool PRMakeDefault(PrintRecord r, const PRObjectField& f) {
  if (PRObject(r, f)) return false;
  PMObject object = nullptr;
  if (f.create(&object) == noErr) {
    f.defaults(gPrintSession.session, object);
    PRSetRef(r, f.offset, object, f.kind);
  }
  PRBytes(r)[kPRClassicStale] = 1;
  return true;
}

// An object the session refuses gets the defaults (a new object first when it is invalid);
// answers whether it changed.
bool PRRevalidate(PrintRecord r, const PRObjectField& f) {
  Boolean ignored = false;
  const OSStatus err = f.validate(gPrintSession.session, PRObject(r, f), &ignored);
  if (err == noErr) return false;
  if (err == f.invalid) {
    PRDropObject(r, f.offset, f.kind);
    PMObject object = nullptr;
    if (f.create(&object) == noErr) PRSetRef(r, f.offset, object, f.kind);
  }
  f.defaults(gPrintSession.session, PRObject(r, f));
  return true;
}

void PrintSwapBytesAt(uint8_t* p, int width) { std::reverse(p, p + width); }

bool PrintAllZero(const Rect& r) { return r.top == 0 && r.left == 0 && r.bottom == 0 && r.right == 0; }

int16_t PrintTrunc16(double v) {
  if (!(v > -32768.0)) return -32768;
  if (!(v < 32767.0)) return 32767;
  return static_cast<int16_t>(v);
}

void PrintStoreRect(const PMRect& in, Rect* out) {
  out->top = PrintTrunc16(in.top);
  out->left = PrintTrunc16(in.left);
  out->bottom = PrintTrunc16(in.bottom);
  out->right = PrintTrunc16(in.right);
}

// The record's classic copy converted into new objects (big-endian image given to the session).
bool PRConvertClassicCopy(PrintRecord r) {
  Handle classic = PRHandle(r, kPRClassicCopy);
  if (!classic || GetHandleSize(classic) < kPrintRecordSize) return false;
  Handle image = NewHandle(kPrintRecordSize);
  if (!image) return false;
  std::memcpy(*image, *classic, kPrintRecordSize);
  SwapClassicPrintData(*image);
  PMPrintSettings settings = nullptr;
  PMPageFormat format = nullptr;
  const OSStatus err = PMSessionConvertOldPrintRecord(gPrintSession.session, image, &settings, &format);
  DisposeHandle(image);
  PRDropObject(r, kPRPrintSettings, PrintIdKind::kSettings);
  PRDropObject(r, kPRPageFormat, PrintIdKind::kPageFormat);
  if (err != noErr) return false;
  PRSetRef(r, kPRPrintSettings, settings, PrintIdKind::kSettings);
  PRSetRef(r, kPRPageFormat, format, PrintIdKind::kPageFormat);
  return true;
}

}  // namespace

int16_t PrintRecordKind(PrintRecord record) { return record && *record ? PRGet<int16_t>(record, kPRKind) : 0; }
uint8_t PrintRecordByte(PrintRecord record, int32_t offset) { return PRBytes(record)[offset]; }
int32_t PrintRecordLong(PrintRecord record, int32_t offset) { return PRGet<int32_t>(record, offset); }

void SetPrintRecordRef(PrintRecord record, int32_t offset, const void* object, int kind) {
  PRSetRef(record, offset, object, static_cast<PrintIdKind>(kind));
}

// --- Session -----------------------------------------------------------------------------------

void RetainPrintSession() {
  if (gPrintSession.session) {
    PMRetain(gPrintSession.session);
  } else if (PMCreateSession(&gPrintSession.session) == noErr) {
    gPrintSession.resourceFile = CurResFile();
  } else {
    gPrintSession.session = nullptr;
  }
  ++gPrintSession.retainCount;
}

int32_t ReleasePrintSession() {
  if (gPrintSession.retainCount <= 0) return 0;
  if (gPrintSession.session) PMRelease(gPrintSession.session);
  if (--gPrintSession.retainCount == 0) {
    gPrintSession.session = nullptr;
    gPrintSession.resourceFile = -1;
  }
  return gPrintSession.retainCount;
}

int16_t GetPrintResourceFile() { return gPrintSession.resourceFile; }
PMPrintSession GetPrintSession() { return gPrintSession.session; }
int32_t GetPrintSessionRetainCount() { return gPrintSession.retainCount; }

PrintRecord GetCurrentPrintRecord() { return gCurrentPrintRecord; }
void SetCurrentPrintRecord(PrintRecord record) { gCurrentPrintRecord = record; }

bool InitCurrentPrintRecord() {
  RetainPrintSession();
  PrintRecord record = NewPrintRecord();
  if (record) PrintRecordDefault(record);
  if (gCurrentPrintRecord) DisposePrintRecord(&gCurrentPrintRecord);
  gCurrentPrintRecord = record;
  ReleasePrintSession();
  return record != nullptr;
}

// --- Life cycle --------------------------------------------------------------------------------

PrintRecord NewPrintRecord() {
  PrintRecord r = NewHandleClear(kPrintRecordSize);
  if (!r) return nullptr;
  PRBytes(r)[kPRClassicStale] = 1;
  PRBytes(r)[kPRConvertedFlag] = 1;
  PRPut<int32_t>(r, kPRDestinationKind, kPrintDestinationPrinter);
  return r;
}

void DisposePrintRecord(PrintRecord* record) {
  if (!record) return;
  PrintRecord r = *record;
  *record = nullptr;
  if (!r) return;
  if (r == gCurrentPrintRecord) gCurrentPrintRecord = nullptr;
  ClearPrintRecordContents(r);
  DisposeHandle(r);
}

void ClearPrintRecordContents(PrintRecord record) {
  if (!record || !*record || PrintRecordKind(record) != 0) return;  // raw classic data holds no references
  PRDropObject(record, kPRPrintSettings, PrintIdKind::kSettings);
  PRDropObject(record, kPRPageFormat, PrintIdKind::kPageFormat);
  PRDropString(record, kPRDestinationPath);
  PRDropObject(record, kPRPrinter, PrintIdKind::kPrinter);
  PRDropString(record, kPRPrinterID);
  PRDropHandle(record, kPRFlattened);
  PRSetRef(record, kPRSheetWindow, nullptr, PrintIdKind::kWindow);
  PRBytes(record)[kPRHasSettings] = 0;
  if (PRGet<uint32_t>(record, kPRClassicCopy)) {
    PRDropHandle(record, kPRClassicCopy);
    PRBytes(record)[kPRClassicStale] = 0;
  }
}

PrintRecord DuplicatePrintRecord(PrintRecord source) {
  if (!source || !*source) return nullptr;
  PrintRecord r = NewPrintRecord();
  if (!r) return nullptr;
  if (PrintRecordKind(source) != 0) {
    std::memcpy(*r, *source, kPrintRecordSize);
    return r;
  }
  uint8_t* d = PRBytes(r);
  const uint8_t* s = PRBytes(source);
  d[kPRHasSettings] = 1;
  d[kPRDuplicatedFlag] = 1;
  d[kPRClassicStale] = s[kPRClassicStale];
  PRPut<int16_t>(r, kPRSettingsResourceId, PRGet<int16_t>(source, kPRSettingsResourceId));
  d[kPRPrinterChosen] = s[kPRPrinterChosen];
  d[kPRDestinationSet] = s[kPRDestinationSet];
  PRPut<int32_t>(r, kPRDestinationKind, PRGet<int32_t>(source, kPRDestinationKind));
  if (auto printer = static_cast<PMPrinter>(PRRef(source, kPRPrinter, PrintIdKind::kPrinter))) {
    PMRetain(printer);
    PRSetRef(r, kPRPrinter, printer, PrintIdKind::kPrinter);
  }
  for (int32_t offset : {kPRPrinterID, kPRDestinationPath})
    if (CFStringRef str = PRString(source, offset)) {
      CFRetain(str);
      PRSetRef(r, offset, str, PrintIdKind::kString);
    }
  PMPrintSettings settings = nullptr;
  PMPageFormat format = nullptr;
  if (PMCreatePrintSettings(&settings) == noErr) {
    if (PMPrintSettings from = PRSettings(source)) PMCopyPrintSettings(from, settings);
    PRSetRef(r, kPRPrintSettings, settings, PrintIdKind::kSettings);
  }
  if (PMCreatePageFormat(&format) == noErr) {
    if (PMPageFormat from = PRFormat(source)) PMCopyPageFormat(from, format);
    PRSetRef(r, kPRPageFormat, format, PrintIdKind::kPageFormat);
  }
  if (Handle flat = PRHandle(source, kPRFlattened)) {
    Handle copy = flat;
    if (HandToHand(&copy) == noErr) PRSetRef(r, kPRFlattened, copy, PrintIdKind::kHandle);
  }
  if (s[kPRClassicStale] == 0) {
    Handle classic = PRHandle(source, kPRClassicCopy);
    if (classic && GetHandleSize(classic) > 0) {
      Handle copy = classic;
      if (HandToHand(&copy) == noErr) PRSetRef(r, kPRClassicCopy, copy, PrintIdKind::kHandle);
    }
  }
  return r;
}

PrintRecord NewPrintRecordFromClassicData(const void* classic120) {
  if (!classic120) return nullptr;
  PrintRecord r = NewHandle(kPrintRecordSize);
  if (!r) return nullptr;
  std::memcpy(*r, classic120, kPrintRecordSize);
  if (PRGet<int16_t>(r, kPRKind) == 0) PRPut<int16_t>(r, kPRKind, 1);
  ConvertClassicPrintRecord(r);
  return r;
}

PrintRecord NewPrintRecordFromClassicHandle(Handle classic) {
  PrintRecord r = NewPrintRecord();
  if (!r) return nullptr;
  if (!classic || !*classic || GetHandleSize(classic) < kPrintRecordSize) return r;
  Handle copy = NewHandle(kPrintRecordSize);
  if (!copy) return r;
  std::memcpy(*copy, *classic, kPrintRecordSize);
  PRSetRef(r, kPRClassicCopy, copy, PrintIdKind::kHandle);
  PRBytes(r)[kPRClassicStale] = 0;
  ConvertPrintRecordClassicCopy(r);
  return r;
}

bool EnsurePrintRecordSettings(PrintRecord record) {
  if (!record || !*record) return false;
  oldmosa::StResFileSwitch use(gPrintSession.resourceFile);
  if (PrintRecordKind(record) != 0) ConvertClassicPrintRecord(record);
  if (PrintRecordKind(record) != 0) return false;
  bool made = PRMakeDefault(record, kSettingsObject);
  made = PRMakeDefault(record, kFormatObject) || made;
  PRBytes(record)[kPRHasSettings] = 1;
  return made;
}

void PrintRecordDefault(PrintRecord record) {
  if (!record) {
    PMSessionSetError(gPrintSession.session, kPMInvalidParameter);
    return;
  }
  EnsurePrintRecordSettings(record);
  PRBytes(record)[kPRClassicStale] = 1;
}

bool ValidatePrintRecord(PrintRecord record) {
  if (!record) {
    PMSessionSetError(gPrintSession.session, kPMInvalidParameter);
    return false;
  }
  oldmosa::StResFileSwitch use(gPrintSession.resourceFile);
  EnsurePrintRecordSettings(record);
  if (PrintRecordKind(record) != 0) return false;
  if (PRBytes(record)[kPRPrinterChosen])
    PMSessionSetCurrentPrinter(gPrintSession.session, PRString(record, kPRPrinterID));
  bool changed = PRRevalidate(record, kSettingsObject);
  changed = PRRevalidate(record, kFormatObject) || changed;
  if (changed) PRBytes(record)[kPRClassicStale] = 1;
  return changed;
}

void ConvertClassicPrintRecord(PrintRecord record) {
  if (!record || !*record) return;
  oldmosa::StResFileSwitch use(gPrintSession.resourceFile);
  if (PrintRecordKind(record) == 0) {
    EnsurePrintRecordSettings(record);
    UpdatePrintRecordClassicCopy(record, true);
    return;
  }
  Handle classic = NewHandle(kPrintRecordSize);
  if (!classic) return;
  std::memcpy(*classic, *record, kPrintRecordSize);
  // The record's bytes were classic data: its id fields hold no ids of ours.
  uint8_t* p = PRBytes(record);
  PRPut<int16_t>(record, kPRKind, 0);
  p[kPRHasSettings] = 1;
  p[kPRClassicStale] = 0;
  for (int32_t offset : {kPRPrintSettings, kPRPageFormat, kPRClassicCopy, kPRFlattened, kPRPrinter, kPRPrinterID,
                         kPRDestinationPath, kPRSheetWindow})
    PRPut<uint32_t>(record, offset, 0);
  PRSetRef(record, kPRClassicCopy, classic, PrintIdKind::kHandle);
  p[kPRConvertedFlag] = 1;
  p[kPRDuplicatedFlag] = 0;
  p[kPRPrinterChosen] = 0;
  p[kPRDestinationSet] = 0;
  PRPut<int32_t>(record, kPRDestinationKind, kPrintDestinationPrinter);
  uint8_t* c = reinterpret_cast<uint8_t*>(*classic);
  int16_t version;
  std::memcpy(&version, c, 2);
  if (version > 1023) std::memset(c + 82, 0, 38);
  PRConvertClassicCopy(record);
  Rect page;
  GetPrintPageRect(record, &page);
  if (PrintAllZero(page)) {
    PRDropObject(record, kPRPrintSettings, PrintIdKind::kSettings);
    PRDropObject(record, kPRPageFormat, PrintIdKind::kPageFormat);
    EnsurePrintRecordSettings(record);
  }
}

void ConvertPrintRecordClassicCopy(PrintRecord record) {
  if (!record || !*record || !PRHandle(record, kPRClassicCopy)) return;
  oldmosa::StResFileSwitch use(gPrintSession.resourceFile);
  PRConvertClassicCopy(record);
  PRBytes(record)[kPRHasSettings] = 1;
  PRPut<int16_t>(record, kPRKind, 0);
  PRBytes(record)[kPRClassicStale] = 0;
}

void UpdatePrintRecordClassicCopy(PrintRecord record, bool regenerate) {
  if (!record || !*record || PrintRecordKind(record) != 0) return;
  uint8_t* p = PRBytes(record);
  if (p[kPRHasSettings] && regenerate) {
    if (!p[kPRClassicStale] && PRHandle(record, kPRClassicCopy)) return;
    oldmosa::StResFileSwitch use(gPrintSession.resourceFile);
    PRDropHandle(record, kPRClassicCopy);
    PMPrintSession session = gPrintSession.session;
    Handle classic = nullptr;
    if (PMSessionMakeOldPrintRecord(session, PRSettings(record), PRFormat(record), &classic) != noErr) {
      classic = nullptr;
      PMPageFormat format = nullptr;
      PMPrintSettings settings = nullptr;
      if (PMCreatePageFormat(&format) == noErr) PMSessionDefaultPageFormat(session, format);
      if (PMCreatePrintSettings(&settings) == noErr) PMSessionDefaultPrintSettings(session, settings);
      if (format && settings && PMSessionMakeOldPrintRecord(session, settings, format, &classic) != noErr)
        classic = nullptr;
      if (format) PMRelease(format);
      if (settings) PMRelease(settings);
    }
    if (classic) {
      SwapClassicPrintData(*classic);
      PRSetRef(record, kPRClassicCopy, classic, PrintIdKind::kHandle);
    }
    PRBytes(record)[kPRClassicStale] = classic ? 0 : 1;
    return;
  }
  if (!PRHandle(record, kPRClassicCopy)) {
    Handle zeros = NewHandleClear(kPrintRecordSize);
    if (zeros) PRSetRef(record, kPRClassicCopy, zeros, PrintIdKind::kHandle);
    PRBytes(record)[kPRClassicStale] = 1;
  }
}

// --- Classic data --------------------------------------------------------------------------------

Handle GetPrintRecordClassicHandle(PrintRecord record) {
  if (!record || !*record) return nullptr;
  UpdatePrintRecordClassicCopy(record, true);
  return PrintRecordKind(record) == 0 ? PRHandle(record, kPRClassicCopy) : nullptr;
}

void CopyPrintRecordData(PrintRecord record, void* destination120) {
  if (!record || !*record || !destination120 || PrintRecordKind(record) != 0) return;
  UpdatePrintRecordClassicCopy(record, true);
  Handle classic = PRHandle(record, kPRClassicCopy);
  if (!classic || GetHandleSize(classic) < kPrintRecordSize) return;
  std::memcpy(destination120, *classic, kPrintRecordSize);
}

void SwapClassicPrintData(void* data120) {
  if (!data120) return;
  uint8_t* p = static_cast<uint8_t*>(data120);
  // (first byte, width, count); byte ranges not listed stay as they are.
  static const int kRuns[][3] = {{0, 2, 1},  {2, 2, 7},  {16, 2, 4}, {24, 2, 3}, {32, 2, 7}, {46, 2, 5},
                                 {62, 2, 3}, {70, 4, 1}, {74, 4, 1}, {78, 2, 1}, {82, 2, 19}};
  for (const auto& run : kRuns)
    for (int i = 0; i < run[2]; ++i) PrintSwapBytesAt(p + run[0] + i * run[1], run[1]);
}

// --- Stored form ---------------------------------------------------------------------------------

Handle GetPrintRecordFlattened(PrintRecord record) {
  return record && *record && PrintRecordKind(record) == 0 ? PRHandle(record, kPRFlattened) : nullptr;
}

bool SetPrintRecordFlattened(PrintRecord record, const void* bytes, int32_t length) {
  if (!record || !*record || PrintRecordKind(record) != 0 || length < 0 || (length && !bytes)) return false;
  Handle h = NewHandle(length);
  if (!h) return false;
  if (length) std::memcpy(*h, bytes, static_cast<size_t>(length));
  PRDropHandle(record, kPRFlattened);
  PRSetRef(record, kPRFlattened, h, PrintIdKind::kHandle);
  return true;
}

void SwapFlattenedPrintHeader(void* bytes) {
  if (!bytes) return;
  uint8_t* p = static_cast<uint8_t*>(bytes);
  for (int32_t at : {kFPRHeaderSize, kFPRSettingsLength, kFPRFormatLength, kFPRCopies, kFPRFirstPage, kFPRLastPage})
    PrintSwapBytesAt(p + at, 4);
  for (int32_t at : {int32_t(kFPRVersion), int32_t(kFPRContent), int32_t(kFPROrientation), int32_t(kFPRColorMode), 56, 58, 60, 62})
    PrintSwapBytesAt(p + at, 2);
  for (int32_t at : {kFPRScale, kFPRHResolution, kFPRVResolution}) PrintSwapBytesAt(p + at, 8);
}

Handle FlattenPrintRecordPrintSettings(PrintRecord record) {
  Handle flat = nullptr;
  if (!record || !*record || PrintRecordKind(record) != 0) return nullptr;
  if (PMFlattenPrintSettings(PRSettings(record), &flat) != noErr) return nullptr;
  return flat;
}

Handle FlattenPrintRecordPageFormat(PrintRecord record) {
  Handle flat = nullptr;
  if (!record || !*record || PrintRecordKind(record) != 0) return nullptr;
  if (PMFlattenPageFormat(PRFormat(record), &flat) != noErr) return nullptr;
  return flat;
}

void SetPrintRecordPrintSettingsFlat(PrintRecord record, Handle flat) {
  if (!record || !*record || !flat || PrintRecordKind(record) != 0) return;
  PRDropObject(record, kPRPrintSettings, PrintIdKind::kSettings);
  PMPrintSettings settings = nullptr;
  if (PMUnflattenPrintSettings(flat, &settings) == noErr)
    PRSetRef(record, kPRPrintSettings, settings, PrintIdKind::kSettings);
  PRBytes(record)[kPRHasSettings] = 1;
}

void SetPrintRecordPageFormatFlat(PrintRecord record, Handle flat) {
  if (!record || !*record || !flat || PrintRecordKind(record) != 0) return;
  PRDropObject(record, kPRPageFormat, PrintIdKind::kPageFormat);
  PMPageFormat format = nullptr;
  if (PMUnflattenPageFormat(flat, &format) == noErr) PRSetRef(record, kPRPageFormat, format, PrintIdKind::kPageFormat);
  PRBytes(record)[kPRHasSettings] = 1;
}

void FlattenPrintRecord(PrintRecord record) {
  if (!record || !*record || PrintRecordKind(record) != 0) return;
  UpdatePrintRecordClassicCopy(record, true);
  Handle settingsFlat = FlattenPrintRecordPrintSettings(record);
  Handle formatFlat = FlattenPrintRecordPageFormat(record);
  const int32_t settingsLength = settingsFlat ? GetHandleSize(settingsFlat) : 0;
  const int32_t formatLength = formatFlat ? GetHandleSize(formatFlat) : 0;
  const int32_t size = kFPRHeaderLength + kPrintRecordSize + settingsLength + formatLength;
  Handle flat = PRHandle(record, kPRFlattened);
  if (flat) {
    SetHandleSize(flat, size);
    if (MemError() != noErr) {
      PRDropHandle(record, kPRFlattened);
      flat = nullptr;
    }
  } else {
    flat = NewHandle(size);
    if (flat) PRSetRef(record, kPRFlattened, flat, PrintIdKind::kHandle);
  }
  if (flat) {
    uint8_t* p = reinterpret_cast<uint8_t*>(*flat);
    std::memset(p, 0, kFPRHeaderLength);
    const auto put = [p](int32_t at, auto v) { std::memcpy(p + at, &v, sizeof v); };
    put(kFPRHeaderSize, int32_t(kFPRHeaderLength));
    put(kFPRVersion, int16_t(1));
    put(kFPRSettingsLength, settingsLength);
    put(kFPRFormatLength, formatLength);
    put(kFPRContent, int16_t(1));
    uint32_t copies = 1, first = 1, last = kPMPrintAllPages;
    PMColorMode color = kPMColor;
    PMOrientation orientation = kPMPortrait;
    double scale = 100;
    PMPrintSettings settings = PRSettings(record);
    PMGetCopies(settings, &copies);
    PMGetFirstPage(settings, &first);
    PMGetLastPage(settings, &last);
    PMGetColorMode(settings, &color);
    PMGetOrientation(PRFormat(record), &orientation);
    PMGetScale(PRFormat(record), &scale);
    put(kFPRCopies, copies);
    put(kFPRFirstPage, first);
    put(kFPRLastPage, last);
    put(kFPROrientation, int16_t(orientation));
    put(kFPRScale, scale);
    put(kFPRColorMode, int16_t(color));
    put(kFPRHResolution, 300.0);
    put(kFPRVResolution, 300.0);
    Handle classic = PRHandle(record, kPRClassicCopy);
    if (classic && GetHandleSize(classic) >= kPrintRecordSize)
      std::memcpy(p + kFPRHeaderLength, *classic, kPrintRecordSize);
    else
      std::memset(p + kFPRHeaderLength, 0, kPrintRecordSize);
    if (settingsLength) std::memcpy(p + kFPRHeaderLength + kPrintRecordSize, *settingsFlat, size_t(settingsLength));
    if (formatLength)
      std::memcpy(p + kFPRHeaderLength + kPrintRecordSize + settingsLength, *formatFlat, size_t(formatLength));
  }
  if (settingsFlat) DisposeHandle(settingsFlat);
  if (formatFlat) DisposeHandle(formatFlat);
}

// The stored form is outside data: every length is checked against the bytes there are.
void UnflattenPrintRecord(PrintRecord record) {
  if (!record || !*record || PrintRecordKind(record) != 0) return;
  Handle flat = PRHandle(record, kPRFlattened);
  if (!flat) return;
  const int64_t size = GetHandleSize(flat);
  if (size < kFPRHeaderLength) return;
  uint8_t* p = reinterpret_cast<uint8_t*>(*flat);
  const auto get = [p](int32_t at, auto v) {
    std::memcpy(&v, p + at, sizeof v);
    return v;
  };
  const int32_t headerSize = get(kFPRHeaderSize, int32_t());
  const int32_t settingsLength = get(kFPRSettingsLength, int32_t());
  const int32_t formatLength = get(kFPRFormatLength, int32_t());
  int16_t content = get(kFPRContent, int16_t());
  if (settingsLength == 0 && formatLength == 0) {
    content = 0;
    std::memcpy(p + kFPRContent, &content, 2);
  }
  if (content == 0) {
    if (headerSize < 0 || int64_t(headerSize) + kPrintRecordSize > size) return;
    Handle classic = PRHandle(record, kPRClassicCopy);
    if (classic) {
      SetHandleSize(classic, kPrintRecordSize);
      if (MemError() != noErr) return;
    } else {
      classic = NewHandle(kPrintRecordSize);
      if (!classic) return;
      PRSetRef(record, kPRClassicCopy, classic, PrintIdKind::kHandle);
    }
    p = reinterpret_cast<uint8_t*>(*flat);
    std::memcpy(*classic, p + headerSize, kPrintRecordSize);
    ConvertPrintRecordClassicCopy(record);
  } else if (content == 1) {
    if (headerSize < 0 || settingsLength < 0 || formatLength < 0) return;
    if (int64_t(headerSize) + kPrintRecordSize + int64_t(settingsLength) + int64_t(formatLength) != size) return;
    const int64_t settingsAt = int64_t(headerSize) + kPrintRecordSize;
    const auto object = [&](int64_t at, int32_t length, bool isSettings) {
      if (length <= 0) return;
      Handle part = NewHandle(length);
      if (!part) return;
      std::memcpy(*part, *flat + at, size_t(length));
      if (isSettings) {
        PRDropObject(record, kPRPrintSettings, PrintIdKind::kSettings);
        PMPrintSettings settings = nullptr;
        if (PMUnflattenPrintSettings(part, &settings) == noErr)
          PRSetRef(record, kPRPrintSettings, settings, PrintIdKind::kSettings);
      } else {
        PRDropObject(record, kPRPageFormat, PrintIdKind::kPageFormat);
        PMPageFormat format = nullptr;
        if (PMUnflattenPageFormat(part, &format) == noErr)
          PRSetRef(record, kPRPageFormat, format, PrintIdKind::kPageFormat);
      }
      DisposeHandle(part);
    };
    object(settingsAt, settingsLength, true);
    object(settingsAt + settingsLength, formatLength, false);
    PRBytes(record)[kPRClassicStale] = 1;
    Rect page;
    GetPrintPageRect(record, &page);
    if (PrintAllZero(page)) {
      PRDropObject(record, kPRPrintSettings, PrintIdKind::kSettings);
      PRDropObject(record, kPRPageFormat, PrintIdKind::kPageFormat);
      EnsurePrintRecordSettings(record);
    }
    PRBytes(record)[kPRHasSettings] = 1;
    PRBytes(record)[kPRConvertedFlag] = 0;
    UpdatePrintRecordClassicCopy(record, true);
  } else if (content == 2) {
    PMPrintSettings settings = PRSettings(record);
    PMPageFormat format = PRFormat(record);
    PMSetCopies(settings, get(kFPRCopies, uint32_t()), false);
    PMSetPageRange(settings, 1, kPMPrintAllPages);
    PMSetFirstPage(settings, get(kFPRFirstPage, uint32_t()), false);
    PMSetLastPage(settings, get(kFPRLastPage, uint32_t()), false);
    PMSetColorMode(settings, PMColorMode(get(kFPRColorMode, int16_t())));
    PMSetOrientation(format, PMOrientation(get(kFPROrientation, int16_t())), false);
    double scale = get(kFPRScale, double());
    if (scale == 0) scale = 100;  // a stored scale of 0 counts as 100
    PMSetScale(format, scale);
    PRBytes(record)[kPRClassicStale] = 1;
  }
}

// --- Accessors -----------------------------------------------------------------------------------

PMPrintSettings GetPrintRecordPrintSettings(PrintRecord record) {
  return record && *record && PrintRecordKind(record) == 0 ? PRSettings(record) : nullptr;
}
PMPageFormat GetPrintRecordPageFormat(PrintRecord record) {
  return record && *record && PrintRecordKind(record) == 0 ? PRFormat(record) : nullptr;
}
PMPrinter GetPrintRecordPrinterObject(PrintRecord record) {
  return record && *record && PrintRecordKind(record) == 0
             ? static_cast<PMPrinter>(PRRef(record, kPRPrinter, PrintIdKind::kPrinter))
             : nullptr;
}
CFStringRef GetPrintRecordPrinterIDRef(PrintRecord record) {
  return record && *record && PrintRecordKind(record) == 0 ? PRString(record, kPRPrinterID) : nullptr;
}

OSStatus SetPrintRecordDestination(PrintRecord record, int32_t kind) {
  if (!record || !*record) return kPMInvalidParameter;
  PRPut<int32_t>(record, kPRDestinationKind, kind);
  PRBytes(record)[kPRDestinationSet] = kind > 0;
  return noErr;
}

int32_t GetPrintRecordDestination(PrintRecord record) {
  return record && *record ? PRGet<int32_t>(record, kPRDestinationKind) : 0;
}

OSStatus SetPrintRecordDestinationPath(PrintRecord record, CFStringRef path) {
  if (!record || !*record) return kPMInvalidParameter;
  if (path) CFRetain(path);
  PRDropString(record, kPRDestinationPath);
  PRSetRef(record, kPRDestinationPath, path, PrintIdKind::kString);
  PRBytes(record)[kPRDestinationSet] = path != nullptr;
  return noErr;
}

CFStringRef CopyPrintRecordDestinationPath(PrintRecord record) {
  if (!record || !*record || PrintRecordKind(record) != 0) return nullptr;
  CFStringRef path = PRString(record, kPRDestinationPath);
  if (path) CFRetain(path);
  return path;
}

void SetPrintRecordSheetWindow(PrintRecord record, WindowRef window) {
  if (record && *record && PrintRecordKind(record) == 0) PRSetRef(record, kPRSheetWindow, window, PrintIdKind::kWindow);
}

WindowRef GetPrintRecordSheetWindow(PrintRecord record) {
  return record && *record && PrintRecordKind(record) == 0
             ? static_cast<WindowRef>(PRRef(record, kPRSheetWindow, PrintIdKind::kWindow))
             : nullptr;
}

namespace {
void PrintReadRect(PrintRecord record, Rect* rect, OSStatus (*read)(PMPageFormat, PMRect*), bool validate) {
  if (!rect) return;
  *rect = Rect{0, 0, 0, 0};
  if (!record || !*record || PrintRecordKind(record) != 0) return;
  PMPageFormat format = PRFormat(record);
  if (validate) PMSessionValidatePageFormat(gPrintSession.session, format, nullptr);
  PMRect r{};
  if (read(format, &r) == noErr) PrintStoreRect(r, rect);
}
}  // namespace

void GetPrintPageRect(PrintRecord record, Rect* rect) { PrintReadRect(record, rect, PMGetAdjustedPageRect, true); }
void GetPrintPaperRect(PrintRecord record, Rect* rect) { PrintReadRect(record, rect, PMGetAdjustedPaperRect, true); }

void GetPrintPaperSize(PrintRecord record, Rect* rect) {
  if (!rect) return;
  *rect = Rect{0, 0, 0, 0};
  if (!record || !*record || PrintRecordKind(record) != 0) return;
  PMRect r{};
  if (PMGetUnadjustedPaperRect(PRFormat(record), &r) != noErr) return;
  rect->bottom = PrintTrunc16((r.bottom - r.top) / 72 * 120);
  rect->right = PrintTrunc16((r.right - r.left) / 72 * 120);
}

namespace {
int16_t PrintResolution(PrintRecord record, bool vertical) {
  PMPrinter printer = GetPrintRecordPrinterObject(record);
  PMResolution res{};
  if (!printer || PMPrinterGetPrinterResolution(printer, kPMCurrentValue, &res) != noErr) return 0;
  return PrintTrunc16(vertical ? res.vRes : res.hRes);
}
}  // namespace

int16_t GetPrintRecordVResolution(PrintRecord record) { return PrintResolution(record, true); }
int16_t GetPrintRecordHResolution(PrintRecord record) { return PrintResolution(record, false); }
