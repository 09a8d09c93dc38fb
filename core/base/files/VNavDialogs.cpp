// Open and save dialogs: options from the dialog filter, the callbacks that add the extra
// buttons and follow the type menu, the wait for the user, and the files made from the reply.
#include "core/base/files/VNavDialogs.h"

#include <algorithm>
#include <cstring>

#include "core/base/files/VFileDialogFilter.h"
#include "core/base/files/VFileTypeRegistry.h"
#include "core/base/files/VFolder.h"
#include "core/base/system/VSystem.h"
#include "core/base/values/EngineHostLink.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/quickdraw/QuickDraw.h"
#include "platform/mac/resources/ResourceManager.h"

namespace oldmosa {

namespace {

constexpr int32_t kDialogStack = 12000;
constexpr int32_t kNameLimit = 255;  // UTF-16 units of a file name
constexpr OSType kMenuCreatorExtn = 0x6578746E;  // 'extn'
constexpr OSType kAnyCreator = 0x2A2A2A2A;        // '****'

uint32_t MacTypeOf(uint32_t libraryType) {
  VFileTypeRegistry* registry = GetFileTypeRegistry();
  return registry != nullptr ? registry->GetMacType(libraryType) : libraryType;
}

CFStringRef NewCFString(const VString& text) {
  std::u16string units = PathUnits(text);
  return CFStringCreateWithCharacters(kCFAllocatorDefault, reinterpret_cast<const UniChar*>(units.data()),
                                      CFIndex(units.size()));
}

void ToPascal(const VString& text, Str255 out) {
  out[0] = 0;
  text.ToPString(out, 255, kCharSet_Mac);
}

// The application's name: first entry of 'kind' 9000 when it is of kind 'apnm'. Layout:
// signature (4), region (2), count (2), then entries of a kind (4) and a length-prefixed name;
// either byte order.
CFStringRef NewClientName() {
  Handle h = GetResource(0x6B696E64 /* 'kind' */, 9000);
  if (h == nullptr || *h == nullptr) return nullptr;
  CFStringRef name = nullptr;
  Size size = GetHandleSize(h);
  const auto* p = reinterpret_cast<const uint8_t*>(*h);
  if (size >= 13) {
    int16_t count;
    std::memcpy(&count, p + 6, sizeof count);
    uint32_t kind;
    std::memcpy(&kind, p + 8, sizeof kind);
    if (kind == __builtin_bswap32(0x61706E6D)) {  // written in the other byte order
      kind = __builtin_bswap32(kind);
      count = int16_t(__builtin_bswap16(uint16_t(count)));
    }
    if (count >= 1 && kind == 0x61706E6D /* 'apnm' */ && size >= 13 + Size(p[12]))
      name = CFStringCreateWithPascalString(kCFAllocatorDefault, p + 12, 0);
  }
  ReleaseResource(h);
  return name;
}

struct RunData {
  NavDialogRef dialog = nullptr;
  OSStatus result = paramErr;  // stays so when the host never ran it
};

void RunDialog(void* data) {
  auto* run = static_cast<RunData*>(data);
  run->result = NavDialogRun(run->dialog);
}

// Runs the dialog in the main process and waits for the user: 0, -128 for a cancel, -50
// without a dialog (or when it could not run).
OSStatus RunAndWait(NavDialogRef dialog) {
  if (dialog == nullptr) return paramErr;
  RunData run;
  run.dialog = dialog;
  EngineRunInMainProcess(&RunDialog, &run);
  if (run.result != noErr) return run.result;
  NavUserAction action;
  while ((action = NavDialogGetUserAction(dialog)) == kNavUserActionNone) {
    EnginePutProcessToSleep(120, 0);
    EngineBusyHook(1);
  }
  return action == kNavUserActionCancel ? userCanceledErr : noErr;
}

void MakeLocation(VFileDialogFilter* dialogFilter, AEDesc& out) {
  AEInitializeDesc(&out);
  if (dialogFilter == nullptr || dialogFilter->fLocation == nullptr) return;
  FSSpec spec{};
  if (dialogFilter->fLocation->GetFSSpec(spec) != 0) return;
  AECreateDesc(typeFSS, &spec, Size(sizeof spec), &out);
}

NavEventUPP EventUPP() {
  static NavEventUPP upp = NewNavEventUPP(&VNavDialogs::EventCallback);
  return upp;
}

NavObjectFilterUPP FilterUPP() {
  static NavObjectFilterUPP upp = NewNavObjectFilterUPP(&VNavDialogs::ObjectFilter);
  return upp;
}

// Width of an extra button, 0 when it is absent.
int16_t ButtonWidth(ControlRef button) {
  if (button == nullptr) return 0;
  Rect r{};
  GetControlBounds(button, &r);
  return int16_t(r.right - r.left);
}

ControlRef FindButton(WindowRef window, int32_t n) {
  ControlID id{VNavDialogs::kButtonSignature, n};
  ControlRef control = nullptr;
  if (GetControlByID(window, &id, &control) != noErr) return nullptr;
  return control;
}

void AddButtons(VNavDialogContext& context, NavCBRecPtr parms) {
  ControlRef first = nullptr;
  for (int32_t n = 1; n <= 2; ++n) {
    VText title;
    if (!context.dialogFilter->GetButtonTitle(n, title)) continue;
    Str255 pascal;
    ToPascal(title, pascal);
    Rect r{12, 12, 32, 112};
    ControlRef button = NewControl(parms->window, &r, pascal, true, 0, 0, 1, kControlPushButtonProc, 0);
    if (button == nullptr) continue;
    Rect best{};
    SInt16 baseline = 0;
    if (GetBestControlRect(button, &best, &baseline) == noErr)
      SizeControl(button, int16_t(best.right - best.left), int16_t(best.bottom - best.top));
    ControlID id{VNavDialogs::kButtonSignature, n};
    SetControlID(button, &id);
    NavCustomControl(parms->context, kNavCtlAddControl, button);
    if (n == 1) first = button;
    else if (first != nullptr) MoveControl(button, int16_t(r.left + ButtonWidth(first) + 12), r.top);
  }
}

void OnStart(VNavDialogContext& context, NavCBRecPtr parms) {
  AddButtons(context, parms);
  if (context.location.descriptorType != typeNull) NavCustomControl(parms->context, kNavCtlSetLocation, &context.location);
  VFileDialogFilter& filter = *context.dialogFilter;
  if (filter.CountFilters() > 0) {
    NavMenuItemSpec item{};
    item.version = 0;
    item.menuCreator = kMenuCreatorExtn;
    item.menuType = OSType(int32_t(filter.fCurrentIndex) - 1);
    if (VFileFilter* current = filter.GetFilter(filter.fCurrentIndex)) {
      VText name;
      current->GetName(name);
      ToPascal(name, item.menuItemName);
    }
    NavCustomControl(parms->context, kNavCtlSelectCustomType, &item);
  }
}

void OnCustomize(VNavDialogContext& context, NavCBRecPtr parms) {
  VText title;
  if (!context.dialogFilter->GetButtonTitle(1, title) && !context.dialogFilter->GetButtonTitle(2, title)) return;
  Rect& r = parms->customRect;
  if (r.right - r.left < 236) r.right = int16_t(r.left + 236);
  if (r.bottom - r.top < 44) r.bottom = int16_t(r.top + 44);
}

void OnAdjustRect(NavCBRecPtr parms) {
  ControlRef first = FindButton(parms->window, 1);
  ControlRef second = FindButton(parms->window, 2);
  const Rect& area = parms->customRect;
  if (first != nullptr) MoveControl(first, int16_t(area.left + 12), int16_t(area.top + 12));
  if (second != nullptr) {
    int16_t shift = first != nullptr ? int16_t(ButtonWidth(first) + 12) : 0;
    MoveControl(second, int16_t(area.left + 12 + shift), int16_t(area.top + 12));
  }
}

void OnEvent(VNavDialogContext& context, NavCBRecPtr parms) {
  EventRecord* event = parms->eventData.eventDataParms.event;
  if (event == nullptr) return;
  if (event->what == updateEvt) {
    BeginUpdate(parms->window);
    EndUpdate(parms->window);
    return;
  }
  if (event->what != mouseDown) return;
  WindowRef hit = nullptr;
  if (FindWindow(event->where, &hit) != inContent || hit != parms->window) return;
  SetPortWindowPort(parms->window);
  Point local = event->where;
  GlobalToLocal(&local);
  ControlRef control = nullptr;
  if (FindControl(local, parms->window, &control) == kControlNoPart || control == nullptr) return;
  ControlID id{};
  if (GetControlID(control, &id) != noErr || id.signature != VNavDialogs::kButtonSignature ||
      (id.id != 1 && id.id != 2))
    return;
  bool counted = TrackControl(control, local, nullptr) != kControlNoPart;
  if (!counted && VSystem::GetSystemVersion() <= 0x102F) {
    Point mouse{};
    GetMouse(&mouse);
    Rect r{};
    GetControlBounds(control, &r);
    counted = mouse.v >= r.top && mouse.v < r.bottom && mouse.h >= r.left && mouse.h < r.right;
  }
  if (!counted) return;
  context.dialogFilter->SetClickedButton(id.id);
  NavCustomControl(parms->context, kNavCtlCancel, nullptr);
}

void OnMenuSelect(VNavDialogContext& context, NavCBRecPtr parms) {
  auto* item = static_cast<NavMenuItemSpec*>(parms->eventData.eventDataParms.param);
  if (item == nullptr) return;
  VFileDialogFilter& filter = *context.dialogFilter;
  int32_t index = int32_t(item->menuType);
  if (item->menuCreator == kMenuCreatorExtn && index >= 0) {
    int32_t n = index + 1;
    if (n > filter.CountFilters()) {
      filter.fHideFiles = 1;
    } else {
      VFileFilter* chosen = filter.GetFilter(n);
      context.chosenType = MacTypeOf(chosen->GetType(1));
      context.chosenCreator = chosen->GetCreator(1);
      filter.fHideFiles = 0;
    }
    filter.fChosenIndex = int16_t(n);
  } else {
    filter.fHideFiles = 0;
    context.chosenType = item->menuType;
    context.chosenCreator = item->menuCreator;
    filter.fChosenIndex = 0;
  }
}

}  // namespace

void CutNameUnits(VString& name, int32_t limit) {
  std::u16string units = PathUnits(name);
  if (limit < 0 || units.size() <= size_t(limit)) return;
  size_t keep = size_t(limit);
  if (keep > 0 && units[keep - 1] >= 0xD800 && units[keep - 1] <= 0xDBFF) --keep;  // a lead without its trail
  SetPathUnits(name, units.substr(0, keep));
}

// ---- VNavTranslator

VNavTranslator::VNavTranslator(const NavReplyRecord& reply, bool translateCopy)
    : fTranslateCopy(translateCopy ? 1 : 0) {
  std::memcpy(&fReply, &reply, sizeof fReply);
}

VNavTranslator::~VNavTranslator() { NavDisposeReply(&fReply); }

VFileTranslator* VNavTranslator::SetFirstPointer(void* p) {
  fFirst = p;
  return this;
}

VFileTranslator* VNavTranslator::SetSecondPointer(void* p) {
  fSecond = p;
  return this;
}

bool VNavTranslator::CompleteSave() {
  return NavCompleteSave(&fReply, fTranslateCopy != 0 ? kNavTranslateCopy : kNavTranslateInPlace) == noErr;
}

VFileTranslator* VNavTranslator::SetTranslateCopy(bool flag) {
  fTranslateCopy = flag ? 1 : 0;
  return this;
}

// ---- VNavDialogs

bool VNavDialogs::BuildDialogOptions(VNavDialogContext& context, NavDialogCreationOptions& options, bool forSave) {
  NavGetDefaultDialogCreationOptions(&options);
  VFileDialogFilter& filter = *context.dialogFilter;
  int32_t count = filter.CountFilters();
  bool needFilter = count > 1 || (count == 1 && filter.GetFilter(1)->CountIdentifiers() > 0);

  auto setFlag = [&](NavDialogOptionFlags flag, bool on) {
    if (on)
      options.optionFlags |= flag;
    else
      options.optionFlags &= ~flag;
  };
  setFlag(kNavAllowPreviews, filter.fPreviews != 0);
  setFlag(kNavDontResolveAliases, filter.fDontResolveAliases != 0);
  setFlag(kNavAllowOpenPackages, filter.fOpenPackages != 0);
  setFlag(kNavSelectAllReadableItem, filter.fSelectAllReadable != 0);
  setFlag(kNavAllowMultipleFiles, filter.fMultipleFiles != 0);
  setFlag(kNavSupportPackages, filter.fSupportPackages != 0);
  if (filter.fTranslate != 0) {
    if (forSave) {
      setFlag(kNavDontAddTranslateItems, false);
      setFlag(kNavAllowStationery, true);
    } else {
      setFlag(kNavDontAutoTranslate | kNavDontAddTranslateItems, false);
    }
  } else {
    if (forSave) {
      setFlag(kNavDontAddTranslateItems, true);
      setFlag(kNavAllowStationery, false);
    } else {
      setFlag(kNavDontAutoTranslate | kNavDontAddTranslateItems, true);
    }
  }
  setFlag(kNavNoTypePopup, filter.fNoTypeMenuForOne != 0 && count == 1);

  int16_t left = -1, top = -1;
  filter.GetLocation(left, top);
  options.location.h = left;
  options.location.v = top;
  if (filter.fMessage.GetLength() > 0) options.message = NewCFString(filter.fMessage);
  if (filter.fTitle.GetLength() > 0) options.windowTitle = NewCFString(filter.fTitle);
  options.preferenceKey = filter.fPreferenceKey;

  auto parent = static_cast<WindowRef>(filter.fParentWindow);
  WindowClass windowClass = 0;
  if (parent != nullptr && (GetWindowClass(parent, &windowClass) != noErr || windowClass == kSheetWindowClass))
    parent = nullptr;
  options.parentWindow = parent;
  options.modality = parent != nullptr ? kWindowModalityWindowModal : kWindowModalityAppModal;

  options.clientName = NewClientName();
  if (forSave) {
    if (context.defaultName.GetLength() > 0) options.saveFileName = NewCFString(context.defaultName);
    options.optionFlags |= kNavPreserveSaveFileExtension;
  }
  if (count > 1) {
    CFMutableArrayRef names = CFArrayCreateMutable(kCFAllocatorDefault, count + 1, nullptr);
    for (int32_t i = 1; i <= count; ++i) {
      VText name;
      filter.GetFilter(i)->GetName(name);
      CFStringRef s = NewCFString(name);
      CFArrayAppendValue(names, s);
      CFRelease(s);
    }
    if (!forSave) {
      static const UniChar kPackages[] = u"Packages";
      CFStringRef s = CFStringCreateWithCharacters(kCFAllocatorDefault, kPackages, 8);
      CFArrayAppendValue(names, s);
      CFRelease(s);
    }
    options.popupExtension = names;
  }
  return needFilter;
}

void VNavDialogs::ReleaseDialogOptions(NavDialogCreationOptions& options) {
  CFRelease(options.message);
  CFRelease(options.windowTitle);
  CFRelease(options.clientName);
  CFRelease(options.saveFileName);
  CFRelease(options.popupExtension);
  options.message = options.windowTitle = options.clientName = options.saveFileName = nullptr;
  options.popupExtension = nullptr;
}

namespace {

// Runs a dialog that was made (err: the making's result) and fetches its reply; the options and
// the dialog are disposed of on every path.
OSStatus RunForReply(OSStatus err, NavDialogRef dialog, NavDialogCreationOptions& options, NavReplyRecord& reply) {
  std::memset(&reply, 0, sizeof reply);
  if (err == noErr) err = RunAndWait(dialog);
  if (err == noErr) err = NavDialogGetReply(dialog, &reply);
  VNavDialogs::ReleaseDialogOptions(options);
  NavDialogDispose(dialog);
  return err;
}

}  // namespace

VFile* VNavDialogs::GetFile(VFileDialogFilter* dialogFilter, VFileReceiver* receiver) {
  if (EngineCheckFreeStack(kDialogStack) < kDialogStack) return nullptr;
  VFileDialogFilter fallback;
  VNavDialogContext context;
  context.dialogFilter = dialogFilter != nullptr ? dialogFilter : &fallback;
  VFileDialogFilter& filter = *context.dialogFilter;
  MakeLocation(dialogFilter, context.location);
  EnterDialogBracket();

  NavDialogCreationOptions options;
  bool needFilter = BuildDialogOptions(context, options, false);
  NavTypeListHandle typeList = nullptr;
  if (VFileFilter* current = filter.GetFilter(filter.fCurrentIndex)) {
    int32_t n = current->CountTypes();
    if (n > 1 || (n == 1 && current->GetType(1) != kAnyFileType)) {
      n = std::min<int32_t>(n, INT16_MAX);
      typeList = NewHandleClear(Size(offsetof(NavTypeList, osType) + size_t(n) * sizeof(OSType)));
      if (typeList != nullptr) {
        NavTypeList head{kNavGenericSignature, 0, int16_t(n), {0}};
        std::memcpy(*typeList, &head, offsetof(NavTypeList, osType));
        for (int32_t i = 1; i <= n; ++i) {
          OSType mac = MacTypeOf(current->GetType(i));
          std::memcpy(*typeList + offsetof(NavTypeList, osType) + size_t(i - 1) * sizeof(OSType), &mac, sizeof mac);
        }
      }
    }
  }

  NavDialogRef dialog = nullptr;
  OSStatus err = NavCreateGetFileDialog(&options, typeList, EventUPP(), nullptr, needFilter ? FilterUPP() : nullptr,
                                        &context, &dialog);
  NavReplyRecord reply;
  err = RunForReply(err, dialog, options, reply);
  if (typeList != nullptr) DisposeHandle(typeList);

  FSRef first{};
  if (err == noErr && reply.validRecord) {
    Size actual = 0;
    err = AEGetNthPtr(&reply.selection, 1, typeFSRef, nullptr, nullptr, &first, Size(sizeof first), &actual);
    if (err == noErr && actual != Size(sizeof first)) err = paramErr;
    if (err == noErr && receiver != nullptr) {
      SInt32 count = 0;
      AECountItems(&reply.selection, &count);
      for (SInt32 i = 1; i <= count; ++i) {
        FSRef ref{};
        if (AEGetNthPtr(&reply.selection, i, typeFSRef, nullptr, nullptr, &ref, Size(sizeof ref), &actual) == noErr &&
            actual == Size(sizeof ref))
          receiver->ReceiveFile(new VFile(ref, 0, 0));
      }
    }
  } else if (err == noErr) {
    err = paramErr;
  }
  NavDisposeReply(&reply);
  LeaveDialogBracket();
  AEDisposeDesc(&context.location);
  if (err != noErr) return nullptr;
  return new VFile(first, 0, 0);
}

VFile* VNavDialogs::PutFile(const VString& defaultName, VFileDialogFilter* dialogFilter) {
  if (EngineCheckFreeStack(kDialogStack) < kDialogStack) return nullptr;
  if (dialogFilter == nullptr) return nullptr;
  VNavDialogContext context;
  context.dialogFilter = dialogFilter;
  context.defaultName.DoFromString(defaultName);
  CutNameUnits(context.defaultName, kNameLimit);
  VFileFilter* current = dialogFilter->GetFilter(dialogFilter->fCurrentIndex);
  if (current == nullptr) return nullptr;
  MakeLocation(dialogFilter, context.location);

  OSType fileType = MacTypeOf(current->GetType(1));
  OSType creator = current->GetCreator(1);
  EnterDialogBracket();
  NavDialogCreationOptions options;
  BuildDialogOptions(context, options, true);
  if (options.popupExtension != nullptr) creator = kAnyCreator;

  NavDialogRef dialog = nullptr;
  OSStatus err = NavCreatePutFileDialog(&options, fileType, creator, EventUPP(), &context, &dialog);
  if (err == kNavMissingKindStringErr) {
    UInt32 start = TickCount();
    do {
      Delay(1, nullptr);
      err = NavCreatePutFileDialog(&options, fileType, kAnyCreator, EventUPP(), &context, &dialog);
    } while (err == kNavMissingKindStringErr && TickCount() - start < 30);
  }
  NavReplyRecord reply;
  err = RunForReply(err, dialog, options, reply);

  FSRef folderRef{};
  VText name;
  VNavTranslator* translator = nullptr;
  if (err == noErr && reply.validRecord) {
    Size actual = 0;
    err = AEGetNthPtr(&reply.selection, 1, typeFSRef, nullptr, nullptr, &folderRef, Size(sizeof folderRef), &actual);
    if (err == noErr && actual != Size(sizeof folderRef)) err = paramErr;
    std::u16string units(size_t(CFStringGetLength(reply.saveFileName)), u'\0');
    if (!units.empty()) CFStringGetCharacters(reply.saveFileName, {0, CFIndex(units.size())}, units.data());
    SetPathUnits(name, units);
    CutNameUnits(name, kNameLimit);
    if (name.GetLength() == 0 && err == noErr) err = paramErr;
    if (err == noErr && (reply.translationNeeded || reply.saveFileExtensionHidden)) {
      translator = new VNavTranslator(reply, false);
    } else {
      NavDisposeReply(&reply);
    }
  } else {
    NavDisposeReply(&reply);
    if (err == noErr) err = paramErr;
  }
  LeaveDialogBracket();
  if (err != noErr) {
    delete translator;
    AEDisposeDesc(&context.location);
    return nullptr;
  }

  if (VFileFilter* chosen = dialogFilter->GetChosenFilter()) {
    VText extension;
    GetExtensionOfType(chosen->GetType(1), extension);
    if (extension.GetLength() > 0 && !name.EndsWith(extension, false)) {
      CutNameUnits(name, kNameLimit - extension.GetLength());
      name.AppendString(extension);
    }
  }
  VFolder folder(folderRef);
  VFile* file = new VFile(folder, name, 0, 0);
  file->AttachTranslator(translator, true);
  AEDisposeDesc(&context.location);
  return file;
}

void VNavDialogs::GetExtensionOfType(uint32_t type, VString& out) {
  const char16_t* ext = u"";
  switch (type) {
    case 0x5A575236: ext = u".ZW6"; break;   // 'ZWR6'
    case 0x5A575237: ext = u".ZW7"; break;   // 'ZWR7'
    case 0x5A575437: ext = u".ZWT"; break;   // 'ZWT7'
    case 0x41534338:                          // 'ASC8'
    case 0x4153434D:                          // 'ASCM'
    case 0x41534355:                          // 'ASCU'
    case 0x41534357:                          // 'ASCW'
    case 0x54455854: ext = u".txt"; break;   // 'TEXT'
    case 0x444F4335:                          // 'DOC5'
    case 0x444F4336:                          // 'DOC6'
    case 0x444F4338: ext = u".doc"; break;   // 'DOC8'
    case 0x48544D20: ext = u".htm"; break;   // 'HTM '
    case 0x48544D4C: ext = u".html"; break;  // 'HTML'
    case 0x52544620: ext = u".rtf"; break;   // 'RTF '
    case 0x5348544D: ext = u".shtm"; break;  // 'SHTM'
    default: break;
  }
  SetPathUnits(out, ext);
}

void VNavDialogs::EventCallback(NavEventCallbackMessage selector, NavCBRecPtr parms, void* userData) {
  auto* context = static_cast<VNavDialogContext*>(userData);
  if (context == nullptr || context->dialogFilter == nullptr || parms == nullptr) return;
  switch (selector) {
    case kNavCBStart: OnStart(*context, parms); break;
    case kNavCBCustomize: OnCustomize(*context, parms); break;
    case kNavCBAdjustRect: OnAdjustRect(parms); break;
    case kNavCBEvent: OnEvent(*context, parms); break;
    case kNavCBPopupMenuSelect: OnMenuSelect(*context, parms); break;
    default: break;
  }
}

Boolean VNavDialogs::ObjectFilter(AEDesc* item, void* info, void* userData, NavFilterModes) {
  auto* context = static_cast<VNavDialogContext*>(userData);
  auto* itemInfo = static_cast<NavFileOrFolderInfo*>(info);
  if (context == nullptr || context->dialogFilter == nullptr || item == nullptr) return true;
  if (item->descriptorType != typeFSRef || (itemInfo != nullptr && itemInfo->isFolder) ||
      AEGetDescDataSize(item) == 0)
    return true;
  VFileDialogFilter& filter = *context->dialogFilter;
  if (filter.fHideFiles != 0) return false;
  FSRef ref{};
  if (AEGetDescDataSize(item) != Size(sizeof ref) || AEGetDescData(item, &ref, Size(sizeof ref)) != noErr) return true;
  if (VFileFilter* chosen = filter.GetFilter(filter.fChosenIndex)) return chosen->AcceptItem(ref, &filter);
  for (int32_t i = 1; i <= filter.CountFilters(); ++i)
    if (filter.GetFilter(i)->AcceptItem(ref, &filter)) return true;
  return false;
}

}  // namespace oldmosa
