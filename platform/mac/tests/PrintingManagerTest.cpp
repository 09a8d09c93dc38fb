// The Printing Manager stand-in: flattened objects (outside bytes), classic records, rectangles
// by orientation and scale, and the files a document writes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/printing/PrintFlatten.h"
#include "platform/mac/printing/PrintIds.h"
#include "platform/mac/printing/PrintingManager.h"

namespace {

TEST(PrintFlatten, WrittenValuesReadBackAndDamagedOnesAreRefused) {
  pmflat::SettingsValues s;
  s.copies = 7;
  s.jobName = "Q&A <\"report\">";
  pmflat::SettingsValues back;
  const std::string w = pmflat::Write(s);
  ASSERT_TRUE(pmflat::Read(w.data(), int64_t(w.size()), &back));
  EXPECT_EQ(back.copies, 7u);
  EXPECT_EQ(back.jobName, s.jobName);

  pmflat::FormatValues f;
  f.orientation = 2;
  f.scale = 0;  // counts as 100
  pmflat::FormatValues fb;
  const std::string fw = pmflat::Write(f);
  ASSERT_TRUE(pmflat::Read(fw.data(), int64_t(fw.size()), &fb));
  EXPECT_EQ(fb.orientation, 2);
  EXPECT_EQ(pmflat::EffectiveScale(fb.scale), 100);

  const char* refused[] = {
      "", "<pmsettings", "<pmsettings/", "<pmformat/>", "<pmsettings copies=\"0\"/>",
      "<pmsettings copies=\"-1\"/>", "<pmsettings copies=\"99999999999\"/>", "<pmsettings copies=\"1\" copies=\"2\"/>",
      "<pmsettings job=\"&bogus;\"/>", "<pmsettings job=\"x/>", "<pmsettings/> trailing",
      "<pmsettingscopies=\"1\"/>", "<pmsettings color=\"9\"/>",
  };
  for (const char* text : refused) {
    pmflat::SettingsValues v;
    v.copies = 42;
    EXPECT_FALSE(pmflat::Read(text, int64_t(std::strlen(text)), &v)) << text;
    EXPECT_EQ(v.copies, 42u) << text;
  }
  const char* refusedFormats[] = {
      "<pmformat width=\"nan\"/>", "<pmformat width=\"1e308\"/>", "<pmformat left=\"400\" right=\"400\"/>",
      "<pmformat orientation=\"5\"/>", "<pmformat scale=\"-5\"/>", "<pmformat height=\"0\"/>",
      "<pmsettings/>",
  };
  for (const char* text : refusedFormats) {
    pmflat::FormatValues v;
    EXPECT_FALSE(pmflat::Read(text, int64_t(std::strlen(text)), &v)) << text;
  }
  const std::string huge = "<pmsettings job=\"" + std::string(5000, 'x') + "\"/>";
  EXPECT_FALSE(pmflat::Read(huge.data(), int64_t(huge.size()), &back));
}

TEST(PrintingManager, RectanglesFollowOrientationAndScale) {
  PMStandInSetDefaultPaper(PMStandInPaper{});
  PMPageFormat f = nullptr;
  ASSERT_EQ(PMCreatePageFormat(&f), noErr);
  PMStandInSetPaperMargins(f, 10, 20, 30, 40);
  PMRect page, paper;
  PMGetAdjustedPageRect(f, &page);
  PMGetAdjustedPaperRect(f, &paper);
  EXPECT_EQ(page.right, 612 - 40);
  EXPECT_EQ(page.bottom, 792 - 60);
  EXPECT_EQ(paper.left, -10);
  EXPECT_EQ(paper.top, -20);
  PMSetOrientation(f, kPMLandscape, false);
  PMSetScale(f, 50);
  PMGetAdjustedPageRect(f, &page);
  PMGetAdjustedPaperRect(f, &paper);
  EXPECT_EQ(paper.right - paper.left, 792 * 2);
  EXPECT_EQ(page.right, (792 - 60) * 2);
  PMGetUnadjustedPaperRect(f, &paper);
  EXPECT_EQ(paper.right, 792);
  EXPECT_EQ(PMSetScale(f, 0), kPMInvalidParameter);
  PMRelease(f);
}

TEST(PrintingManager, ClassicRecordsCarryPaperPagesAndCopies) {
  PMPrintSession session = nullptr;
  ASSERT_EQ(PMCreateSession(&session), noErr);
  PMPrintSettings s = nullptr;
  PMPageFormat f = nullptr;
  PMCreatePrintSettings(&s);
  PMCreatePageFormat(&f);
  PMSetCopies(s, 3, false);
  PMSetOrientation(f, kPMLandscape, false);
  Handle classic = nullptr;
  ASSERT_EQ(PMSessionMakeOldPrintRecord(session, s, f, &classic), noErr);
  ASSERT_EQ(GetHandleSize(classic), 120);
  PMPrintSettings s2 = nullptr;
  PMPageFormat f2 = nullptr;
  ASSERT_EQ(PMSessionConvertOldPrintRecord(session, classic, &s2, &f2), noErr);
  uint32_t copies = 0;
  PMGetCopies(s2, &copies);
  EXPECT_EQ(copies, 3u);
  PMRect a, b;
  PMGetAdjustedPaperRect(f, &a);
  PMGetAdjustedPaperRect(f2, &b);
  EXPECT_EQ(a.right, b.right);
  EXPECT_EQ(a.top, b.top);
  PMOrientation o = 0;
  PMGetOrientation(f2, &o);
  EXPECT_EQ(o, kPMLandscape);
  DisposeHandle(classic);
  for (PMObject o2 : {PMObject(s), PMObject(f), PMObject(s2), PMObject(f2), PMObject(session)}) PMRelease(o2);
  EXPECT_EQ(PMStandInLiveObjectCount(), 0);
}

TEST(PrintingManager, DefaultFoldersArePrivate) {
  PMStandInSetSpoolFolder("");
  const std::string folder = PMStandInGetSpoolFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder, PMStandInGetSpoolFolder());
  const auto perms = std::filesystem::status(folder).permissions();
  EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_all);
  std::filesystem::remove_all(folder);
  PMStandInSetSpoolFolder("");
}

TEST(PrintIds, KindsAreCheckedAndForgottenIdsReadAsNull) {
  int a = 0, b = 0;
  const uint32_t ia = PrintIdRegister(&a, PrintIdKind::kHandle);
  const uint32_t ib = PrintIdRegister(&b, PrintIdKind::kString);
  EXPECT_NE(ia, 0u);
  EXPECT_NE(ia, ib);
  EXPECT_EQ(PrintIdRegister(nullptr, PrintIdKind::kHandle), 0u);
  EXPECT_EQ(PrintIdLookup(ia, PrintIdKind::kHandle), &a);
  EXPECT_EQ(PrintIdLookup(ia, PrintIdKind::kString), nullptr);
  PrintIdForget(ia);
  EXPECT_EQ(PrintIdLookup(ia, PrintIdKind::kHandle), nullptr);
  PrintIdForget(ib);
  EXPECT_EQ(PrintIdLookup(0, PrintIdKind::kHandle), nullptr);
}

}  // namespace
