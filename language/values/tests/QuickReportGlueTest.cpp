// The quick report entry points over a recording host.
#include "language/values/QuickReportGlue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/base/strings/VUniString.h"
#include "core/base/system/ToolboxHost.h"
#include "core/base/values/VScalarValues.h"
#include "language/values/tests/ValuesTestSupport.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/wm/WindowServer.h"

namespace {

Handle HandleOf(const std::string& bytes) {
  Handle h = NewHandle(Size(bytes.size()));
  if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
  return h;
}
std::string Bytes(Handle h) { return h == nullptr ? "<none>" : std::string(*h, size_t(GetHandleSize(h))); }

class RecordingHost : public IQuickReportHost {
 public:
  ~RecordingHost() override {
    if (settings != nullptr) DisposeHandle(settings);
  }
  bool IsTableAvailable(int16_t table) override { return table == 3; }
  Handle GetTableReportSettings(int16_t) override { return settings; }
  void SetTableReportSettings(int16_t, Handle h) override { settings = h; }
  QuickReportDialogResult RunQuickReportDialog(int16_t table, Handle start, const bool options[4],
                                               const mosa::VString& first, const mosa::VString&,
                                               CommandCallBlock*) override {
    dialogStarts.push_back(Bytes(start));
    optionsSeen = std::string(options[0] ? "1" : "0") + (options[3] ? "1" : "0") + first.ToUTF8();
    return {validate, HandleOf("report " + std::to_string(++reports)), file};
  }
  void ReleaseFile(void* f) override { released.push_back(f); }
  void SetDocumentVariableFromFile(CommandCallBlock*, void* f) override { documents.push_back(f); }
  void RunQuickReportEditor(Handle report, int16_t table, bool hide, const mosa::VString* title, int32_t arg) override {
    editor = Bytes(report) + "/" + std::to_string(table) + (hide ? "/hidden" : "") + "/" +
             (title != nullptr ? title->ToUTF8() : "<none>") + "/" + std::to_string(arg);
  }
  int32_t FindPluginIndexById(int32_t id) override { return pluginLoaded && id == 13000 ? 4 : 0; }
  int32_t FindPluginCommand(const mosa::VString& name, PluginCommandEntry* entry) override {
    if (name.ToUTF8() != "_Do Ravu") return 0;
    entry->windowResource = 31000;  // no such resource
    entry->pluginNumber = 4;
    return 12;
  }
  void* OpenPluginAreaWindow(const Rect& r, const mosa::VString& title, int32_t plugin) override {
    bounds = r;
    titles.push_back(title.ToUTF8());
    return this;
  }
  void* GetAreaReference(void*) override { return &areaReference; }
  void CloseAreaWindow(void*) override { ++closed; }
  void CallPluginCommand(int32_t plugin, int32_t selector, void** parameters) override {
    calls.push_back(std::to_string(plugin) + ":" + std::to_string(selector));
    EXPECT_EQ(*static_cast<void**>(parameters[0]), &areaReference);
    sent = Bytes(*static_cast<Handle*>(parameters[1]));
  }
  void RestorePort() override { ++restored; }

  Handle settings = nullptr;
  bool validate = true;
  void* file = nullptr;
  int reports = 0;
  std::vector<std::string> dialogStarts;
  std::string optionsSeen;
  std::vector<void*> released, documents;
  std::string editor;
  bool pluginLoaded = true;
  Rect bounds{};
  std::vector<std::string> titles, calls;
  std::string sent;
  int areaReference = 0, closed = 0, restored = 0;
};

class QuickReportGlueTest : public values_test::ValuesTest {
 protected:
  void SetUp() override {
    ValuesTest::SetUp();
    wm::WindowServer::shared().reset();
    SetQuickReportHost(&host_);
    ResetSpreadsheetAreaCount();
  }
  void TearDown() override {
    SetQuickReportHost(nullptr);
    wm::WindowServer::shared().reset();
    ValuesTest::TearDown();
  }
  RecordingHost host_;
  CommandCallBlock* block_ = reinterpret_cast<CommandCallBlock*>(&host_);
};

TEST_F(QuickReportGlueTest, TheDialogKeepsTheTablesSettings) {
  int fileObject = 0;
  host_.file = &fileObject;
  bool cancelled = true;
  // A table that is not available: cancelled, the document variable emptied.
  EXPECT_TRUE(RunQuickReportForTable(5, nullptr, &cancelled, false, false, false, false, block_, mosa::VString(),
                                     mosa::VString()));
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(host_.documents, std::vector<void*>{nullptr});
  EXPECT_TRUE(host_.dialogStarts.empty());

  // The table's settings start the dialog and are replaced by its report.
  EXPECT_FALSE(RunQuickReportForTable(3, nullptr, &cancelled, true, false, false, true, block_, mosa::VString("t"),
                                      mosa::VString()));
  EXPECT_FALSE(cancelled);
  EXPECT_EQ(host_.optionsSeen, "11t");
  EXPECT_FALSE(RunQuickReportForTable(3, nullptr, nullptr, false, false, false, false, nullptr, mosa::VString(),
                                      mosa::VString()));
  EXPECT_EQ(host_.dialogStarts, (std::vector<std::string>{"<none>", "report 1"}));
  EXPECT_EQ(Bytes(host_.settings), "report 2");
  EXPECT_EQ(host_.documents, (std::vector<void*>{nullptr, &fileObject}));  // only with a call block
  EXPECT_EQ(host_.released, (std::vector<void*>{&fileObject, &fileObject}));

  // With a slot: an empty start, the settings untouched, the report in the slot.
  Handle slot = HandleOf("old");
  host_.validate = false;
  EXPECT_TRUE(RunQuickReportForTable(3, &slot, &cancelled, false, false, false, false, nullptr, mosa::VString(),
                                     mosa::VString()));
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(host_.dialogStarts.back(), "<none>");
  EXPECT_EQ(Bytes(host_.settings), "report 2");
  EXPECT_EQ(Bytes(slot), "report 3");
  DisposeHandle(slot);
}

TEST_F(QuickReportGlueTest, TheEditorGetsTheReportTableAndTitle) {
  Handle report = HandleOf("r");
  OpenQuickReportEditorForTable(3, report, true, mosa::VString("Sales"), 7);
  EXPECT_EQ(host_.editor, "r/3/hidden/Sales/7");
  OpenQuickReportEditorForTable(3, report, false, mosa::VString(), 0);
  EXPECT_EQ(host_.editor, "r/3/<none>/0");
  DisposeHandle(report);
}

TEST_F(QuickReportGlueTest, ReportsGoToTheSpreadsheetArea) {
  host_.pluginLoaded = false;
  auto* text = new oldmosa::VText();
  text->FromUniChars(u"a\tb", 0, 3, nullptr);
  SendReportToSpreadsheetArea(text);  // no plug-in: nothing, the text is still destroyed
  EXPECT_TRUE(host_.titles.empty());
  host_.pluginLoaded = true;

  text = new oldmosa::VText();
  text->FromUniChars(u"a\tb\u00E9", 0, 4, nullptr);
  SendReportToSpreadsheetArea(text);
  EXPECT_EQ(host_.calls, std::vector<std::string>{"4:2000"});
  EXPECT_EQ(host_.sent, "a\tb\x8E");  // the Mac set
  // No window resource: the screens less the tool bar, inset by 10, below the bars.
  const wm::Rect& main = wm::WindowServer::shared().mainScreen().frame;
  EXPECT_EQ(host_.bounds.left, main.left + 10);
  EXPECT_EQ(host_.bounds.right, main.right - 10);
  EXPECT_EQ(host_.bounds.bottom, main.bottom - 10);
  EXPECT_EQ(host_.bounds.top,
            main.top + oldmosa::GetToolboxHost().GetWindowTitleBarHeight() + wm::WindowServer::shared().menuBarHeight() + 10);

  // A value that is no text goes through a classic text; an empty text closes the window.
  SendReportToSpreadsheetArea(new oldmosa::VLong(42));
  EXPECT_EQ(host_.sent, "42");
  SendReportToSpreadsheetArea(new oldmosa::VText());
  EXPECT_EQ(host_.closed, 1);
  EXPECT_EQ(host_.calls.size(), 2u);
  ASSERT_EQ(host_.titles.size(), 3u);
  EXPECT_EQ(host_.titles[0].substr(host_.titles[0].size() - 1), "1");  // a running number
  EXPECT_EQ(host_.titles[2].substr(host_.titles[2].size() - 1), "3");
  EXPECT_EQ(host_.restored, 3);
}

}  // namespace
