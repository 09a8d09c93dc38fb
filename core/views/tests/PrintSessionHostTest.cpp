// Print sessions ask the host for the print session (556, 557, 558), its print objects (130),
// a running job (608) and the destination (583).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "core/graphics/VPainterVariants.h"
#include "core/graphics/VPrintSession.h"
#include "core/views/tests/RecordingHost.h"

namespace oldmosa {
namespace {

TEST(PrintSessionHost, SessionsAreOpenedAndClosedThroughTheHost) {
  test::RecordingHost host({130, 556, 557, 558, 583, 608});
  PMPrintSession hostSession = nullptr;
  ASSERT_EQ(PMCreateSession(&hostSession), noErr);
  host.answer = [&](uint16_t selector, PluginCallBlock& b) {
    if (selector == 556) b.param2 = 1;  // opened by this call
    if (selector == 558) b.param1 = 0, b.param2 = 1;
    if (selector == 130) b.param3 = reinterpret_cast<intptr_t>(hostSession);
  };
  {
    VPrintSession s(true);
    EXPECT_EQ(s.GetSessionCount(), 1);
    EXPECT_EQ(s.GetSession(), hostSession);  // the host's session, retained
    EXPECT_EQ(host.Count(556), 1);
    EXPECT_EQ(host.Count(130), 1);
  }
  EXPECT_EQ(host.Count(557), 1);
  EXPECT_EQ(host.Count(608), 0);  // the session was not the process's already

  // Another process owns printing: a non-interactive acquisition fails and asks nothing more.
  host.requests.clear();
  host.answer = [](uint16_t selector, PluginCallBlock& b) {
    if (selector == 558) b.param1 = 7;
  };
  VPrintSession_Root root;
  EXPECT_FALSE(root.AcquireSession(false));
  EXPECT_EQ(host.Selectors(), (std::vector<uint16_t>{558}));
  PMRelease(hostSession);
}

TEST(PrintSessionHost, RunningHostJobIsBorrowedAndTheDestinationGoesToTheHost) {
  test::RecordingHost host({130, 556, 557, 558, 583, 608});
  PMPrintSession jobSession = nullptr;
  PMPrintSettings jobSettings = nullptr;
  PMPageFormat jobFormat = nullptr;
  PMCreateSession(&jobSession);
  PMCreatePrintSettings(&jobSettings);
  PMCreatePageFormat(&jobFormat);
  host.answer = [&](uint16_t selector, PluginCallBlock& b) {
    if (selector == 556) b.param2 = 0;  // already the process's
    if (selector == 608) {
      b.param1 = 1;
      b.param2 = reinterpret_cast<intptr_t>(jobSession);
      b.param3 = reinterpret_cast<intptr_t>(jobFormat);
      b.param4 = reinterpret_cast<intptr_t>(jobSettings);
    }
  };
  {
    VPrintSession s(true);
    EXPECT_EQ(s.GetPrintSettings(), jobSettings);
    EXPECT_EQ(s.GetPageFormat(), jobFormat);
    EXPECT_EQ(host.Count(130), 0);
  }
  // Without a job the session asks for the print objects and, with none, makes its own.
  host.requests.clear();
  host.answer = [](uint16_t selector, PluginCallBlock& b) {
    if (selector == 556 || selector == 558) b.param2 = 1;
  };
  const std::filesystem::path spool =
      std::filesystem::temp_directory_path() / ("zk-print-host-" + std::to_string(getpid()));
  PMStandInSetSpoolFolder(spool.string());  // the host applied nothing: the printer's folder
  VPrintSession s(false);
  s.SetOutput(3, "/nonexistent-folder/out.pdf");
  PMSessionSetError(nullptr, 0);
  VPrinterPainter* painter = s.BeginDocument("Job");
  ASSERT_GE(host.Count(583), 1);
  for (const test::HostRequest& r : host.requests) {
    if (r.selector != 583) continue;
    EXPECT_EQ(r.block.param1, 3);
    EXPECT_EQ(r.block.param2, intptr_t('PDST'));
    EXPECT_NE(r.block.param3, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.block.name + 1), r.block.name[0]),
              "/nonexistent-folder/out.pdf");
  }
  if (painter) s.EndDocument();
  std::filesystem::remove_all(spool);
  PMStandInSetSpoolFolder("");
  for (PMObject o : {PMObject(jobSession), PMObject(jobSettings), PMObject(jobFormat)}) PMRelease(o);
}

}  // namespace
}  // namespace oldmosa
