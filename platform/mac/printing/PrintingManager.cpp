// Printing Manager stand-in: counted objects, the classic record, flattening, and Cairo output.
#include "platform/mac/printing/PrintingManager.h"

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/gfx/Canvas.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/printing/PrintFlatten.h"
#include "platform/mac/quickdraw/GrafPort.h"

const char* const kPMDocumentFormatDefault = "com.apple.documentformat.default";
const char* const kPMDocumentFormatPICTPS = "application/vnd.apple.printing-pict-ps";
const char* const kPMGraphicsContextQuickDraw = "com.apple.graphicscontext.quickdraw";
const char* const kPMGraphicsContextDefault = "com.apple.graphicscontext.default";

namespace {

enum class PMKind { kSession, kSettings, kFormat, kPrinter };

int32_t gLiveObjects = 0;

}  // namespace

struct OpaquePMObject {
  explicit OpaquePMObject(PMKind k) : kind(k) { ++gLiveObjects; }
  virtual ~OpaquePMObject() { --gLiveObjects; }
  PMKind kind;
  int32_t refs = 1;
};

struct OpaquePMPrintSettings : OpaquePMObject {
  OpaquePMPrintSettings() : OpaquePMObject(PMKind::kSettings) {}
  pmflat::SettingsValues v;
  PMDestinationType destination = kPMDestinationPrinter;
  std::string destinationFormat;
  std::string destinationLocation;
};

struct OpaquePMPageFormat : OpaquePMObject {
  OpaquePMPageFormat() : OpaquePMObject(PMKind::kFormat) {}
  pmflat::FormatValues v;
};

struct OpaquePMPrinter : OpaquePMObject {
  OpaquePMPrinter() : OpaquePMObject(PMKind::kPrinter) {}
  ~OpaquePMPrinter() override {
    if (id) CFRelease(id);
    if (name) CFRelease(name);
  }
  CFStringRef id = nullptr;
  CFStringRef name = nullptr;
  double resolution = 300;
};

namespace {

struct PrintTextRun {
  int32_t x, y;
  gfx::FontRequest font;
  std::u16string text;
  gfx::RGB16 colour;
  gfx::Region clip;  // what the port let the text touch, surface coordinates
};

// One document being written.
struct PrintPMDocument {
  ~PrintPMDocument() {
    if (cr) cairo_destroy(cr);
    if (surface) cairo_surface_destroy(surface);
  }
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  bool postScript = false;
  std::string path;
  pmflat::FormatValues format;
  int32_t pages = 0;
};

}  // namespace

struct OpaquePMPrintSession : OpaquePMObject {
  OpaquePMPrintSession() : OpaquePMObject(PMKind::kSession) {}
  ~OpaquePMPrintSession() override {
    if (pagePort) DisposePort(pagePort);
    for (CGrafPtr port : retiredPorts) DisposePort(port);
    if (printer) PMRelease(printer);
  }
  OSStatus error = 0;
  PMPrinter printer = nullptr;
  PMIdleProcPtr idle = nullptr;
  WindowRef sheetWindow = nullptr;
  PMSheetDoneProcPtr sheetDone = nullptr;
  std::unique_ptr<PrintPMDocument> document;
  CGrafPtr pagePort = nullptr;
  std::vector<CGrafPtr> retiredPorts;  // ports of ended pages, disposed with the next document
  std::vector<PrintTextRun> runs;
  double pageWidth = 0, pageHeight = 0;  // paper of the page, points
  double pageScale = 1;                  // points per port pixel
  std::string lastOutput;
};

namespace {

std::mutex gPrintSettingsLock;
PMStandInPaper gPrintPaper;
std::string gSpoolFolder;  // empty: a private folder made on first use
std::string gCacheFolder;
std::deque<PMDialogAnswer> gPrintAnswers;
int32_t gPrintJobNumber = 0;

template <class T>
T* As(PMObject object, PMKind kind) {
  return object && object->kind == kind ? static_cast<T*>(object) : nullptr;
}

std::string PrintCFToUtf8(CFStringRef s) {
  if (!s) return {};
  const CFIndex n = CFStringGetLength(s);
  std::vector<char> buffer(static_cast<size_t>(n) * 3 + 1);
  if (!CFStringGetCString(s, buffer.data(), static_cast<CFIndex>(buffer.size()), kCFStringEncodingUTF8)) return {};
  return buffer.data();
}

CFStringRef PrintUtf8ToCF(const std::string& s) {
  return CFStringCreateWithCString(kCFAllocatorDefault, s.c_str(), kCFStringEncodingUTF8);
}

PMPrinter PrintMakePdfPrinter() {
  auto* p = new OpaquePMPrinter;
  p->id = PrintUtf8ToCF("PDF");
  p->name = PrintUtf8ToCF("PDF");
  return p;
}

pmflat::FormatValues PrintDefaultFormat() {
  std::lock_guard<std::mutex> lock(gPrintSettingsLock);
  pmflat::FormatValues v;
  v.paperWidth = gPrintPaper.width, v.paperHeight = gPrintPaper.height;
  v.marginLeft = gPrintPaper.left, v.marginTop = gPrintPaper.top, v.marginRight = gPrintPaper.right, v.marginBottom = gPrintPaper.bottom;
  return v;
}

// The logical page: paper and printable rectangles with orientation and scale applied.
void PrintLogical(const pmflat::FormatValues& v, PMRect* paper, PMRect* page) {
  const bool across = v.orientation == kPMLandscape || v.orientation == kPMReverseLandscape;
  const double f = 100.0 / pmflat::EffectiveScale(v.scale);
  double w = v.paperWidth, h = v.paperHeight, l = v.marginLeft, t = v.marginTop, r = v.marginRight,
         b = v.marginBottom;
  if (across) {
    std::swap(w, h);
    // The paper turns a quarter counter-clockwise: its top margin becomes the left one.
    const double ol = l, ot = t, orr = r, ob = b;
    l = ot, t = orr, r = ob, b = ol;
  }
  if (paper) *paper = {-t * f, -l * f, (h - t) * f, (w - l) * f};
  if (page) *page = {0, 0, std::max(0.0, h - t - b) * f, std::max(0.0, w - l - r) * f};
}

void PrintPutBE16(uint8_t* p, int32_t v) {
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}
int16_t PrintGetBE16(const uint8_t* p) { return int16_t(uint16_t(p[0] << 8 | p[1])); }

int16_t PrintClamp16(double v) { return int16_t(std::clamp(v, -32768.0, 32767.0)); }

bool PrintMakeFolder(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  return std::filesystem::is_directory(path, ec);
}

std::string PrintSafeFileName(std::string name) {
  for (char& c : name)
    if (c == '/' || c == '\0' || static_cast<unsigned char>(c) < 32) c = '_';
  if (name.empty() || name == "." || name == "..") name = "Print job";
  if (name.size() > 200) name.resize(200);
  return name;
}

void PrintFinishPage(OpaquePMPrintSession* s) {
  PrintPMDocument* doc = s->document.get();
  if (!doc || !s->pagePort) return;
  gfx::Canvas* canvas = GetPortCanvas(s->pagePort);
  if (doc->postScript)
    cairo_ps_surface_set_size(doc->surface, s->pageWidth, s->pageHeight);
  else
    cairo_pdf_surface_set_size(doc->surface, s->pageWidth, s->pageHeight);
  cairo_t* cr = doc->cr;
  cairo_save(cr);
  cairo_scale(cr, s->pageScale, s->pageScale);
  const gfx::Surface& surface = canvas->surface();
  surface.flushCairo();
  cairo_set_source_surface(cr, surface.cairo(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  for (const PrintTextRun& run : s->runs) {
    cairo_save(cr);
    for (const auto& band : run.clip.bands())
      for (const auto& span : band.spans) cairo_rectangle(cr, span.left, band.top, span.right - span.left, band.bottom - band.top);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, run.colour.red / 65535.0, run.colour.green / 65535.0, run.colour.blue / 65535.0);
    canvas->textEngine().render(run.font, run.text, cr, run.x - canvas->originX(), run.y - canvas->originY());
    cairo_restore(cr);
  }
  cairo_restore(cr);
  cairo_show_page(cr);
  ++doc->pages;
  s->runs.clear();
  canvas->textHook = nullptr;
  // A painter may still hold the port until the document ends: it keeps a one-pixel canvas.
  s->pagePort->owned = gfx::Canvas::create(1, 1);
  s->pagePort->canvas = s->pagePort->owned.get();
  s->retiredPorts.push_back(s->pagePort);
  s->pagePort = nullptr;
}

void PrintDisposeRetiredPorts(OpaquePMPrintSession* s) {
  for (CGrafPtr port : s->retiredPorts) DisposePort(port);
  s->retiredPorts.clear();
}

}  // namespace

OSStatus PMRetain(PMObject object) {
  if (!object) return kPMInvalidParameter;
  ++object->refs;
  return noErr;
}

OSStatus PMRelease(PMObject object) {
  if (!object) return kPMInvalidParameter;
  if (--object->refs == 0) delete object;
  return noErr;
}

int32_t PMStandInLiveObjectCount() { return gLiveObjects; }

OSStatus PMCreateSession(PMPrintSession* session) {
  if (!session) return kPMInvalidParameter;
  auto* s = new OpaquePMPrintSession;
  s->printer = PrintMakePdfPrinter();
  *session = s;
  return noErr;
}

OSStatus PMSessionError(PMPrintSession session) { return session ? session->error : kPMInvalidParameter; }

OSStatus PMSessionSetError(PMPrintSession session, OSStatus error) {
  if (!session) return kPMInvalidParameter;
  session->error = error;
  return noErr;
}

OSStatus PMSessionDefaultPrintSettings(PMPrintSession session, PMPrintSettings settings) {
  if (!session || !settings) return kPMInvalidParameter;
  settings->v = pmflat::SettingsValues{};
  return noErr;
}

OSStatus PMSessionDefaultPageFormat(PMPrintSession session, PMPageFormat format) {
  if (!session || !format) return kPMInvalidParameter;
  format->v = PrintDefaultFormat();
  return noErr;
}

OSStatus PMSessionValidatePrintSettings(PMPrintSession session, PMPrintSettings settings, Boolean* changed) {
  if (changed) *changed = false;
  if (!session || !settings) return kPMInvalidParameter;
  return pmflat::Valid(settings->v) ? noErr : kPMInvalidPrintSettings;
}

OSStatus PMSessionValidatePageFormat(PMPrintSession session, PMPageFormat format, Boolean* changed) {
  if (changed) *changed = false;
  if (!session || !format) return kPMInvalidParameter;
  return pmflat::Valid(format->v) ? noErr : kPMInvalidPageFormat;
}

// Classic record (big-endian): version 3; prInfo and prInfoPT with 72 dpi, the page rectangle and
// the paper rectangle in points; prStl with the paper in 1/120 inch and bPort 1 in landscape;
// prJob with the page range (all pages: 9999) and copies.
OSStatus PMSessionMakeOldPrintRecord(PMPrintSession session, PMPrintSettings settings, PMPageFormat format,
                                     Handle* printRecord) {
  if (!session || !settings || !format || !printRecord) return kPMInvalidParameter;
  Handle h = NewHandleClear(120);
  if (!h) return memFullErr;
  uint8_t* p = reinterpret_cast<uint8_t*>(*h);
  PMRect paper, page;
  PrintLogical(format->v, &paper, &page);
  PrintPutBE16(p + 0, 3);
  for (int at : {2, 32}) {
    PrintPutBE16(p + at, 0);
    PrintPutBE16(p + at + 2, 72);
    PrintPutBE16(p + at + 4, 72);
    PrintPutBE16(p + at + 6, PrintClamp16(page.top));
    PrintPutBE16(p + at + 8, PrintClamp16(page.left));
    PrintPutBE16(p + at + 10, PrintClamp16(page.bottom));
    PrintPutBE16(p + at + 12, PrintClamp16(page.right));
  }
  PrintPutBE16(p + 16, PrintClamp16(paper.top));
  PrintPutBE16(p + 18, PrintClamp16(paper.left));
  PrintPutBE16(p + 20, PrintClamp16(paper.bottom));
  PrintPutBE16(p + 22, PrintClamp16(paper.right));
  PrintPutBE16(p + 26, PrintClamp16((paper.bottom - paper.top) / 72 * 120));
  PrintPutBE16(p + 28, PrintClamp16((paper.right - paper.left) / 72 * 120));
  p[30] = format->v.orientation == kPMLandscape || format->v.orientation == kPMReverseLandscape;
  const auto page16 = [](uint32_t n) { return n >= 9999 ? 9999 : int32_t(n); };
  PrintPutBE16(p + 62, page16(settings->v.firstPage));
  PrintPutBE16(p + 64, page16(settings->v.lastPage));
  PrintPutBE16(p + 66, page16(settings->v.copies));
  *printRecord = h;
  return noErr;
}

OSStatus PMSessionConvertOldPrintRecord(PMPrintSession session, Handle printRecord, PMPrintSettings* settings,
                                        PMPageFormat* format) {
  if (!session || !printRecord || !*printRecord || !settings || !format) return kPMInvalidParameter;
  if (GetHandleSize(printRecord) < 120) return kPMInvalidParameter;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(*printRecord);
  auto* s = new OpaquePMPrintSettings;
  auto* f = new OpaquePMPageFormat;
  const int16_t vRes = PrintGetBE16(p + 4), hRes = PrintGetBE16(p + 6);
  const double ky = vRes > 0 ? 72.0 / vRes : 1, kx = hRes > 0 ? 72.0 / hRes : 1;
  const double pt = PrintGetBE16(p + 8) * ky, pl = PrintGetBE16(p + 10) * kx, pb = PrintGetBE16(p + 12) * ky,
               pr = PrintGetBE16(p + 14) * kx;
  const double qt = PrintGetBE16(p + 16) * ky, ql = PrintGetBE16(p + 18) * kx, qb = PrintGetBE16(p + 20) * ky,
               qr = PrintGetBE16(p + 22) * kx;
  pmflat::FormatValues& v = f->v;
  v.orientation = p[30] == 1 ? kPMLandscape : kPMPortrait;
  double w = qr - ql, h = qb - qt, l = pl - ql, t = pt - qt, r = qr - pr, b = qb - pb;
  if (w <= 0 || h <= 0 || pb <= pt || pr <= pl || l < 0 || t < 0 || r < 0 || b < 0) {
    v.paperWidth = v.paperHeight = 0;  // no usable page: its rectangles read as zeros
    v.marginLeft = v.marginTop = v.marginRight = v.marginBottom = 0;
  } else {
    if (v.orientation == kPMLandscape) {
      std::swap(w, h);
      const double ol = l, ot = t, orr = r, ob = b;
      t = ol, r = ot, b = orr, l = ob;
    }
    v.paperWidth = w, v.paperHeight = h, v.marginLeft = l, v.marginTop = t, v.marginRight = r, v.marginBottom = b;
  }
  const int16_t first = PrintGetBE16(p + 62), last = PrintGetBE16(p + 64), copies = PrintGetBE16(p + 66);
  s->v.firstPage = first > 0 ? uint32_t(first) : 1;
  s->v.lastPage = last >= 9999 || last <= 0 ? kPMPrintAllPages : uint32_t(last);
  s->v.copies = copies > 0 ? uint32_t(copies) : 1;
  *settings = s;
  *format = f;
  return noErr;
}

OSStatus PMSessionSetCurrentPrinter(PMPrintSession session, CFStringRef printerID) {
  if (!session || !printerID) return kPMInvalidParameter;
  return PrintCFToUtf8(printerID) == "PDF" ? noErr : kPMInvalidPrinter;
}

OSStatus PMSessionGetCurrentPrinter(PMPrintSession session, PMPrinter* printer) {
  if (!session || !printer) return kPMInvalidParameter;
  *printer = session->printer;
  return noErr;
}

CFStringRef PMPrinterGetID(PMPrinter printer) { return printer ? printer->id : nullptr; }
CFStringRef PMPrinterGetName(PMPrinter printer) { return printer ? printer->name : nullptr; }

OSStatus PMPrinterGetPrinterResolution(PMPrinter printer, PMTag tag, PMResolution* resolution) {
  if (!printer || !resolution || tag != kPMCurrentValue) return kPMInvalidParameter;
  *resolution = {printer->resolution, printer->resolution};
  return noErr;
}

OSStatus PMServerCreatePrinterList(PMServer server, CFArrayRef* printerIDs, CFArrayRef* names) {
  if (server != kPMServerLocal || !printerIDs) return kPMInvalidParameter;
  PMPrinter printer = PrintMakePdfPrinter();
  CFMutableArrayRef ids = CFArrayCreateMutable(kCFAllocatorDefault, 1, nullptr);
  CFArrayAppendValue(ids, PMPrinterGetID(printer));
  *printerIDs = ids;
  if (names) {
    CFMutableArrayRef n = CFArrayCreateMutable(kCFAllocatorDefault, 1, nullptr);
    CFArrayAppendValue(n, PMPrinterGetName(printer));
    *names = n;
  }
  PMRelease(printer);
  return noErr;
}

OSStatus PMCreatePrintSettings(PMPrintSettings* settings) {
  if (!settings) return kPMInvalidParameter;
  *settings = new OpaquePMPrintSettings;
  return noErr;
}

OSStatus PMCopyPrintSettings(PMPrintSettings source, PMPrintSettings destination) {
  if (!source || !destination) return kPMInvalidParameter;
  destination->v = source->v;
  destination->destination = source->destination;
  destination->destinationFormat = source->destinationFormat;
  destination->destinationLocation = source->destinationLocation;
  return noErr;
}

#define PM_GET(settings, out, expr)            \
  if (!(settings) || !(out)) return kPMInvalidParameter; \
  *(out) = (expr);                             \
  return noErr

OSStatus PMGetCopies(PMPrintSettings s, uint32_t* copies) { PM_GET(s, copies, s->v.copies); }
OSStatus PMGetFirstPage(PMPrintSettings s, uint32_t* first) { PM_GET(s, first, s->v.firstPage); }
OSStatus PMGetLastPage(PMPrintSettings s, uint32_t* last) { PM_GET(s, last, s->v.lastPage); }
OSStatus PMGetColorMode(PMPrintSettings s, PMColorMode* mode) { PM_GET(s, mode, s->v.colorMode); }
OSStatus PMGetOrientation(PMPageFormat f, PMOrientation* o) { PM_GET(f, o, f->v.orientation); }
OSStatus PMGetScale(PMPageFormat f, double* scale) { PM_GET(f, scale, f->v.scale); }
OSStatus PMGetJobNameUTF8(PMPrintSettings s, std::string* name) { PM_GET(s, name, s->v.jobName); }
OSStatus PMGetResolution(PMPageFormat f, PMResolution* r) { PM_GET(f, r, (PMResolution{f->v.hRes, f->v.vRes})); }

OSStatus PMSetCopies(PMPrintSettings s, uint32_t copies, Boolean) {
  if (!s || copies == 0) return kPMInvalidParameter;
  s->v.copies = copies;
  return noErr;
}
OSStatus PMSetFirstPage(PMPrintSettings s, uint32_t first, Boolean) {
  if (!s || first == 0) return kPMInvalidParameter;
  s->v.firstPage = first;
  return noErr;
}
OSStatus PMSetLastPage(PMPrintSettings s, uint32_t last, Boolean) {
  if (!s || last == 0) return kPMInvalidParameter;
  s->v.lastPage = last;
  return noErr;
}
OSStatus PMSetPageRange(PMPrintSettings s, uint32_t minPage, uint32_t maxPage) {
  if (!s || minPage == 0 || maxPage < minPage) return kPMInvalidParameter;
  s->v.minPage = minPage, s->v.maxPage = maxPage;
  return noErr;
}
OSStatus PMSetColorMode(PMPrintSettings s, PMColorMode mode) {
  if (!s || mode < kPMBlackAndWhite || mode > kPMSpecialColor) return kPMInvalidParameter;
  s->v.colorMode = mode;
  return noErr;
}
OSStatus PMSetJobNameUTF8(PMPrintSettings s, const std::string& name) {
  if (!s) return kPMInvalidParameter;
  s->v.jobName = name.substr(0, pmflat::kMaxJobName);
  return noErr;
}

namespace {
OSStatus PrintFlatToHandle(const std::string& text, Handle* flat) {
  if (!flat) return kPMInvalidParameter;
  Handle h = NewHandle(static_cast<Size>(text.size()));
  if (!h) return memFullErr;
  std::memcpy(*h, text.data(), text.size());
  *flat = h;
  return noErr;
}
}  // namespace

OSStatus PMFlattenPrintSettings(PMPrintSettings s, Handle* flat) {
  if (!s) return kPMInvalidParameter;
  return PrintFlatToHandle(pmflat::Write(s->v), flat);
}

OSStatus PMUnflattenPrintSettings(Handle flat, PMPrintSettings* settings) {
  if (!flat || !*flat || !settings) return kPMInvalidParameter;
  pmflat::SettingsValues v;
  if (!pmflat::Read(reinterpret_cast<const char*>(*flat), GetHandleSize(flat), &v)) return kPMInvalidPrintSettings;
  auto* s = new OpaquePMPrintSettings;
  s->v = v;
  *settings = s;
  return noErr;
}

OSStatus PMCreatePageFormat(PMPageFormat* format) {
  if (!format) return kPMInvalidParameter;
  auto* f = new OpaquePMPageFormat;
  f->v = PrintDefaultFormat();
  *format = f;
  return noErr;
}

OSStatus PMCopyPageFormat(PMPageFormat source, PMPageFormat destination) {
  if (!source || !destination) return kPMInvalidParameter;
  destination->v = source->v;
  return noErr;
}

OSStatus PMSetOrientation(PMPageFormat f, PMOrientation orientation, Boolean) {
  if (!f || orientation < kPMPortrait || orientation > kPMReverseLandscape) return kPMInvalidParameter;
  f->v.orientation = orientation;
  return noErr;
}

OSStatus PMSetScale(PMPageFormat f, double scale) {
  if (!f || !(scale > 0) || scale > pmflat::kMaxScale) return kPMInvalidParameter;
  f->v.scale = scale;
  return noErr;
}

OSStatus PMSetPhysicalPaperSize(PMPageFormat f, const PMRect* paper) {
  if (!f || !paper) return kPMInvalidParameter;
  const double w = paper->right - paper->left, h = paper->bottom - paper->top;
  if (!(w > 0 && h > 0 && w <= pmflat::kMaxPaper && h <= pmflat::kMaxPaper)) return kPMInvalidParameter;
  f->v.paperWidth = w, f->v.paperHeight = h;
  return noErr;
}

OSStatus PMStandInSetPaperMargins(PMPageFormat f, double left, double top, double right, double bottom) {
  if (!f || !(left >= 0 && top >= 0 && right >= 0 && bottom >= 0)) return kPMInvalidParameter;
  f->v.marginLeft = left, f->v.marginTop = top, f->v.marginRight = right, f->v.marginBottom = bottom;
  return noErr;
}

OSStatus PMGetAdjustedPageRect(PMPageFormat f, PMRect* rect) {
  if (!f || !rect) return kPMInvalidParameter;
  PrintLogical(f->v, nullptr, rect);
  return noErr;
}

OSStatus PMGetAdjustedPaperRect(PMPageFormat f, PMRect* rect) {
  if (!f || !rect) return kPMInvalidParameter;
  PrintLogical(f->v, rect, nullptr);
  return noErr;
}

OSStatus PMGetUnadjustedPaperRect(PMPageFormat f, PMRect* rect) {
  if (!f || !rect) return kPMInvalidParameter;
  const bool across = f->v.orientation == kPMLandscape || f->v.orientation == kPMReverseLandscape;
  *rect = {0, 0, across ? f->v.paperWidth : f->v.paperHeight, across ? f->v.paperHeight : f->v.paperWidth};
  return noErr;
}

OSStatus PMFlattenPageFormat(PMPageFormat f, Handle* flat) {
  if (!f) return kPMInvalidParameter;
  return PrintFlatToHandle(pmflat::Write(f->v), flat);
}

OSStatus PMUnflattenPageFormat(Handle flat, PMPageFormat* format) {
  if (!flat || !*flat || !format) return kPMInvalidParameter;
  pmflat::FormatValues v;
  if (!pmflat::Read(reinterpret_cast<const char*>(*flat), GetHandleSize(flat), &v)) return kPMInvalidPageFormat;
  auto* f = new OpaquePMPageFormat;
  f->v = v;
  *format = f;
  return noErr;
}

OSStatus PMSessionSetDestination(PMPrintSession session, PMPrintSettings settings, PMDestinationType type,
                                 CFStringRef format, CFStringRef location) {
  if (!session || !settings || type < kPMDestinationPrinter || type > kPMDestinationPreview)
    return kPMInvalidParameter;
  settings->destination = type;
  settings->destinationFormat = PrintCFToUtf8(format);
  settings->destinationLocation = PrintCFToUtf8(location);
  return noErr;
}

OSStatus PMSessionGetDestinationType(PMPrintSession session, PMPrintSettings settings, PMDestinationType* type) {
  if (!session || !settings || !type) return kPMInvalidParameter;
  *type = settings->destination;
  return noErr;
}

OSStatus PMSessionCopyDestinationFormat(PMPrintSession session, PMPrintSettings settings, CFStringRef* format) {
  if (!session || !settings || !format) return kPMInvalidParameter;
  *format = settings->destinationFormat.empty() ? nullptr : PrintUtf8ToCF(settings->destinationFormat);
  return noErr;
}

OSStatus PMSessionCopyDestinationLocation(PMPrintSession session, PMPrintSettings settings, CFStringRef* location) {
  if (!session || !settings || !location) return kPMInvalidParameter;
  *location = settings->destinationLocation.empty() ? nullptr : PrintUtf8ToCF(settings->destinationLocation);
  return noErr;
}

OSStatus PMSessionGetDocumentFormatGeneration(PMPrintSession session, CFArrayRef* formats) {
  if (!session || !formats) return kPMInvalidParameter;
  CFMutableArrayRef a = CFArrayCreateMutable(kCFAllocatorDefault, 1, nullptr);
  CFStringRef f = PrintUtf8ToCF(kPMDocumentFormatDefault);
  CFArrayAppendValue(a, f);
  CFRelease(f);
  *formats = a;
  return noErr;
}

OSStatus PMSessionSetDocumentFormatGeneration(PMPrintSession session, CFStringRef format, CFArrayRef contexts) {
  if (!session || !format) return kPMInvalidParameter;
  (void)contexts;  // every page is a QuickDraw port
  return PrintCFToUtf8(format) == kPMDocumentFormatDefault ? noErr : kPMInvalidParameter;
}

OSStatus PMSessionUseSheets(PMPrintSession session, WindowRef window, PMSheetDoneProcPtr done) {
  if (!session) return kPMInvalidParameter;
  session->sheetWindow = window;
  session->sheetDone = window ? done : nullptr;
  return noErr;
}

namespace {
bool PrintNextAnswer(PMDialogAnswer* answer) {
  std::lock_guard<std::mutex> lock(gPrintSettingsLock);
  if (gPrintAnswers.empty()) return false;
  *answer = gPrintAnswers.front();
  gPrintAnswers.pop_front();
  return answer->accepted;
}

void PrintApplyFormatAnswer(PMPageFormat format, const PMDialogAnswer& a) {
  if (!format) return;
  if (a.orientation) PMSetOrientation(format, a.orientation, false);
  if (a.scale > 0) PMSetScale(format, a.scale);
}

void PrintEndSheet(PMPrintSession session, bool accepted) {
  if (session->sheetWindow && session->sheetDone) session->sheetDone(session, session->sheetWindow, accepted);
}
}  // namespace

OSStatus PMSessionPrintDialog(PMPrintSession session, PMPrintSettings settings, PMPageFormat format,
                              Boolean* accepted) {
  if (!session || !settings || !accepted) return kPMInvalidParameter;
  PMDialogAnswer a;
  *accepted = PrintNextAnswer(&a);
  if (*accepted) {
    settings->destination = a.destination;
    settings->destinationFormat = a.format;
    settings->destinationLocation = a.location;
    if (a.copies) settings->v.copies = a.copies;
    if (a.firstPage) settings->v.firstPage = a.firstPage;
    if (a.lastPage) settings->v.lastPage = a.lastPage;
    PrintApplyFormatAnswer(format, a);
  }
  PrintEndSheet(session, *accepted);
  return noErr;
}

OSStatus PMSessionPageSetupDialog(PMPrintSession session, PMPageFormat format, Boolean* accepted) {
  if (!session || !format || !accepted) return kPMInvalidParameter;
  PMDialogAnswer a;
  *accepted = PrintNextAnswer(&a);
  if (*accepted) PrintApplyFormatAnswer(format, a);
  PrintEndSheet(session, *accepted);
  return noErr;
}

OSStatus PMSessionSetIdleProc(PMPrintSession session, PMIdleProcPtr idle) {
  if (!session) return kPMInvalidParameter;
  session->idle = idle;
  return noErr;
}

PMIdleProcPtr PMStandInGetIdleProc(PMPrintSession session) { return session ? session->idle : nullptr; }

OSStatus PMSessionBeginDocument(PMPrintSession session, PMPrintSettings settings, PMPageFormat format) {
  if (!session || !settings || !format) return kPMInvalidParameter;
  if (session->document) return kPMGeneralError;
  PrintDisposeRetiredPorts(session);
  auto doc = std::make_unique<PrintPMDocument>();
  doc->format = format->v;
  const int32_t job = ++gPrintJobNumber;
  const std::string name = PrintSafeFileName(settings->v.jobName.empty() ? "Print job" : settings->v.jobName);
  switch (settings->destination) {
    case kPMDestinationPrinter:
    case kPMDestinationPreview: {
      const std::string folder = settings->destination == kPMDestinationPrinter ? PMStandInGetSpoolFolder()
                                                                                : PMStandInGetCacheFolder();
      if (!PrintMakeFolder(folder)) return session->error = kPMOutputFailed;
      doc->path = folder + "/" + name + " " + std::to_string(job) + ".pdf";
      break;
    }
    case kPMDestinationFile:
      if (settings->destinationFormat == "application/postscript")
        doc->postScript = true;
      else if (!settings->destinationFormat.empty() && settings->destinationFormat != "application/pdf")
        return session->error = kPMDestinationNotSupported;
      if (settings->destinationLocation.empty()) return session->error = kPMInvalidParameter;
      doc->path = settings->destinationLocation;
      break;
    default:
      return session->error = kPMDestinationNotSupported;
  }
  PMRect paper;
  PrintLogical(format->v, &paper, nullptr);
  const double w = std::max(1.0, paper.right - paper.left), h = std::max(1.0, paper.bottom - paper.top);
  doc->surface = doc->postScript ? cairo_ps_surface_create(doc->path.c_str(), w, h)
                                 : cairo_pdf_surface_create(doc->path.c_str(), w, h);
  if (cairo_surface_status(doc->surface) != CAIRO_STATUS_SUCCESS) return session->error = kPMOutputFailed;
  doc->cr = cairo_create(doc->surface);
  session->document = std::move(doc);
  return noErr;
}

OSStatus PMSessionEndDocument(PMPrintSession session) {
  if (!session) return kPMInvalidParameter;
  if (!session->document) return kPMGeneralError;
  PrintFinishPage(session);
  std::unique_ptr<PrintPMDocument> doc = std::move(session->document);
  cairo_surface_finish(doc->surface);
  const bool ok = cairo_surface_status(doc->surface) == CAIRO_STATUS_SUCCESS;
  const std::string path = doc->path;
  doc.reset();
  if (session->error == kPMCancel || !ok) {
    std::error_code ec;
    std::filesystem::remove(path, ec);  // a cancelled job leaves no file
    session->lastOutput.clear();
    return ok ? noErr : session->error = kPMOutputFailed;
  }
  session->lastOutput = path;
  return noErr;
}

OSStatus PMSessionBeginPage(PMPrintSession session, PMPageFormat format, const PMRect* pageFrame) {
  if (!session) return kPMInvalidParameter;
  PrintPMDocument* doc = session->document.get();
  if (!doc) return kPMGeneralError;
  PrintFinishPage(session);
  const pmflat::FormatValues& v = format ? format->v : doc->format;
  PMRect paper, page;
  PrintLogical(v, &paper, &page);
  if (pageFrame) page = *pageFrame;
  const double f = pmflat::EffectiveScale(v.scale) / 100.0;
  const int32_t w = std::clamp(int32_t(std::ceil(paper.right - paper.left)), 1, 32767);
  const int32_t h = std::clamp(int32_t(std::ceil(paper.bottom - paper.top)), 1, 32767);
  std::unique_ptr<gfx::Canvas> canvas = gfx::Canvas::create(w, h);
  if (!canvas) return session->error = memFullErr;
  canvas->setOrigin(int32_t(std::floor(paper.left)), int32_t(std::floor(paper.top)));
  OpaquePMPrintSession* s = session;
  canvas->textHook = [s](const gfx::Canvas& c, std::u16string_view text) {
    s->runs.push_back({c.pen.x, c.pen.y, c.font(), std::u16string(text), c.fore,
                       c.drawable().offset(-c.originX(), -c.originY())});
    return true;
  };
  session->pagePort = NewPortWithCanvas(std::move(canvas));
  if (!session->pagePort) return session->error = memFullErr;
  session->pageWidth = (paper.right - paper.left) * f;
  session->pageHeight = (paper.bottom - paper.top) * f;
  session->pageScale = f;
  return noErr;
}

OSStatus PMSessionEndPage(PMPrintSession session) {
  if (!session) return kPMInvalidParameter;
  if (!session->pagePort) return kPMGeneralError;
  PrintFinishPage(session);
  if (session->idle) session->idle();
  return noErr;
}

OSStatus PMSessionGetGraphicsContext(PMPrintSession session, CFStringRef kind, void** context) {
  if (!session || !context) return kPMInvalidParameter;
  (void)kind;
  *context = session->pagePort;
  return session->pagePort ? noErr : kPMGeneralError;
}

std::string PMStandInLastOutputPath(PMPrintSession session) { return session ? session->lastOutput : std::string(); }

void PMStandInSetDefaultPaper(const PMStandInPaper& paper) {
  std::lock_guard<std::mutex> lock(gPrintSettingsLock);
  gPrintPaper = paper;
}
PMStandInPaper PMStandInGetDefaultPaper() {
  std::lock_guard<std::mutex> lock(gPrintSettingsLock);
  return gPrintPaper;
}
void PMStandInSetSpoolFolder(const std::string& posixPath) {
  std::lock_guard<std::mutex> lock(gPrintSettingsLock);
  gSpoolFolder = posixPath;
}
void PMStandInSetCacheFolder(const std::string& posixPath) {
  std::lock_guard<std::mutex> lock(gPrintSettingsLock);
  gCacheFolder = posixPath;
}
namespace {
// A folder of this process only (mode 0700, a name nobody can guess) when none was set.
std::string PrintFolderOrPrivate(std::string& folder, const char* pattern) {
  std::lock_guard<std::mutex> lock(gPrintSettingsLock);
  if (folder.empty()) {
    std::error_code ec;
    std::string templ = (std::filesystem::temp_directory_path(ec) / pattern).string();
    if (ec) templ = std::string("/tmp/") + pattern;
    std::vector<char> buffer(templ.begin(), templ.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data())) folder = buffer.data();
  }
  return folder;
}
}  // namespace

std::string PMStandInGetSpoolFolder() { return PrintFolderOrPrivate(gSpoolFolder, "zk-print-spool-XXXXXX"); }
std::string PMStandInGetCacheFolder() { return PrintFolderOrPrivate(gCacheFolder, "zk-print-preview-XXXXXX"); }
void PMStandInPushDialogAnswer(const PMDialogAnswer& answer) {
  std::lock_guard<std::mutex> lock(gPrintSettingsLock);
  gPrintAnswers.push_back(answer);
}
void PMStandInClearDialogAnswers() {
  std::lock_guard<std::mutex> lock(gPrintSettingsLock);
  gPrintAnswers.clear();
}
