// Printing Manager stand-in: sessions, print settings, page formats and printers as counted
// objects, and print jobs that write their pages to a PDF or PostScript file through Cairo.
//
// One printer exists, "PDF". A page is a QuickDraw port of the page's logical size (one pixel
// per point, local (0, 0) at the printable corner) whose pixels go into the document page; text
// drawn in it goes into the page as text. Destinations: printer -> a PDF in the spool folder,
// file with "application/pdf" -> a PDF at the location, "application/postscript" -> PostScript
// at the location, preview -> a PDF in the cache folder; a PICT file or a fax sets
// kPMDestinationNotSupported when the document begins.
// Dialogs show nothing: each one takes the next scripted answer (PMStandInPushDialogAnswer);
// with no answer left it is cancelled, and a sheet is ended at once (its done procedure runs
// before the dialog call returns).
// Pages end as a one-pixel port that stays valid until the next document (a painter may still
// hold it). Not emulated: other printers and servers, PICT documents, tickets, presets, paper
// lists.
#pragma once

#include <cstdint>
#include <string>

#include "platform/mac/MacTypes.h"
#include "platform/mac/corefoundation/CoreFoundation.h"
#include "platform/mac/quickdraw/QuickDraw.h"
#include "platform/mac/windows/MacWindows.h"

typedef struct OpaquePMObject* PMObject;
typedef struct OpaquePMPrintSession* PMPrintSession;
typedef struct OpaquePMPrintSettings* PMPrintSettings;
typedef struct OpaquePMPageFormat* PMPageFormat;
typedef struct OpaquePMPrinter* PMPrinter;
typedef struct OpaquePMServer* PMServer;

struct PMRect {
  double top, left, bottom, right;
};
struct PMResolution {
  double hRes, vRes;
};

typedef uint16_t PMOrientation;
enum : PMOrientation { kPMPortrait = 1, kPMLandscape = 2, kPMReversePortrait = 3, kPMReverseLandscape = 4 };
typedef uint16_t PMDestinationType;
enum : PMDestinationType { kPMDestinationInvalid = 0, kPMDestinationPrinter = 1, kPMDestinationFile = 2,
                           kPMDestinationFax = 3, kPMDestinationPreview = 4 };
typedef uint32_t PMColorMode;
enum : PMColorMode { kPMBlackAndWhite = 1, kPMGray = 2, kPMColor = 3, kPMDuotone = 4, kPMSpecialColor = 5 };
typedef uint32_t PMTag;
enum : PMTag { kPMCurrentValue = 'curr' };

enum : OSStatus {
  kPMCancel = 128,
  kPMGeneralError = -30870,
  kPMInvalidParameter = -50,
  kPMInvalidPrintSettings = -30875,
  kPMInvalidPageFormat = -30876,
  kPMInvalidPrinter = -30882,
  kPMNoSuchEntry = -30883,
  kPMDestinationNotSupported = -30898,
  kPMOutputFailed = -30899,
};

constexpr uint32_t kPMPrintAllPages = 0x7FFFFFFF;
#define kPMServerLocal ((PMServer) nullptr)
extern const char* const kPMDocumentFormatDefault;     // "com.apple.documentformat.default"
extern const char* const kPMDocumentFormatPICTPS;      // "application/vnd.apple.printing-pict-ps"
extern const char* const kPMGraphicsContextQuickDraw;  // "com.apple.graphicscontext.quickdraw"
extern const char* const kPMGraphicsContextDefault;    // "com.apple.graphicscontext.default"

// Objects start with one reference; the last PMRelease destroys them. Null: kPMInvalidParameter.
OSStatus PMRetain(PMObject object);
OSStatus PMRelease(PMObject object);
template <class T>
inline OSStatus PMRetain(T* object) { return PMRetain(reinterpret_cast<PMObject>(object)); }
template <class T>
inline OSStatus PMRelease(T* object) { return PMRelease(reinterpret_cast<PMObject>(object)); }
// Live objects of this layer, for leak checks in tests.
int32_t PMStandInLiveObjectCount();

// Sessions.
OSStatus PMCreateSession(PMPrintSession* session);
OSStatus PMSessionError(PMPrintSession session);
OSStatus PMSessionSetError(PMPrintSession session, OSStatus error);
OSStatus PMSessionDefaultPrintSettings(PMPrintSession session, PMPrintSettings settings);
OSStatus PMSessionDefaultPageFormat(PMPrintSession session, PMPageFormat format);
// Answers kPMInvalidPrintSettings / kPMInvalidPageFormat for an object whose values are out of
// range (changed stays false); *changed may be null.
OSStatus PMSessionValidatePrintSettings(PMPrintSession session, PMPrintSettings settings, Boolean* changed);
OSStatus PMSessionValidatePageFormat(PMPrintSession session, PMPageFormat format, Boolean* changed);
// The classic 120-byte print record, big-endian: made from the objects, or read into new ones.
OSStatus PMSessionMakeOldPrintRecord(PMPrintSession session, PMPrintSettings settings, PMPageFormat format,
                                     Handle* printRecord);
OSStatus PMSessionConvertOldPrintRecord(PMPrintSession session, Handle printRecord, PMPrintSettings* settings,
                                        PMPageFormat* format);

// Printers: the fixed "PDF" printer.
OSStatus PMSessionSetCurrentPrinter(PMPrintSession session, CFStringRef printerID);
// The printer is not retained for the caller.
OSStatus PMSessionGetCurrentPrinter(PMPrintSession session, PMPrinter* printer);
// Not retained for the caller.
CFStringRef PMPrinterGetID(PMPrinter printer);
CFStringRef PMPrinterGetName(PMPrinter printer);
OSStatus PMPrinterGetPrinterResolution(PMPrinter printer, PMTag tag, PMResolution* resolution);
// A new array of the printers' identifiers (CFStrings); names likewise when names is not null.
OSStatus PMServerCreatePrinterList(PMServer server, CFArrayRef* printerIDs, CFArrayRef* names);

// Print settings.
OSStatus PMCreatePrintSettings(PMPrintSettings* settings);
OSStatus PMCopyPrintSettings(PMPrintSettings source, PMPrintSettings destination);
OSStatus PMGetCopies(PMPrintSettings settings, uint32_t* copies);
OSStatus PMSetCopies(PMPrintSettings settings, uint32_t copies, Boolean lock);
OSStatus PMGetFirstPage(PMPrintSettings settings, uint32_t* first);
OSStatus PMSetFirstPage(PMPrintSettings settings, uint32_t first, Boolean lock);
OSStatus PMGetLastPage(PMPrintSettings settings, uint32_t* last);
OSStatus PMSetLastPage(PMPrintSettings settings, uint32_t last, Boolean lock);
OSStatus PMSetPageRange(PMPrintSettings settings, uint32_t minPage, uint32_t maxPage);
OSStatus PMGetColorMode(PMPrintSettings settings, PMColorMode* mode);
OSStatus PMSetColorMode(PMPrintSettings settings, PMColorMode mode);
// UTF-8 job name.
OSStatus PMSetJobNameUTF8(PMPrintSettings settings, const std::string& name);
OSStatus PMGetJobNameUTF8(PMPrintSettings settings, std::string* name);
// Small XML ("<pmsettings .../>"); a new handle the caller owns.
OSStatus PMFlattenPrintSettings(PMPrintSettings settings, Handle* flat);
// A new object from the handle's bytes (outside data: any bytes are refused safely).
OSStatus PMUnflattenPrintSettings(Handle flat, PMPrintSettings* settings);

// Page formats: paper and margins in points, portrait; scale in percent.
OSStatus PMCreatePageFormat(PMPageFormat* format);
OSStatus PMCopyPageFormat(PMPageFormat source, PMPageFormat destination);
OSStatus PMGetOrientation(PMPageFormat format, PMOrientation* orientation);
OSStatus PMSetOrientation(PMPageFormat format, PMOrientation orientation, Boolean lock);
OSStatus PMGetScale(PMPageFormat format, double* scale);
OSStatus PMSetScale(PMPageFormat format, double scale);
OSStatus PMGetResolution(PMPageFormat format, PMResolution* resolution);
// Paper size in points (portrait, unscaled).
OSStatus PMSetPhysicalPaperSize(PMPageFormat format, const PMRect* paperSize);
// Margins in points: left, top, right, bottom (portrait).
OSStatus PMStandInSetPaperMargins(PMPageFormat format, double left, double top, double right, double bottom);
// Logical rectangles (orientation and scale applied), the page's corner at (0, 0).
OSStatus PMGetAdjustedPageRect(PMPageFormat format, PMRect* rect);
OSStatus PMGetAdjustedPaperRect(PMPageFormat format, PMRect* rect);
// Paper of the orientation in points, unscaled, at (0, 0).
OSStatus PMGetUnadjustedPaperRect(PMPageFormat format, PMRect* rect);
OSStatus PMFlattenPageFormat(PMPageFormat format, Handle* flat);
OSStatus PMUnflattenPageFormat(Handle flat, PMPageFormat* format);

// Destination, kept in the print settings. location: a POSIX path or null.
OSStatus PMSessionSetDestination(PMPrintSession session, PMPrintSettings settings, PMDestinationType type,
                                 CFStringRef format, CFStringRef location);
OSStatus PMSessionGetDestinationType(PMPrintSession session, PMPrintSettings settings, PMDestinationType* type);
// Retained for the caller; null when none.
OSStatus PMSessionCopyDestinationFormat(PMPrintSession session, PMPrintSettings settings, CFStringRef* format);
OSStatus PMSessionCopyDestinationLocation(PMPrintSession session, PMPrintSettings settings, CFStringRef* location);
// The formats the session generates (a new array of CFStrings): the default format only.
OSStatus PMSessionGetDocumentFormatGeneration(PMPrintSession session, CFArrayRef* formats);
OSStatus PMSessionSetDocumentFormatGeneration(PMPrintSession session, CFStringRef format, CFArrayRef contexts);

// Dialogs and sheets.
typedef void (*PMSheetDoneProcPtr)(PMPrintSession session, WindowRef window, Boolean accepted);
OSStatus PMSessionUseSheets(PMPrintSession session, WindowRef window, PMSheetDoneProcPtr done);
OSStatus PMSessionPrintDialog(PMPrintSession session, PMPrintSettings settings, PMPageFormat format,
                              Boolean* accepted);
OSStatus PMSessionPageSetupDialog(PMPrintSession session, PMPageFormat format, Boolean* accepted);
typedef void (*PMIdleProcPtr)();
OSStatus PMSessionSetIdleProc(PMPrintSession session, PMIdleProcPtr idle);
PMIdleProcPtr PMStandInGetIdleProc(PMPrintSession session);

// Documents and pages. The no-dialog variants are the same calls.
OSStatus PMSessionBeginDocument(PMPrintSession session, PMPrintSettings settings, PMPageFormat format);
OSStatus PMSessionEndDocument(PMPrintSession session);
// format null: the document's; pageFrame null: the format's page.
OSStatus PMSessionBeginPage(PMPrintSession session, PMPageFormat format, const PMRect* pageFrame);
OSStatus PMSessionEndPage(PMPrintSession session);
inline OSStatus PMSessionBeginDocumentNoDialog(PMPrintSession s, PMPrintSettings p, PMPageFormat f) {
  return PMSessionBeginDocument(s, p, f);
}
inline OSStatus PMSessionEndDocumentNoDialog(PMPrintSession s) { return PMSessionEndDocument(s); }
inline OSStatus PMSessionBeginPageNoDialog(PMPrintSession s, PMPageFormat f, const PMRect* r) {
  return PMSessionBeginPage(s, f, r);
}
inline OSStatus PMSessionEndPageNoDialog(PMPrintSession s) { return PMSessionEndPage(s); }
// The open page's port (*context is a CGrafPtr); kPMOutOfScope-like error and null outside a page.
OSStatus PMSessionGetGraphicsContext(PMPrintSession session, CFStringRef kind, void** context);
// The file the last document of the session was written to (empty when none).
std::string PMStandInLastOutputPath(PMPrintSession session);

// Settings of this layer (process-wide).
struct PMStandInPaper {
  double width = 612, height = 792;                    // points
  double left = 18, top = 18, right = 18, bottom = 18;  // unprintable margins, points
};
void PMStandInSetDefaultPaper(const PMStandInPaper& paper);
PMStandInPaper PMStandInGetDefaultPaper();
// Folders for printer output and the preview; created when a document begins. Until one is
// set, a private folder (mode 0700) is made in the temporary folder on first use; an empty
// path returns to that.
void PMStandInSetSpoolFolder(const std::string& posixPath);
void PMStandInSetCacheFolder(const std::string& posixPath);
std::string PMStandInGetSpoolFolder();
std::string PMStandInGetCacheFolder();

// What the next dialog answers.
struct PMDialogAnswer {
  bool accepted = true;
  PMDestinationType destination = kPMDestinationPrinter;
  std::string format;    // for a file: "application/pdf", "application/postscript"...
  std::string location;  // POSIX path for a file
  uint32_t copies = 0;   // 0: unchanged
  uint32_t firstPage = 0, lastPage = 0;
  PMOrientation orientation = 0;  // 0: unchanged
  double scale = 0;               // 0: unchanged
};
void PMStandInPushDialogAnswer(const PMDialogAnswer& answer);
void PMStandInClearDialogAnswers();
