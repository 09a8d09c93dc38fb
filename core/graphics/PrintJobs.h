// Print jobs on the current print record: printer, destination, dialogs, document and pages.
#pragma once

#include <cstdint>

#include "core/graphics/PrintRecord.h"

// 8 zero-filled bytes: a reserved word and the id of the caller's own port (or 0).
struct PrintPort {
  uint32_t reserved;
  uint32_t ownPort;
};

// Printer and destination.
OSStatus SetPrintRecordPrinter(PrintRecord record, CFStringRef printerID);
CFStringRef CopyPrintRecordPrinterID(PrintRecord record);
CFStringRef RefreshPrintRecordPrinter(PrintRecord record);
int32_t GetPrinterList(PrintRecord record, CFArrayRef* identifiers, CFArrayRef* names);
PMPrintSession PreparePrintSession(PrintRecord record);
void ApplyPrintDestination(PrintRecord record);
void SetPrintDocumentFormat();

// Dialogs (true when accepted).
bool PrintDialogOnMainProcess(PrintRecord record);
bool PageSetupDialogOnMainProcess(PrintRecord record);

// Document and pages.
PrintPort* BeginPrintDocument(PrintRecord record);
void EndPrintDocument(PrintPort* port);
void BeginPrintPage(PrintPort* port, const Rect* pageRect);
void EndPrintPage(PrintPort* port);
CGrafPtr GetPrintGraphicsContext(PrintPort* port);
CGrafPtr MakePrintPortOwnPort(PrintPort** port);
void DisposePrintPort(PrintPort** port);
// Frees a block without an own port (the one BeginPrintDocument made, after EndPrintDocument).
void FreePrintPort(PrintPort** port);

// Session error, modes and the idle procedure.
int16_t GetPrintSessionError();
void SetPrintSessionError(int16_t code);
void SetPrintNoDialogMode(bool flag);
bool GetPrintNoDialogMode();
void SetPictPostScriptMode(int32_t value);
int32_t GetPictPostScriptMode();
bool IsPrintPageOpen();
bool IsPrintDocumentOpen();
PMIdleProcPtr NewPrintIdleProc(PMIdleProcPtr procedure);
void SetPrintIdleProc(PrintRecord record, PMIdleProcPtr procedure);
void RestorePrintIdleProc();
