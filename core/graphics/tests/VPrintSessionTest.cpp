// The class library's print sessions: the paper table, margins and scale, the 'XPRI' stream form
// in both byte orders and with outside lengths, and a two-page job read back from its PDF.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "core/base/streams/VHandleStream.h"
#include "core/base/streams/VPtrStream.h"
#include "core/base/strings/VUniString.h"
#include "core/base/values/EngineHostLink.h"
#include "core/graphics/VPainterVariants.h"
#include "core/graphics/VPrintSession.h"
#include "core/graphics/tests/PrintTestSupport.h"
#include "platform/mac/memory/MacMemory.h"

namespace oldmosa {
namespace {

using print_test::ScratchFolder;

class VPrintSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetHostEntries(nullptr, nullptr);
    PMStandInSetDefaultPaper(PMStandInPaper{});
    PMStandInClearDialogAnswers();
  }
  void TearDown() override { PMStandInSetDefaultPaper(PMStandInPaper{}); }

  // Bytes in the host's order: 32-bit and 16-bit values, tags and raw bytes.
  struct Bytes {
    std::vector<uint8_t> b;
    Bytes& L(uint32_t v, bool swap = false) {
      if (swap) v = (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
      b.insert(b.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 4);
      return *this;
    }
    Bytes& W(uint16_t v) {
      b.insert(b.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 2);
      return *this;
    }
    Bytes& S(const std::string& s) {
      b.insert(b.end(), s.begin(), s.end());
      return *this;
    }
  };

  static int32_t Read(VPrintSession& s, const std::vector<uint8_t>& bytes) {
    VPtrStream stream(bytes.data(), int32_t(bytes.size()));
    stream.OpenReading();
    const int32_t answer = s.ReadSetup(&stream, 0);
    stream.CloseReading();
    return answer;
  }
};

TEST_F(VPrintSessionTest, PaperCodesExactNearestAndFirstOnTies) {
  struct Case {
    int32_t width, height;
    int16_t code;
  };
  const Case cases[] = {{21000, 29700, 9}, {21004, 29709, 9}, {18415, 26670, 7}, {20000, 28000, 65},
                        {21590, 27940, 1}, {16000, 22900, 28}, {21590, 99999, 1}, {0, 0, 43}};
  for (const Case& c : cases) EXPECT_EQ(PaperCodeForSize(c.width, c.height), c.code) << c.width << "x" << c.height;
}

TEST_F(VPrintSessionTest, ResetPutsUserMarginsOnTheNextFiveMillimetres) {
  // Paper margins of 635 (18 points), 500 and 0 hundredths of a millimetre.
  PMStandInPaper paper;
  paper.left = 18, paper.top = 14.1733, paper.right = 0, paper.bottom = 0;
  PMStandInSetDefaultPaper(paper);
  VPrintSession s(false);
  int32_t pl, pt, pr, pb, ul, ut, ur, ub;
  s.GetPaperMargins(&pl, &pt, &pr, &pb);
  EXPECT_EQ(pl, 635);
  EXPECT_EQ(pt, 500);
  EXPECT_EQ(pr, 0);
  s.GetUserMargins(&ul, &ut, &ur, &ub);
  EXPECT_EQ(ul, 1000);
  EXPECT_EQ(ut, 1000);
  EXPECT_EQ(ur, 500);
  EXPECT_EQ(ub, 500);
  EXPECT_EQ(s.GetPaperCode(), 1);  // US Letter
  EXPECT_EQ(s.GetSessionCount(), 0);
}

TEST_F(VPrintSessionTest, HalfScaleDoublesLengthsAndPhysicalValuesStay) {
  VPrintSession s(false);
  int32_t w, h, ml, mt, mr, mb, ul, ut, ur, ub;
  s.GetPaperSize(&w, &h);
  s.GetPaperMargins(&ml, &mt, &mr, &mb);
  s.GetUserMargins(&ul, &ut, &ur, &ub);
  s.SetScale(50);
  EXPECT_EQ(s.GetScale(), 50);
  int32_t w2, h2, ml2, mt2, mr2, mb2, ul2, ut2, ur2, ub2;
  s.GetPaperSize(&w2, &h2);
  s.GetPaperMargins(&ml2, &mt2, &mr2, &mb2);
  s.GetUserMargins(&ul2, &ut2, &ur2, &ub2);
  EXPECT_EQ(w2, 2 * w);
  EXPECT_EQ(h2, 2 * h);
  EXPECT_EQ(ml2, 2 * ml);
  EXPECT_EQ(mb2, 2 * mb);
  EXPECT_EQ(ul2, 2 * ul);
  EXPECT_EQ(ub2, 2 * ub);
  int32_t pw, ph;
  s.GetPaperSizePhysical(&pw, &ph);
  EXPECT_EQ(pw, w);
  s.SetScale(0);  // refused
  EXPECT_EQ(s.GetScale(), 50);
  s.Validate();  // the page format holds 50 too
  s.GetPaperSize(&w2, &h2);
  EXPECT_EQ(w2, 2 * w);
}

TEST_F(VPrintSessionTest, SetupRoundTripsInBothByteOrders) {
  VPrintSession source(false);
  source.SetLandscape(true);
  source.SetUserMargins(2000, 1500, 1200, 1100);
  for (int order : {2, 1}) {
    Handle h = nullptr;
    {
      VHandleStream out(&h);
      out.OpenWriting();
      out.SetByteOrders(order, 2);
      EXPECT_EQ(source.WriteSetup(&out), 0);
      out.CloseWriting(true);
    }
    std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + GetHandleSize(h));
    DisposeHandle(h);
    VPrintSession s(false);
    EXPECT_EQ(Read(s, bytes), 0) << order;
    EXPECT_TRUE(s.IsLandscape()) << order;
    int32_t l, t, r, b;
    s.GetUserMargins(&l, &t, &r, &b);
    EXPECT_EQ(l, 2000) << order;
    EXPECT_EQ(b, 1100) << order;
    int32_t w, ht;
    s.GetPaperSize(&w, &ht);
    EXPECT_GT(w, ht) << order;
  }
}

TEST_F(VPrintSessionTest, SwappedCarbonLengthIsReadBack) {
  const std::string settings = "<pmsettings   />";  // 16 bytes
  ASSERT_EQ(settings.size(), 16u);
  const std::string format = "<pmformat orientation=\"2\"/>";
  Bytes b;
  b.L('XPRI').L(3).L('CPRI').L(uint32_t(settings.size() + format.size() + 8));
  b.L(16, true).S(settings).L(uint32_t(format.size()), true).S(format);
  VPrintSession s(false);
  EXPECT_EQ(Read(s, b.b), 0);
  EXPECT_TRUE(s.IsLandscape());
}

TEST_F(VPrintSessionTest, OutsideStreamsAreBoundedAndFallBackToDefaults) {
  struct Case {
    const char* what;
    Bytes bytes;
    int32_t answer;
  };
  std::vector<Case> cases;
  cases.push_back({"no header", Bytes().L('ABCD').L(3), kPrintSetupNoHeader});
  cases.push_back({"empty", Bytes(), kPrintSetupNoHeader});
  cases.push_back({"header only", Bytes().L('XPRI').L(3), kPrintSetupNothingValid});
  cases.push_back({"raw length past the end", Bytes().L('XPRI').L(3).L('WPRI').L(0x7FFFFFFF).S("abc"),
                   kPrintSetupNothingValid});
  cases.push_back({"negative raw length", Bytes().L('XPRI').L(3).L('MPRI').L(0xFFFFFFF0), kPrintSetupNothingValid});
  cases.push_back({"carbon lengths past the end",
                   Bytes().L('XPRI').L(3).L('CPRI').L(0x7FFFFFFF).L(900000).S("<pmsettings/>").L(0x7FFFFFFF),
                   kPrintSetupNothingValid});
  cases.push_back({"foreign tag", Bytes().L('XPRI').L(3).L('ZZZZ').L(1), kPrintSetupNothingValid});
  for (Case& c : cases) {
    VPrintSession s(false);
    s.SetLandscape(true);
    EXPECT_EQ(Read(s, c.bytes.b), c.answer) << c.what;
    EXPECT_FALSE(s.IsLandscape()) << c.what;  // reset to the printer's defaults
  }
  // Stored scale 0 counts as 100 when lengths are scaled.
  VPrintSession s(false);
  Bytes b;
  b.L('XPRI').L(3).L('UPRI').W(1).W(0).L(21590).L(27940).L(500).L(500).L(500).L(500).W(0).W(72).W(72);
  EXPECT_EQ(Read(s, b.b), kPrintSetupNothingValid);
  s.SetUserMarginsPhysical(1000, 1000, 1000, 1000);
  int32_t l;
  s.GetUserMargins(&l, nullptr, nullptr, nullptr);
  EXPECT_EQ(l, 1000);
}

TEST_F(VPrintSessionTest, TheRootReadsTagsButReachesNoPrinter) {
  VPrintSession_Root root;
  Bytes b;
  b.L('XPRI').L(3).L('UPRI').W(9).W(0).L(21000).L(29700).L(1000).L(1000).L(1000).L(1000).W(100).W(300).W(300);
  b.L('WPRI').L(4).S("wxyz");
  VPtrStream stream(b.b.data(), int32_t(b.b.size()));
  stream.OpenReading();
  EXPECT_EQ(root.ReadSetup(&stream, 0), kPrintSetupNothingValid);  // nothing reached the printer
  stream.CloseReading();
}

TEST_F(VPrintSessionTest, TwoPagesDrawnThroughThePrinterPainterReadBack) {
  ScratchFolder scratch("session");
  const std::string path = scratch.file("two pages.pdf");
  VPrintSession s(false);
  s.SetOutput(3, path);
  std::string kept;
  int32_t kind = 0;
  s.GetOutput(&kind, &kept);
  EXPECT_EQ(kept, path);
  s.SetFirstPage(1);
  s.SetLastPage(2);
  VPrinterPainter* painter = s.BeginDocument("Two pages");
  ASSERT_NE(painter, nullptr);
  EXPECT_TRUE(painter->IsPrinting());
  painter->DrawText(VStr<31>("First sheet"), 72, 72);
  ASSERT_TRUE(s.NextPage());
  EXPECT_EQ(s.GetCurrentPage(), 2);
  painter->DrawText(VStr<31>("Second sheet"), 72, 72);
  EXPECT_FALSE(s.NextPage());
  s.EndDocument();
  EXPECT_FALSE(s.IsDocumentOpen());

  const print_test::PdfFacts facts = print_test::ReadPdfFacts(path);
  EXPECT_EQ(facts.pages, 2);
  ASSERT_EQ(facts.mediaBoxes.size(), 2u);
  EXPECT_EQ(facts.mediaBoxes[1], "0 0 612 792");
  if (!print_test::HaveProgram("pdftotext")) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  const std::string text = print_test::RunProgram({"pdftotext", "-layout", path, "-"});
  EXPECT_NE(text.find("First sheet"), std::string::npos) << text;
  EXPECT_NE(text.find("Second sheet"), std::string::npos) << text;
  EXPECT_LT(text.find("First sheet"), text.find("Second sheet"));
  EXPECT_NE(text.find('\f'), text.rfind('\f'));  // two page breaks
  const std::string info = print_test::RunProgram({"pdfinfo", path});
  EXPECT_TRUE(std::regex_search(info, std::regex(R"(Pages:\s+2\n)"))) << info;
  EXPECT_NE(info.find("612 x 792 pts"), std::string::npos) << info;
}

TEST_F(VPrintSessionTest, CancelledJobEndsItsDocumentAndLeavesNoFile) {
  ScratchFolder scratch("cancel");
  const std::string path = scratch.file("cancelled.pdf");
  VPrintSession s(true);
  ASSERT_EQ(s.GetSessionCount(), 1);
  s.SetOutput(3, path);
  PMSessionSetError(s.GetSession(), kPMCancel);
  EXPECT_EQ(s.BeginDocument("Cancelled"), nullptr);
  EXPECT_FALSE(s.IsDocumentOpen());
  EXPECT_EQ(s.GetSessionCount(), 1);  // the document's acquisition was released
  EXPECT_FALSE(std::filesystem::exists(path));

  // Cancelled between pages: NextPage answers false and the document still ends.
  PMSessionSetError(s.GetSession(), 0);
  s.SetLastPage(3);
  ASSERT_NE(s.BeginDocument("Cancelled later"), nullptr);
  PMSessionSetError(s.GetSession(), kPMCancel);
  EXPECT_FALSE(s.NextPage());
  s.EndDocument();
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(VPrintSessionTest, DialogsTakeScriptedAnswersAndCancelWhenNoneIsLeft) {
  VPrintSession s(false);
  PMDialogAnswer setup;
  setup.orientation = kPMLandscape;
  PMStandInPushDialogAnswer(setup);
  EXPECT_TRUE(s.PageSetupDialog());
  EXPECT_TRUE(s.IsLandscape());
  EXPECT_TRUE(s.IsInSync());
  s.SetOutput(3, "/tmp/x.pdf");
  PMDialogAnswer print;
  print.copies = 4;
  PMStandInPushDialogAnswer(print);
  EXPECT_TRUE(s.PrintDialog());
  EXPECT_EQ(s.GetCopies(), 4);
  int32_t kind = -1;
  s.GetOutput(&kind, nullptr);
  EXPECT_EQ(kind, 0);
  EXPECT_FALSE(s.PrintDialog());  // script exhausted: cancelled
  EXPECT_EQ(s.GetSessionCount(), 0);
  s.SetColorMode(2);
  EXPECT_EQ(s.GetColorMode(), 5);  // the two mappings are not inverse
}

TEST_F(VPrintSessionTest, SettingsBlockRoundTrips) {
  VPrintSession s(false);
  uint8_t block[kPrintSettingsBlockSize];
  s.GetSettingsBlock(block);
  int16_t code;
  std::memcpy(&code, block, 2);
  EXPECT_EQ(code, 1);
  int32_t width;
  std::memcpy(&width, block + 4, 4);
  EXPECT_EQ(width, 21590);
  VPrintSession other(false);
  other.SetSettingsBlock(block);
  EXPECT_EQ(other.GetPaperCode(), 1);
  int32_t l;
  other.GetUserMargins(&l, nullptr, nullptr, nullptr);
  int32_t pl;
  other.GetPaperMargins(&pl, nullptr, nullptr, nullptr);
  EXPECT_GE(l, pl);
}

}  // namespace
}  // namespace oldmosa

namespace oldmosa {
namespace {

TEST(VPrintSessionObjects, ReadingAndWritingLeaveNoObjectsBehind) {
  SetHostEntries(nullptr, nullptr);
  const int32_t objects = PMStandInLiveObjectCount();
  const CFIndex strings = CFLiveObjectCount();
  const int64_t handles = MacMemoryLiveHandles();
  for (int i = 0; i < 3; ++i) {
    VPrintSession source(false);
    Handle h = nullptr;
    {
      VHandleStream out(&h);
      out.OpenWriting();
      source.WriteSetup(&out);
      out.CloseWriting(true);
    }
    VPrintSession s(false);
    VPtrStream in(*h, GetHandleSize(h));
    in.OpenReading();
    EXPECT_EQ(s.ReadSetup(&in, 0), 0);
    in.CloseReading();
    DisposeHandle(h);
  }
  EXPECT_EQ(PMStandInLiveObjectCount(), objects);
  EXPECT_EQ(CFLiveObjectCount(), strings);
  EXPECT_EQ(MacMemoryLiveHandles(), handles);
}

}  // namespace
}  // namespace oldmosa
