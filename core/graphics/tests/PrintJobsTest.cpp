// Print jobs: destinations, dialogs with scripted answers, brackets and the PDF they write, and
// the preview manager.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/graphics/PrintJobs.h"
#include "core/graphics/VPrintPreviewMgr.h"
#include "core/graphics/tests/PrintTestSupport.h"
#include "platform/gfx/Canvas.h"
#include "platform/mac/files/ColonPath.h"

namespace {

using print_test::ReadPdfFacts;
using print_test::ScratchFolder;

CFStringRef Str(const std::string& s) { return CFStringCreateWithCString(nullptr, s.c_str(), kCFStringEncodingUTF8); }

std::string Utf8(CFStringRef s) {
  char buffer[1024] = {};
  if (s) CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingUTF8);
  return buffer;
}

class PrintJobsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PMStandInSetDefaultPaper(PMStandInPaper{});
    PMStandInClearDialogAnswers();
    PMStandInSetSpoolFolder(scratch.file("spool"));
    PMStandInSetCacheFolder(scratch.file("cache"));
    SetPrintNoDialogMode(false);
    RetainPrintSession();
    record = NewPrintRecord();
    PrintRecordDefault(record);
  }
  void TearDown() override {
    DisposePrintRecord(&record);
    PMStandInClearDialogAnswers();
    PMStandInSetSpoolFolder("");
    PMStandInSetCacheFolder("");
    while (GetPrintSessionRetainCount() > 0) ReleasePrintSession();
  }

  PMDestinationType AppliedType() {
    PMDestinationType type = 0;
    PMSessionGetDestinationType(GetPrintSession(), GetPrintRecordPrintSettings(record), &type);
    return type;
  }

  // One job of `pages` pages, each with a line of text; answers the port's error-free run.
  void PrintPages(int pages) {
    PrintPort* port = BeginPrintDocument(record);
    ASSERT_NE(port, nullptr);
    for (int i = 1; i <= pages; ++i) {
      EXPECT_EQ(GetPrintGraphicsContext(port), nullptr);
      BeginPrintPage(port, nullptr);
      CGrafPtr page = GetPrintGraphicsContext(port);
      ASSERT_NE(page, nullptr);
      gfx::Canvas* canvas = GetPortCanvas(page);
      canvas->moveTo(20, 40);
      canvas->drawText(u"Page " + std::u16string(1, char16_t(u'0' + i)));
      EndPrintPage(port);
      EXPECT_EQ(GetPrintGraphicsContext(port), nullptr);
    }
    EndPrintDocument(port);
    FreePrintPort(&port);
  }

  ScratchFolder scratch{"jobs"};
  PrintRecord record = nullptr;
};

TEST_F(PrintJobsTest, DestinationsApplyOnlyWhenSetSaveThePreview) {
  SetPrintRecordDestination(record, kPrintDestinationPostScript);
  *(*record + kPRDestinationSet) = 0;
  ApplyPrintDestination(record);
  EXPECT_EQ(AppliedType(), kPMDestinationPrinter);
  SetPrintRecordDestination(record, kPrintDestinationPreview);
  *(*record + kPRDestinationSet) = 0;
  ApplyPrintDestination(record);
  EXPECT_EQ(AppliedType(), kPMDestinationPreview);
  EXPECT_EQ(SetPrintRecordDestination(record, 0), 0);
  EXPECT_EQ(PrintRecordByte(record, kPRDestinationSet), 0);
  EXPECT_EQ(SetPrintRecordDestination(record, -1), 0);
  ApplyPrintDestination(record);
  EXPECT_EQ(AppliedType(), kPMDestinationPreview);  // nothing applied
}

TEST_F(PrintJobsTest, PdfAtAnHfsPathAndPostScriptAtAPosixPath) {
  std::string colon;
  ASSERT_EQ(MacPOSIXToColonPath(scratch.file("out.pdf"), false, &colon), noErr);
  CFStringRef path = Str(colon);
  SetPrintRecordDestinationPath(record, path);
  CFRelease(path);
  SetPrintRecordDestination(record, kPrintDestinationPDF);
  PrintPages(2);
  EXPECT_EQ(GetPrintSessionError(), 0);
  const print_test::PdfFacts facts = ReadPdfFacts(scratch.file("out.pdf"));
  EXPECT_TRUE(facts.isPdf);
  EXPECT_EQ(facts.pages, 2);
  ASSERT_FALSE(facts.mediaBoxes.empty());
  EXPECT_EQ(facts.mediaBoxes[0], "0 0 612 792");

  path = Str(scratch.file("out.ps"));
  SetPrintRecordDestinationPath(record, path);
  CFRelease(path);
  SetPrintRecordDestination(record, kPrintDestinationPostScript);
  PrintPages(1);
  const std::string ps = print_test::ReadFileBytes(scratch.file("out.ps"));
  EXPECT_EQ(ps.compare(0, 4, "%!PS"), 0);
  EXPECT_NE(ps.find("%%Pages: 1"), std::string::npos);
}

TEST_F(PrintJobsTest, PageTextIsTextAndKeepsToTheClip) {
  CFStringRef path = Str(scratch.file("clip.pdf"));
  SetPrintRecordDestinationPath(record, path);
  CFRelease(path);
  SetPrintRecordDestination(record, kPrintDestinationPDF);
  PrintPort* port = BeginPrintDocument(record);
  BeginPrintPage(port, nullptr);
  gfx::Canvas* canvas = GetPortCanvas(GetPrintGraphicsContext(port));
  canvas->moveTo(20, 40);
  canvas->drawText(u"Shown");
  canvas->setClip(gfx::Region(gfx::IntRect{0, 100, 400, 130}));
  canvas->moveTo(20, 200);
  canvas->drawText(u"Clipped");
  canvas->moveTo(20, 120);
  canvas->drawText(u"Inside");
  EndPrintPage(port);
  EndPrintDocument(port);
  FreePrintPort(&port);
  if (!print_test::HaveProgram("pdftotext")) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  const std::string text = print_test::RunProgram({"pdftotext", scratch.file("clip.pdf"), "-"});
  EXPECT_NE(text.find("Shown"), std::string::npos) << text;
  EXPECT_NE(text.find("Inside"), std::string::npos) << text;
  EXPECT_EQ(text.find("Clipped"), std::string::npos) << text;
}

TEST_F(PrintJobsTest, PrinterAndPreviewWriteIntoTheirFoldersAndFaxIsRefused) {
  SetPrintRecordDestination(record, kPrintDestinationPrinter);
  PrintPages(1);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.file("spool")), {}), 1);
  SetPrintRecordDestination(record, kPrintDestinationPreview);
  PrintPages(1);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.file("cache")), {}), 1);
  for (int32_t kind : {kPrintDestinationPICT, kPrintDestinationFax}) {
    SetPrintSessionError(0);
    SetPrintRecordDestination(record, kind);
    PrintPort* port = BeginPrintDocument(record);
    EXPECT_EQ(GetPrintSessionError(), kPMDestinationNotSupported) << kind;
    BeginPrintPage(port, nullptr);
    EXPECT_EQ(GetPrintGraphicsContext(port), nullptr);
    EndPrintPage(port);
    EndPrintDocument(port);
    FreePrintPort(&port);
  }
}

TEST_F(PrintJobsTest, AcceptedPrintDialogKeepsTheChosenPdfWithoutApplyingIt) {
  PMDialogAnswer answer;
  answer.destination = kPMDestinationFile;
  answer.format = "application/pdf";
  answer.location = scratch.file("chosen.pdf");
  answer.copies = 2;
  PMStandInPushDialogAnswer(answer);
  EXPECT_TRUE(PrintDialogOnMainProcess(record));
  EXPECT_EQ(GetPrintRecordDestination(record), kPrintDestinationPDF);
  EXPECT_EQ(PrintRecordByte(record, kPRDestinationSet), 0);
  CFStringRef path = CopyPrintRecordDestinationPath(record);
  EXPECT_EQ(Utf8(path), scratch.file("chosen.pdf"));
  if (path) CFRelease(path);
  EXPECT_EQ(PrintRecordByte(record, kPRPrinterChosen), 1);
  EXPECT_EQ(Utf8(GetPrintRecordPrinterIDRef(record)), "PDF");
  EXPECT_EQ(PrintRecordByte(record, kPRClassicStale), 1);

  // An exhausted script cancels, and a sheet ends with it.
  int windowStandIn = 0;
  SetPrintRecordSheetWindow(record, reinterpret_cast<WindowRef>(&windowStandIn));
  EXPECT_FALSE(PrintDialogOnMainProcess(record));
  EXPECT_EQ(GetPrintRecordSheetWindow(record), nullptr);
  EXPECT_EQ(GetPrintRecordDestination(record), kPrintDestinationPDF);  // unchanged

  PMDialogAnswer setup;
  setup.orientation = kPMLandscape;
  PMStandInPushDialogAnswer(setup);
  SetPrintRecordSheetWindow(record, reinterpret_cast<WindowRef>(&windowStandIn));
  EXPECT_TRUE(PageSetupDialogOnMainProcess(record));
  Rect page;
  GetPrintPageRect(record, &page);
  EXPECT_EQ(page.right, 792 - 36);
}

TEST_F(PrintJobsTest, ModesPrinterAndIdleProcedures) {
  SetPictPostScriptMode(2);
  EXPECT_EQ(GetPictPostScriptMode(), 0);
  SetPictPostScriptMode(1);
  EXPECT_EQ(GetPictPostScriptMode(), 1);
  SetPrintDocumentFormat();  // the session offers no PICT with PostScript: the default is set
  SetPictPostScriptMode(0);

  CFStringRef other = Str("Office");
  EXPECT_EQ(SetPrintRecordPrinter(record, other), -50);
  CFRelease(other);
  EXPECT_EQ(PrintRecordByte(record, kPRPrinterChosen), 0);
  EXPECT_EQ(SetPrintRecordPrinter(nullptr, nullptr), -50);
  CFStringRef id = CopyPrintRecordPrinterID(record);
  EXPECT_EQ(Utf8(id), "PDF");
  if (id) CFRelease(id);
  EXPECT_EQ(GetPrintRecordVResolution(record), 300);
  CFArrayRef ids = nullptr, names = nullptr;
  EXPECT_EQ(GetPrinterList(record, &ids, &names), 1);
  ASSERT_NE(ids, nullptr);
  EXPECT_EQ(CFArrayGetCount(ids), 1);
  EXPECT_EQ(Utf8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(names, 0))), "PDF");
  CFRelease(ids);
  CFRelease(names);

  static int calls = 0;
  PMIdleProcPtr first = NewPrintIdleProc([] { ++calls; });
  PMIdleProcPtr second = NewPrintIdleProc([] { calls += 10; });
  SetPrintIdleProc(record, first);
  SetPrintIdleProc(record, second);
  RestorePrintIdleProc();
  EXPECT_EQ(PMStandInGetIdleProc(GetPrintSession()), first);

  BeginPrintDocument(nullptr);
  EXPECT_EQ(GetPrintSessionError(), -50);
  SetPrintSessionError(0);
  EndPrintPage(nullptr);
  EXPECT_EQ(GetPrintSessionError(), -50);
  EXPECT_EQ(GetPrintGraphicsContext(nullptr), nullptr);
}

TEST_F(PrintJobsTest, OwnPortsServeAsThePagesContext) {
  PrintPort* port = nullptr;
  CGrafPtr own = MakePrintPortOwnPort(&port);
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(GetPrintGraphicsContext(port), own);
  DisposePrintPort(&port);
  EXPECT_EQ(port, nullptr);
}

TEST_F(PrintJobsTest, PreviewKeepsTheJobsRectanglesUntilReset) {
  VPrintPreviewMgr* manager = GetPrintPreviewManager();
  ASSERT_EQ(manager, GetPrintPreviewManager());
  ResetPreview(manager);
  PrintRecord saved = GetCurrentPrintRecord();
  SetCurrentPrintRecord(nullptr);
  PrintPort* port = nullptr;
  EXPECT_FALSE(BeginPreview(manager, &port));  // no record to duplicate
  EXPECT_FALSE(manager->previewActive);
  EXPECT_EQ(port, nullptr);

  PrintRecord current = NewPrintRecord();
  PrintRecordDefault(current);
  PMSetOrientation(GetPrintRecordPageFormat(current), kPMLandscape, false);
  SetCurrentPrintRecord(current);
  Rect own = GetPreviewPageRect(manager, record);
  EXPECT_EQ(own.right, 612 - 36);
  ASSERT_TRUE(BeginPreview(manager, &port));
  EXPECT_TRUE(manager->previewActive);
  EXPECT_EQ(GetPreviewPageRect(manager, record).right, 792 - 36);
  EXPECT_EQ(GetPreviewPaperRect(manager, record).left, -18);
  EndPrintDocument(port);
  FreePrintPort(&port);
  ResetPreview(manager);
  EXPECT_EQ(GetPreviewPageRect(manager, record).right, 612 - 36);
  DisposePrintRecord(&current);
  SetCurrentPrintRecord(saved);
}

TEST_F(PrintJobsTest, InitialisationMakesTheCurrentRecord) {
  PrintRecord saved = GetCurrentPrintRecord();
  SetCurrentPrintRecord(nullptr);
  const int32_t retains = GetPrintSessionRetainCount();
  ASSERT_TRUE(InitCurrentPrintRecord());
  EXPECT_EQ(GetPrintSessionRetainCount(), retains);
  PrintRecord current = GetCurrentPrintRecord();
  ASSERT_NE(current, nullptr);
  EXPECT_NE(GetPrintRecordPageFormat(current), nullptr);
  DisposePrintRecord(&current);
  EXPECT_EQ(GetCurrentPrintRecord(), nullptr);
  SetCurrentPrintRecord(saved);
}

}  // namespace
