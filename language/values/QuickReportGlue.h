// Entry points that start quick report work for other parts of the program: the quick report
// dialog on a table, the quick report editor of a table, and a report's output sent to the
// spreadsheet area plug-in. The quick report model, dialog and editor, the plug-in host and
// the table contexts are other subsystems': they come through IQuickReportHost.
#pragma once

#include <cstdint>

#include "platform/mac/MacTypes.h"
#include "platform/mosa/core/VString.h"

namespace oldmosa {
class VValue;
}
// A command's call block (language runtime); opaque here.
class CommandCallBlock;

struct QuickReportDialogResult {
  bool validated = false;
  Handle report = nullptr;    // the report the dialog gives back (owned by the receiver)
  void* file = nullptr;       // the file the dialog used, or none (released through the host)
};

struct PluginCommandEntry {
  int16_t windowResource = 0;  // 'WNDX' of the command's area
  int16_t pluginNumber = 0;
};

class IQuickReportHost {
 public:
  virtual ~IQuickReportHost() = default;
  // ---- Tables
  // The table's proxy exists and the current database's virtual structure shows it.
  virtual bool IsTableAvailable(int16_t table) { return false; }
  // The quick report settings kept by the table's context in the process's base context
  // (the context is made when missing).
  virtual Handle GetTableReportSettings(int16_t table) { return nullptr; }
  virtual void SetTableReportSettings(int16_t table, Handle settings) {}
  // ---- Quick report subsystem
  // The quick report dialog ("NQR_Dialog") for a new report of the table, starting from the
  // settings (none: an empty report).
  virtual QuickReportDialogResult RunQuickReportDialog(int16_t table, Handle settings, const bool options[4],
                                                       const mosa::VString& first, const mosa::VString& second,
                                                       CommandCallBlock* block) {
    return {};
  }
  virtual void ReleaseFile(void* file) {}
  // The document variable set to the file's path, or emptied for none.
  virtual void SetDocumentVariableFromFile(CommandCallBlock* block, void* file) {}
  // The package's current report and table, its editor for the table (run, then destroyed).
  virtual void RunQuickReportEditor(Handle report, int16_t table, bool hide, const mosa::VString* title,
                                    int32_t titleArgument) {}
  // ---- Plug-ins
  virtual int32_t FindPluginIndexById(int32_t id) { return 0; }
  // The 1-based number of the command in the plug-in command table, 0 when none.
  virtual int32_t FindPluginCommand(const mosa::VString& name, PluginCommandEntry* entry) { return 0; }
  // Opens the plug-in area window (kind 8, visible); the area object, or none.
  virtual void* OpenPluginAreaWindow(const Rect& bounds, const mosa::VString& title, int32_t pluginNumber) {
    return nullptr;
  }
  // The area object's reference handed to the plug-in.
  virtual void* GetAreaReference(void* area) { return nullptr; }
  virtual void CloseAreaWindow(void* area) {}
  // Calls the plug-in with the selector and the parameter block.
  virtual void CallPluginCommand(int32_t pluginNumber, int32_t selector, void** parameters) {}
  virtual void RestorePort() {}
};

IQuickReportHost& GetQuickReportHost();
// Installs the host (not owned; null restores the default, which has no table and no plug-in).
void SetQuickReportHost(IQuickReportHost* host);

// True (cancelled) when the dialog was not validated or the table is not available; also
// stored through cancelled when given. Without a slot the table's settings are used and
// replaced by the dialog's report; with a slot the dialog starts from an empty report and its
// report goes into the slot (whatever the slot held is disposed).
bool RunQuickReportForTable(int16_t table, Handle* reportSlot, bool* cancelled, bool option1, bool option2,
                            bool option3, bool option4, CommandCallBlock* block, const mosa::VString& first,
                            const mosa::VString& second);
void OpenQuickReportEditorForTable(int16_t table, Handle report, bool hide, const mosa::VString& title,
                                   int32_t titleArgument);
// Takes the report text over (destroyed at the end). Nothing without text or without the
// spreadsheet area plug-in (13000).
void SendReportToSpreadsheetArea(oldmosa::VValue* reportText);
// The running number of the spreadsheet area windows (tests start it again).
void ResetSpreadsheetAreaCount();
