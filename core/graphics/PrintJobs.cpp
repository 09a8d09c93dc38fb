// Print jobs over the Printing Manager session of the print record.
#include "core/graphics/PrintJobs.h"

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/base/resources/StResFileSwitch.h"
#include "core/base/values/EngineHostLink.h"
#include "platform/mac/files/ColonPath.h"
#include "platform/mac/printing/PrintIds.h"

namespace {

struct PrintJobState {
  bool noDialogMode = false;
  bool pageOpen = false;
  bool documentOpen = false;
  int32_t pictPostScriptMode = 0;
  PMIdleProcPtr idleProc = nullptr;
  PMIdleProcPtr previousIdleProc = nullptr;
};
PrintJobState gPrintJob;

// The sheet state of a dialog running on a window (the window's 'shDR' property).
struct PrintSheetState {
  uint8_t done = 0;
  uint8_t accepted = 0;
};
std::map<WindowRef, PrintSheetState*> gPrintSheetStates;

std::string PrintCFToUtf8(CFStringRef s) {
  if (!s) return {};
  std::vector<char> buffer(static_cast<size_t>(CFStringGetLength(s)) * 3 + 1);
  if (!CFStringGetCString(s, buffer.data(), static_cast<CFIndex>(buffer.size()), kCFStringEncodingUTF8)) return {};
  return buffer.data();
}

CFStringRef PrintUtf8ToCF(const char* s) { return CFStringCreateWithCString(kCFAllocatorDefault, s, kCFStringEncodingUTF8); }

void PrintSheetDone(PMPrintSession, WindowRef window, Boolean accepted) {
  const auto it = gPrintSheetStates.find(window);
  if (it == gPrintSheetStates.end()) return;
  it->second->done = 1;
  it->second->accepted = accepted ? 1 : 0;
}

struct PrintDestinationRow {
  int32_t kind;
  PMDestinationType type;
  const char* format;
};
constexpr PrintDestinationRow kPrintDestinations[] = {
    {kPrintDestinationPrinter, kPMDestinationPrinter, nullptr},
    {kPrintDestinationPostScript, kPMDestinationFile, "application/postscript"},
    {kPrintDestinationPDF, kPMDestinationFile, "application/pdf"},
    {kPrintDestinationPICT, kPMDestinationFile, "application/vnd.apple.printing-pict"},
    {kPrintDestinationPreview, kPMDestinationPreview, nullptr},
    {kPrintDestinationFax, kPMDestinationFax, nullptr},
};

// A destination path: POSIX when it starts with '/', else an HFS-style (colon) path.
std::string PrintDestinationPosixPath(CFStringRef path) {
  const std::string text = PrintCFToUtf8(path);
  if (text.empty() || text[0] == '/') return text;
  std::string posix;
  return MacColonToPOSIXPath(text, &posix) == noErr ? posix : std::string();
}

void PrintMakeRecordPrinterCurrent(PrintRecord record) {
  if (PrintRecordByte(record, kPRPrinterChosen))
    PMSessionSetCurrentPrinter(GetPrintSession(), GetPrintRecordPrinterIDRef(record));
}

struct PrintDialogCall {
  PrintRecord record;
  bool pageSetup;
  bool accepted = false;
};

void PrintDialogBody(void* data) {
  auto* call = static_cast<PrintDialogCall*>(data);
  PrintRecord record = call->record;
  PMPrintSession session = GetPrintSession();
  oldmosa::StResFileSwitch use(GetPrintResourceFile());
  PrintSheetState sheet;
  WindowRef window = GetPrintRecordSheetWindow(record);
  if (window) {
    PMSessionUseSheets(session, window, PrintSheetDone);
    gPrintSheetStates[window] = &sheet;
  }
  SetPort(nullptr);
  Boolean accepted = false;
  const OSStatus err = call->pageSetup
                           ? PMSessionPageSetupDialog(session, GetPrintRecordPageFormat(record), &accepted)
                           : PMSessionPrintDialog(session, GetPrintRecordPrintSettings(record),
                                                  GetPrintRecordPageFormat(record), &accepted);
  if (window) {
    if (err == noErr) {
      while (!sheet.done) oldmosa::EnginePutProcessToSleep(120, 0);
      accepted = sheet.accepted;
    }
    gPrintSheetStates.erase(window);
    PMSessionUseSheets(session, nullptr, nullptr);
    SetPrintRecordSheetWindow(record, nullptr);
  }
  if (err != noErr) accepted = false;
  if (accepted && !call->pageSetup) {
    PMPrinter printer = nullptr;
    if (PMSessionGetCurrentPrinter(session, &printer) == noErr)
      SetPrintRecordPrinter(record, PMPrinterGetID(printer));
    SetPrintRecordDestinationPath(record, nullptr);
    SetPrintRecordDestination(record, 0);
    PMPrintSettings settings = GetPrintRecordPrintSettings(record);
    PMDestinationType type = kPMDestinationInvalid;
    if (PMSessionGetDestinationType(session, settings, &type) == noErr) {
      int32_t kind = -1;
      if (type == kPMDestinationPrinter) kind = kPrintDestinationPrinter;
      else if (type == kPMDestinationFax) kind = kPrintDestinationFax;
      else if (type == kPMDestinationPreview) kind = kPrintDestinationPreview;
      else if (type == kPMDestinationFile) {
        kind = 0;
        CFStringRef format = nullptr;
        PMSessionCopyDestinationFormat(session, settings, &format);
        const std::string f = PrintCFToUtf8(format);
        if (format) CFRelease(format);
        for (const PrintDestinationRow& row : kPrintDestinations)
          if (row.format && f == row.format) kind = row.kind;
      }
      // Stored directly: the dialog's choice is kept, not applied again (destinationSet 0).
      SetPrintRecordDestination(record, kind);
      *(*record + kPRDestinationSet) = 0;
      CFStringRef location = nullptr;
      if (PMSessionCopyDestinationLocation(session, settings, &location) == noErr && location) {
        SetPrintRecordDestinationPath(record, location);
        *(*record + kPRDestinationSet) = 0;
        CFRelease(location);
      }
    }
    *(*record + kPRClassicStale) = 1;
  } else if (accepted) {
    RefreshPrintRecordPrinter(record);
    *(*record + kPRClassicStale) = 1;
  }
  call->accepted = accepted;
}

bool PrintRunDialog(PrintRecord record, bool pageSetup) {
  if (!record || !*record) return false;
  EnsurePrintRecordSettings(record);
  PrintDialogCall call{record, pageSetup};
  oldmosa::EngineRunInMainProcess(PrintDialogBody, &call);
  return call.accepted;
}

struct PrintBracketCall {
  enum Op { kBeginDocument, kEndDocument, kBeginPage, kEndPage } op;
  PrintRecord record = nullptr;
  const PMRect* frame = nullptr;
};

void PrintBracketBody(void* data) {
  auto* call = static_cast<PrintBracketCall*>(data);
  PMPrintSession session = GetPrintSession();
  switch (call->op) {
    case PrintBracketCall::kBeginDocument:
      PMSessionBeginDocument(session, GetPrintRecordPrintSettings(call->record), GetPrintRecordPageFormat(call->record));
      break;
    case PrintBracketCall::kEndDocument: PMSessionEndDocument(session); break;
    case PrintBracketCall::kBeginPage: PMSessionBeginPage(session, nullptr, call->frame); break;
    case PrintBracketCall::kEndPage: PMSessionEndPage(session); break;
  }
}

void PrintRunBracket(PrintBracketCall call) {
  if (gPrintJob.noDialogMode)
    PrintBracketBody(&call);
  else
    oldmosa::EngineRunInMainProcess(PrintBracketBody, &call);
}

}  // namespace

// --- Printer and destination ---------------------------------------------------------------------

OSStatus SetPrintRecordPrinter(PrintRecord record, CFStringRef printerID) {
  if (!record || !*record || PrintRecordKind(record) != 0) return kPMInvalidParameter;
  const auto forget = [record] {
    if (CFStringRef old = GetPrintRecordPrinterIDRef(record)) CFRelease(old);
    SetPrintRecordRef(record, kPRPrinterID, nullptr, int(PrintIdKind::kString));
    *(*record + kPRPrinterChosen) = 0;
    return kPMInvalidParameter;
  };
  if (!printerID) return forget();
  RetainPrintSession();
  PMPrintSession session = GetPrintSession();
  if (PMSessionSetCurrentPrinter(session, printerID) != noErr) {
    ReleasePrintSession();
    return forget();
  }
  *(*record + kPRPrinterChosen) = 1;
  if (PMPrinter old = GetPrintRecordPrinterObject(record)) PMRelease(old);
  SetPrintRecordRef(record, kPRPrinter, nullptr, int(PrintIdKind::kPrinter));
  PMPrinter current = nullptr;
  const OSStatus err = PMSessionGetCurrentPrinter(session, &current);
  if (err == noErr && current) {
    PMRetain(current);
    SetPrintRecordRef(record, kPRPrinter, current, int(PrintIdKind::kPrinter));
    if (CFEqual(PMPrinterGetID(current), printerID)) {
      CFRetain(printerID);
      if (CFStringRef old = GetPrintRecordPrinterIDRef(record)) CFRelease(old);
      SetPrintRecordRef(record, kPRPrinterID, printerID, int(PrintIdKind::kString));
    }
  }
  ReleasePrintSession();
  return err;
}

CFStringRef RefreshPrintRecordPrinter(PrintRecord record) {
  if (!record || !*record || PrintRecordKind(record) != 0) return nullptr;
  PMPrinter current = nullptr;
  if (!PrintRecordByte(record, kPRPrinterChosen) && PMSessionGetCurrentPrinter(GetPrintSession(), &current) == noErr &&
      current) {
    PMRetain(current);
    if (PMPrinter old = GetPrintRecordPrinterObject(record)) PMRelease(old);
    SetPrintRecordRef(record, kPRPrinter, current, int(PrintIdKind::kPrinter));
    CFStringRef id = PMPrinterGetID(current);
    if (id) CFRetain(id);
    if (CFStringRef old = GetPrintRecordPrinterIDRef(record)) CFRelease(old);
    SetPrintRecordRef(record, kPRPrinterID, id, int(PrintIdKind::kString));
  }
  return GetPrintRecordPrinterIDRef(record);
}

CFStringRef CopyPrintRecordPrinterID(PrintRecord record) {
  if (!record || !*record || PrintRecordKind(record) != 0) return nullptr;
  CFStringRef id = GetPrintRecordPrinterIDRef(record);
  if (!(PrintRecordByte(record, kPRPrinterChosen) && id)) {
    RetainPrintSession();
    id = RefreshPrintRecordPrinter(record);
    ReleasePrintSession();
  }
  if (id) CFRetain(id);
  return id;
}

int32_t GetPrinterList(PrintRecord, CFArrayRef* identifiers, CFArrayRef* names) {
  RetainPrintSession();
  if (identifiers) PMServerCreatePrinterList(kPMServerLocal, identifiers, names);
  ReleasePrintSession();
  return 1;
}

PMPrintSession PreparePrintSession(PrintRecord record) {
  if (record && *record && PrintRecordKind(record) == 0) PrintMakeRecordPrinterCurrent(record);
  ApplyPrintDestination(record);
  SetPrintDocumentFormat();
  return GetPrintSession();
}

void ApplyPrintDestination(PrintRecord record) {
  if (!record || !*record || PrintRecordKind(record) != 0) return;
  const int32_t kind = GetPrintRecordDestination(record);
  if (!PrintRecordByte(record, kPRDestinationSet) && kind != kPrintDestinationPreview) return;
  for (const PrintDestinationRow& row : kPrintDestinations) {
    if (row.kind != kind) continue;
    CFStringRef format = row.format ? PrintUtf8ToCF(row.format) : nullptr;
    CFStringRef location = nullptr;
    CFStringRef path = CopyPrintRecordDestinationPath(record);
    if (path) {
      const std::string posix = PrintDestinationPosixPath(path);
      if (!posix.empty()) location = PrintUtf8ToCF(posix.c_str());
      CFRelease(path);
    }
    PMSessionSetDestination(GetPrintSession(), GetPrintRecordPrintSettings(record), row.type, format, location);
    if (format) CFRelease(format);
    if (location) CFRelease(location);
  }
}

void SetPrintDocumentFormat() {
  PMPrintSession session = GetPrintSession();
  CFArrayRef formats = nullptr;
  PMSessionGetDocumentFormatGeneration(session, &formats);
  const char* chosen = kPMDocumentFormatDefault;
  if (gPrintJob.pictPostScriptMode == 1 && formats)
    for (CFIndex i = 0; i < CFArrayGetCount(formats); ++i)
      if (PrintCFToUtf8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(formats, i))) == kPMDocumentFormatPICTPS)
        chosen = kPMDocumentFormatPICTPS;
  if (formats) CFRelease(formats);
  CFStringRef format = PrintUtf8ToCF(chosen);
  CFStringRef context = PrintUtf8ToCF(kPMGraphicsContextQuickDraw);
  CFMutableArrayRef contexts = CFArrayCreateMutable(kCFAllocatorDefault, 1, nullptr);
  CFArrayAppendValue(contexts, context);
  PMSessionSetDocumentFormatGeneration(session, format, contexts);
  CFRelease(contexts);
  CFRelease(context);
  CFRelease(format);
}

// --- Dialogs -------------------------------------------------------------------------------------

bool PrintDialogOnMainProcess(PrintRecord record) { return PrintRunDialog(record, false); }
bool PageSetupDialogOnMainProcess(PrintRecord record) { return PrintRunDialog(record, true); }

// --- Document and pages --------------------------------------------------------------------------

PrintPort* BeginPrintDocument(PrintRecord record) {
  if (!record || !*record) {
    PMSessionSetError(GetPrintSession(), kPMInvalidParameter);
    return nullptr;
  }
  EnsurePrintRecordSettings(record);
  PrintMakeRecordPrinterCurrent(record);
  ApplyPrintDestination(record);
  SetPrintDocumentFormat();
  ValidatePrintRecord(record);
  auto* port = static_cast<PrintPort*>(std::calloc(1, sizeof(PrintPort)));
  if (!port) return nullptr;
  PrintBracketCall call{PrintBracketCall::kBeginDocument, record};
  PrintRunBracket(call);
  gPrintJob.documentOpen = true;
  return port;
}

void EndPrintDocument(PrintPort* port) {
  if (!port) {
    PMSessionSetError(GetPrintSession(), kPMInvalidParameter);
    return;
  }
  PrintRunBracket({PrintBracketCall::kEndDocument});
  gPrintJob.documentOpen = false;
}

void BeginPrintPage(PrintPort* port, const Rect* pageRect) {
  if (!port) {
    PMSessionSetError(GetPrintSession(), kPMInvalidParameter);
    return;
  }
  PMRect frame{};
  PrintBracketCall call{PrintBracketCall::kBeginPage};
  if (pageRect) {
    frame = {double(pageRect->top), double(pageRect->left), double(pageRect->bottom), double(pageRect->right)};
    call.frame = &frame;
  }
  PrintRunBracket(call);
  gPrintJob.pageOpen = true;
}

void EndPrintPage(PrintPort* port) {
  if (!port) {
    PMSessionSetError(GetPrintSession(), kPMInvalidParameter);
    return;
  }
  PrintRunBracket({PrintBracketCall::kEndPage});
  gPrintJob.pageOpen = false;
}

CGrafPtr GetPrintGraphicsContext(PrintPort* port) {
  if (!port) return nullptr;
  if (port->ownPort) return static_cast<CGrafPtr>(PrintIdLookup(port->ownPort, PrintIdKind::kPort));
  if (!gPrintJob.pageOpen) return nullptr;
  void* context = nullptr;
  CFStringRef kind = PrintUtf8ToCF(kPMGraphicsContextDefault);
  const OSStatus err = PMSessionGetGraphicsContext(GetPrintSession(), kind, &context);
  CFRelease(kind);
  return err == noErr ? static_cast<CGrafPtr>(context) : nullptr;
}

CGrafPtr MakePrintPortOwnPort(PrintPort** port) {
  if (!port) return nullptr;
  CGrafPtr own = CreateNewPort();
  if (!own) return nullptr;
  if (!*port) {
    *port = static_cast<PrintPort*>(std::calloc(1, sizeof(PrintPort)));
    if (!*port) {
      DisposePort(own);
      return nullptr;
    }
  }
  if (CGrafPtr old = static_cast<CGrafPtr>(PrintIdLookup((*port)->ownPort, PrintIdKind::kPort))) DisposePort(old);
  PrintIdForget((*port)->ownPort);
  (*port)->ownPort = PrintIdRegister(own, PrintIdKind::kPort);
  return own;
}

void DisposePrintPort(PrintPort** port) {
  if (!port || !*port) return;
  if (CGrafPtr own = static_cast<CGrafPtr>(PrintIdLookup((*port)->ownPort, PrintIdKind::kPort))) DisposePort(own);
  PrintIdForget((*port)->ownPort);
  std::free(*port);
  *port = nullptr;
}

void FreePrintPort(PrintPort** port) { DisposePrintPort(port); }

// --- Session error, modes, idle procedure --------------------------------------------------------

int16_t GetPrintSessionError() {
  return GetPrintSession() ? static_cast<int16_t>(PMSessionError(GetPrintSession())) : 0;
}
void SetPrintSessionError(int16_t code) { PMSessionSetError(GetPrintSession(), code); }
void SetPrintNoDialogMode(bool flag) { gPrintJob.noDialogMode = flag; }
bool GetPrintNoDialogMode() { return gPrintJob.noDialogMode; }
void SetPictPostScriptMode(int32_t value) { gPrintJob.pictPostScriptMode = value == 1 ? 1 : 0; }
int32_t GetPictPostScriptMode() { return gPrintJob.pictPostScriptMode; }
bool IsPrintPageOpen() { return gPrintJob.pageOpen; }
bool IsPrintDocumentOpen() { return gPrintJob.documentOpen; }
PMIdleProcPtr NewPrintIdleProc(PMIdleProcPtr procedure) { return procedure; }

void SetPrintIdleProc(PrintRecord, PMIdleProcPtr procedure) {
  gPrintJob.previousIdleProc = gPrintJob.idleProc;
  gPrintJob.idleProc = procedure;
  PMSessionSetIdleProc(GetPrintSession(), procedure);
}

void RestorePrintIdleProc() {
  PMSessionSetIdleProc(GetPrintSession(), gPrintJob.previousIdleProc);
  std::swap(gPrintJob.idleProc, gPrintJob.previousIdleProc);
}
