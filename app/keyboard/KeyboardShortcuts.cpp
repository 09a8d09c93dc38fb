// Reading the keyboard shortcuts file.
#include "app/keyboard/KeyboardShortcuts.h"

#include <atomic>
#include <map>

#include "app/folders/FolderLocator.h"
#include "platform/mosa/app/VProcess.h"
#include "platform/mosa/xml/VBagXML.h"

const char* const kKeyboardShortcutsFileName = "ZkShortcutsv13.xml";

namespace {

std::atomic<IApplicationShortcutSetter*> sSetter{nullptr};

}  // namespace

const std::vector<ShortcutCommand>& ShortcutCommandTable() {
  static const std::vector<ShortcutCommand> table = {
    {"NewDatabase", 141, 1},
    {"NewDatabaseFromTemplate", 141, 2},
    {"NewDataFile", 141, 5},
    {"NewObjectLibrary", 141, 6},
    {"NewTable", 141, 8},
    {"NewForm", 141, 9},
    {"NewMethod", 141, 10},
    {"OpenDatabase", 142, 1},
    {"OpenRemoteDatabase", 142, 2},
    {"OpenDataFile", 142, 4},
    {"OpenObjectLibrary", 142, 5},
    {"OpenForm", 142, 7},
    {"OpenMethod", 142, 8},
    {"ClearOpenRecent", 143, 1},
    {"CloseDatabase", 1400, 5},
    {"CloseEditor", 1400, 6},
    {"CloseAllEditor", 1400, 7},
    {"SaveEditor", 1400, 8},
    {"SaveAllEditor", 1400, 9},
    {"Revert", 1400, 10},
    {"FlushDataBuffers", 1400, 12},
    {"BackupData", 1400, 13},
    {"RestoreBackup", 1400, 14},
    {"PageSetup", 1400, 19},
    {"Print", 1400, 20},
    {"Quit", 1400, 22},
    {"ImportFromFile", 173, 1},
    {"ImportFromODBC", 173, 2},
    {"ExportToFile", 174, 1},
    {"ExportToODBC", 174, 2},
    {"ExportStructureToXML", 174, 3},
    {"ExportStructureToHTML", 174, 4},
    {"ExportStructurePseudoResources", 174, 5},
    {"Undo", 1500, 1},
    {"Redo", 1500, 2},
    {"Cut", 1500, 4},
    {"Copy", 1500, 5},
    {"Paste", 1500, 6},
    {"Clear", 1500, 7},
    {"SelectAll", 1500, 8},
    {"Duplicate", 1500, 9},
    {"FindGlobal", 1500, 11},
    {"FindUnusedGlobal", 1500, 12},
    {"FindUnusedLocal", 1500, 13},
    {"ShowClipboard", 1500, 16},
    {"Preferences", 1500, 18},
    {"StructWindow", 1600, 3},
    {"OpenStandardObjectLib", 1600, 4},
    {"SoapWizard", 1600, 6},
    {"CompilationWindow", 1600, 8},
    {"StartCompilation", 1600, 9},
    {"BuildApp", 1600, 10},
    {"DatabaseSettings", 1600, 12},
    {"StructureSettings", 164, 1},
    {"UserSettings", 164, 2},
    {"Find", 151, 1},
    {"FindNext", 151, 2},
    {"FindPrevious", 151, 3},
    {"FindSame", 151, 4},
    {"FindSamePrevious", 151, 5},
    {"Replace", 151, 8},
    {"ReplaceNext", 151, 9},
    {"ReplacePrevious", 151, 10},
    {"TestApplication", 1502, 1},
    {"ExecuteMethod", 1502, 3},
    {"RuntimeExplorer", 1502, 4},
    {"StartStopWebServer", 1502, 6},
    {"TestWebServer", 1502, 7},
    {"StartStopSQLServer", 1502, 8},
    {"StartInterpreted", 1502, 10},
    {"StartCompiled", 1502, 11},
    {"ArrangeInFront", 1601, 0},
    {"MinimizeWindow", 1601, 1},
    {"MinimizeAllWindow", 1601, 2},
    {"BringAllToFront", 1601, 4},
    {"ExplorerHome", 161, 1},
    {"ExplorerTables", 161, 2},
    {"ExplorerForms", 161, 3},
    {"ExplorerMethods", 161, 4},
    {"ExplorerCommands", 161, 5},
    {"ExplorerConstants", 161, 6},
    {"ExplorerComponents", 161, 7},
    {"ExplorerTrash", 161, 8},
    {"StartExplorer", 161, 10},
    {"ToolboxUsers", 162, 1},
    {"ToolboxUserGroup", 162, 2},
    {"ToolboxMenus", 162, 3},
    {"ToolboxPictLib", 162, 4},
    {"ToolboxHelpMessage", 162, 5},
    {"ToolboxLists", 162, 6},
    {"ToolboxStylesheets", 162, 7},
    {"ToolboxFilters", 162, 8},
    {"StartToolBox", 162, 11},
    {"MethodGotoDefinition", 300, 1},
    {"MethodSearchReferences", 300, 2},
    {"MethodSearchCallers", 300, 3},
    {"MethodGotoLine", 300, 4},
    {"MethodComment", 300, 6},
    {"MethodSwap", 300, 7},
    {"MethodSelectBlock", 300, 9},
    {"MethodStartOfBlock", 300, 10},
    {"MethodEndOfBlock", 300, 11},
    {"MethodMoveUp", 300, 13},
    {"MethodMoveDown", 300, 14},
    {"MethodNextError", 300, 16},
    {"MethodPreviousError", 300, 17},
    {"MethodSaveAsTemplate", 300, 26},
    {"MethodImportMethod", 300, 27},
    {"MethodExportMethod", 300, 28},
    {"MethodProperties", 300, 30},
    {"MethodViewLists", 189, 1},
    {"MethodViewLineNumbers", 189, 2},
    {"MethodViewWhiteSpaces", 189, 3},
    {"MethodViewBiggerFont", 189, 5},
    {"MethodViewSmallerFont", 189, 6},
    {"MethodBookmarksToggle", 184, 1},
    {"MethodBookmarksRemoveAll", 184, 2},
    {"MethodBookmarksGotoNext", 184, 3},
    {"MethodBookmarksGotoPrevious", 184, 4},
    {"MethodCaseUpperCase", 190, 1},
    {"MethodCaseLowerCase", 190, 2},
    {"MethodCasecamelCase", 190, 3},
    {"MethodCaseCamelCase", 190, 4},
    {"MethodFoldSelection", 186, 1},
    {"MethodUnfoldSelection", 186, 2},
    {"MethodFoldCurrentLevel", 186, 4},
    {"MethodUnfoldCurrentLevel", 186, 5},
    {"MethodFoldAll", 186, 7},
    {"MethodUnfoldAll", 186, 8},
    {"MoveToFront", 288, 1},
    {"MoveToBack", 288, 2},
    {"UpOneLevel", 288, 3},
    {"DownOneLevel", 288, 4},
    {"Group", 288, 6},
    {"UnGroup", 288, 7},
    {"Link", 288, 9},
    {"UnLink", 288, 10},
    {"Align", 288, 12},
    {"DuplicateOnMatrix", 288, 14},
    {"DuplicateMany", 288, 15},
    {"IncrementVarName", 288, 16},
    {"ShowFormat", 288, 18},
    {"ShowResource", 288, 19},
    {"ShowName", 288, 20},
    {"ObjectMethod", 288, 22},
    {"ClearObjectMethod", 288, 23},
    {"ClearCustomTemplates", 288, 25},
    {"AlignLeft", 109, 1},
    {"AlignRight", 109, 2},
    {"AlignTop", 109, 3},
    {"AlignBottom", 109, 4},
    {"CenterHorizontally", 109, 5},
    {"CenterVertically", 109, 6},
    {"DistributeVertically", 109, 8},
    {"DistributeHorizontally", 109, 9},
    {"Alignment", 109, 11},
    {"EntryOrder", 289, 1},
    {"PropertyList", 289, 2},
    {"FormMethod", 289, 3},
    {"ViewList", 289, 4},
    {"FormScaling", 289, 6},
    {"RulerDefinition", 289, 7},
    {"TurnGridOn", 289, 8},
    {"AddPage", 289, 11},
    {"InsertPage", 289, 12},
    {"DeletePage", 289, 13},
    {"ExportForm", 289, 16},
    {"ImportForm", 289, 17},
    {"GotoPage0", 106, 1},
    {"GotoPage1", 106, 2},
    {"DisplayInheritedForm", 105, 1},
    {"DisplayMasterPage", 105, 2},
    {"DisplayPaper", 105, 4},
    {"DisplayRulers", 105, 5},
    {"DisplayMarkers", 105, 6},
    {"DisplayMarkerLabels", 105, 7},
    {"DisplayLimits", 105, 8},
    {"CurrentTable", 1800, 1},
    {"TableList", 1800, 3},
    {"NewRecord_InList", 1800, 5},
    {"NewRecord_InPage", 1800, 6},
    {"ModifyRecord_InPage", 1800, 7},
    {"DeleteRecordsSelection", 1800, 8},
    {"ShowAll", 1800, 10},
    {"ShowSubset", 1800, 11},
    {"OrderBy", 1800, 14},
    {"ApplyFormula", 1800, 16},
    {"Query", 181, 1},
    {"QueryByExample", 181, 2},
    {"QueryAndModify", 181, 3},
    {"QueryByFormula", 181, 4},
    {"QuickReport", 1801, 1},
    {"Labels", 1801, 2},
    {"Charts", 1801, 3},
    {"SecurityCenter", 1801, 4},
    {"EditExportFilter", 256, 1},
    {"EditImportFilter", 256, 2},
    {"DialUndo", 1704, 1},
    {"DialRedo", 1704, 2},
    {"DialCut", 1704, 4},
    {"DialCopy", 1704, 5},
    {"DialPaste", 1704, 6},
    {"DialClear", 1704, 7},
    {"DialSelectAll", 1704, 8},
    {"OpenMonitor", 401, 1},
  };
  return table;
}

void SetApplicationShortcutSetter(IApplicationShortcutSetter* setter) { sSetter = setter; }

mosa::VFile* RetainKeyboardShortcutsFile(const IKnownFolderDatabase* database, bool userCopy) {
  if (userCopy) {
    mosa::VFolder* folder = RetainKnownFolder(4, false, database);
    if (folder == nullptr) return nullptr;
    auto* file = new mosa::VFile(*folder, mosa::VString(kKeyboardShortcutsFileName));
    folder->Release();
    return file;
  }
  mosa::VProcess* process = mosa::VProcess::Get();
  return process != nullptr ? process->RetainFile(mosa::VString(kKeyboardShortcutsFileName), mosa::kFolderResources,
                                                  mosa::FourCC("ZkEX"))
                            : nullptr;
}

void LoadKeyboardShortcuts(bool reset) {
  std::map<std::string, int32_t> commands;
  for (const ShortcutCommand& c : ShortcutCommandTable()) commands.emplace(c.name, c.GetCommandCode());

  // The user's copy, when it exists, replaces the default one entirely.
  mosa::VFile* file = RetainKeyboardShortcutsFile(GetCurrentKnownFolderDatabase(), true);
  if (file != nullptr && !file->Exists()) {
    file->Release();
    file = nullptr;
  }
  if (file == nullptr) file = RetainKeyboardShortcutsFile(GetCurrentKnownFolderDatabase(), false);
  if (file == nullptr) return;
  std::string bytes;
  mosa::VValueBag* list = nullptr;
  // No external document is loaded while parsing.
  if (file->GetContent(bytes, mosa::kMaxBagXMLBytes) == mosa::VE_OK) list = mosa::ReadBagFromXML(bytes, "shortcut_list");
  file->Release();
  if (list == nullptr) return;
  IApplicationShortcutSetter* setter = sSetter.load();
  const mosa::VBagArray* shortcuts = list->GetElements("shortcut");
  if (setter != nullptr && shortcuts != nullptr && shortcuts->GetCount() > 0) {
    if (reset)
      for (const ShortcutCommand& c : ShortcutCommandTable())
        setter->SetApplicationItemKey(c.GetCommandCode(), false, false, false, false, mosa::VString(""));
    for (int32_t i = 1; i <= shortcuts->GetCount(); ++i) {
      const mosa::VValueBag* s = shortcuts->GetNth(i);
      mosa::VString name, letter;
      bool shift = false, alt = false, control = false, command = false;
      s->GetString("name", name);
      s->GetString("letter", letter);
      s->GetBool("shift", shift);
      s->GetBool("alt", alt);
      s->GetBool("control", control);
      s->GetBool("command", command);
      auto it = commands.find(name.ToUTF8());
      if (it == commands.end() || letter.IsEmpty()) continue;
      setter->SetApplicationItemKey(it->second, shift, alt, control, command, letter);
    }
  }
  list->Release();
}
