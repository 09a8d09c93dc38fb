// The quick report entry points over their host.
#include "language/values/QuickReportGlue.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "core/base/memory/HandleRoutines.h"
#include "core/base/strings/VByteString.h"
#include "core/base/system/ToolboxHost.h"
#include "core/base/system/ToolboxServices.h"
#include "core/base/text-conversion/LocalizedStrings.h"
#include "core/base/values/VValue.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/wm/WindowServer.h"

namespace {

IQuickReportHost gDefaultHost;
IQuickReportHost* gHost = nullptr;
int32_t gAreaCount = 0;

constexpr int32_t kSpreadsheetPluginId = 13000;
constexpr int32_t kSendReportSelector = 2000;
constexpr ResType kWindowResourceType = 0x574E4458;  // 'WNDX'

int16_t Clamp16(int32_t v) { return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

// Where the area window opens: its resource's size below the menu and title bars, or the
// screens less the tool bar and margins; kept inside the main screen.
Rect AreaBounds(int16_t windowResource) {
  const int32_t titleBar = oldmosa::GetWindowTitleBarHeight();
  const int32_t menuBar = oldmosa::GetMenuBarHeight();
  Rect r{};
  Handle resource = oldmosa::GetResourceKeepError(kWindowResourceType, windowResource);
  if (resource != nullptr && *resource != nullptr && GetHandleSize(resource) >= 4) {
    int16_t size[2];
    std::memcpy(size, *resource, 4);
    const int32_t top = menuBar + titleBar + 2;
    r = Rect{Clamp16(top), 10, Clamp16(top + size[1]), Clamp16(10 + size[0])};
  } else {
    oldmosa::AddToolbarHeightToTop2(&r);
    r.left = Clamp16(r.left + 10);
    r.right = Clamp16(r.right - 10);
    r.bottom = Clamp16(r.bottom - 10);
    r.top = Clamp16(r.top + titleBar + menuBar + 10);
  }
  const wm::Rect& main = wm::WindowServer::shared().mainScreen().frame;
  if (r.right > main.right) {
    const int32_t shift = r.right - main.right;
    r.left = Clamp16(r.left - shift);
    r.right = Clamp16(r.right - shift);
  }
  if (r.bottom > main.bottom) {
    const int32_t shift = r.bottom - main.bottom;
    r.top = Clamp16(r.top - shift);
    r.bottom = Clamp16(r.bottom - shift);
  }
  return r;
}

// The report's bytes in the Mac set in a new handle, through a classic text unless it is a
// text already; null without bytes.
Handle ReportHandle(oldmosa::VValue& text) {
  auto* classic = dynamic_cast<oldmosa::VString*>(&text);
  std::unique_ptr<oldmosa::VMacText> converted;
  if (classic == nullptr) {
    converted = std::make_unique<oldmosa::VMacText>();
    text.GetString(*converted, nullptr, -1);
    classic = converted.get();
  }
  if (classic->GetLength() == 0) return nullptr;
  Handle h = classic->NewHandle(oldmosa::kCharSet_Mac, false);
  if (h != nullptr && GetHandleSize(h) == 0) {
    DisposeHandle(h);
    h = nullptr;
  }
  return h;
}

}  // namespace

IQuickReportHost& GetQuickReportHost() { return gHost != nullptr ? *gHost : gDefaultHost; }
void SetQuickReportHost(IQuickReportHost* host) { gHost = host; }
void ResetSpreadsheetAreaCount() { gAreaCount = 0; }

bool RunQuickReportForTable(int16_t table, Handle* reportSlot, bool* cancelled, bool option1, bool option2,
                            bool option3, bool option4, CommandCallBlock* block, const mosa::VString& first,
                            const mosa::VString& second) {
  IQuickReportHost& host = GetQuickReportHost();
  if (!host.IsTableAvailable(table)) {
    if (block != nullptr) host.SetDocumentVariableFromFile(block, nullptr);
    if (cancelled != nullptr) *cancelled = true;
    return true;
  }
  const bool options[4] = {option1, option2, option3, option4};
  QuickReportDialogResult result;
  if (reportSlot == nullptr) {
    Handle settings = host.GetTableReportSettings(table);
    result = host.RunQuickReportDialog(table, settings, options, first, second, block);
    if (settings != nullptr && settings != result.report) DisposeHandle(settings);
    host.SetTableReportSettings(table, result.report);
  } else {
    result = host.RunQuickReportDialog(table, nullptr, options, first, second, block);
    if (*reportSlot != nullptr && *reportSlot != result.report) DisposeHandle(*reportSlot);
    *reportSlot = result.report;
  }
  if (block != nullptr) host.SetDocumentVariableFromFile(block, result.file);
  if (result.file != nullptr) host.ReleaseFile(result.file);
  const bool wasCancelled = !result.validated;
  if (cancelled != nullptr) *cancelled = wasCancelled;
  return wasCancelled;
}

void OpenQuickReportEditorForTable(int16_t table, Handle report, bool hide, const mosa::VString& title,
                                   int32_t titleArgument) {
  const bool hasTitle = !title.IsEmpty() && !title.IsNull();
  GetQuickReportHost().RunQuickReportEditor(report, table, hide, hasTitle ? &title : nullptr, titleArgument);
}

void SendReportToSpreadsheetArea(oldmosa::VValue* reportText) {
  std::unique_ptr<oldmosa::VValue> text(reportText);
  IQuickReportHost& host = GetQuickReportHost();
  if (text == nullptr || host.FindPluginIndexById(kSpreadsheetPluginId) == 0) return;
  PluginCommandEntry entry;
  if (host.FindPluginCommand(mosa::VString("_Do Ravu"), &entry) == 0) return;
  const Rect bounds = AreaBounds(entry.windowResource);
  mosa::VString title;
  oldmosa::GetLocalizedStringByIndex(title, 659, 6);
  title.AppendLong(++gAreaCount);
  void* area = host.OpenPluginAreaWindow(bounds, title, entry.pluginNumber);
  if (area != nullptr) {
    Handle data = ReportHandle(*text);
    if (data == nullptr) {
      host.CloseAreaWindow(area);
    } else {
      oldmosa::GetToolboxHost().ProcessPendingDebugRequest();
      void* reference = host.GetAreaReference(area);
      void* parameters[2] = {&reference, &data};
      host.CallPluginCommand(entry.pluginNumber, kSendReportSelector, parameters);
      DisposeHandle(data);
    }
  }
  host.RestorePort();
}
