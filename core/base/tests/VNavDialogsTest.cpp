// Open and save dialogs against the scripted Navigation Services user: chosen files, cancels,
// extra buttons, the type menu, saves completed on close, long names and the host brackets.
#include "core/base/files/VNavDialogs.h"

#include <map>
#include <memory>
#include <vector>

#include "core/base/files/VFileDialogFilter.h"
#include "core/base/files/VFileFilter.h"
#include "core/base/files/VFileTypeRegistry.h"
#include "core/base/files/VFolder.h"
#include "core/base/streams/StreamErrors.h"
#include "core/base/system/VSystem.h"
#include "core/base/tests/FileTestSupport.h"
#include "core/base/values/EngineHostLink.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/nav/Navigation.h"
#include "platform/mac/resources/ResourceManager.h"
#include "platform/wm/WindowServer.h"

using namespace oldmosa;

namespace {

// The application engine's host as the dialogs see it.
struct FakeHost {
  std::map<int16_t, int> calls;
  std::vector<int16_t> order;  // brackets and runs, in order
  int32_t freeStack = 1 << 20;
  std::vector<std::pair<int32_t, int32_t>> sleeps;  // process, ticks
  int busySteps = 0;
};
FakeHost* gHost = nullptr;

int16_t OlderEntry(int16_t selector, PluginCallBlock* data) {
  auto& block = *data;
  ++gHost->calls[selector];
  switch (selector) {
    case -255: block.param2 = gHost->freeStack; break;
    case -147:
    case -148:
      gHost->order.push_back(selector);
      break;
    case -91: block.param1 = 7; break;
    case -89: gHost->sleeps.emplace_back(PluginWord32(block.param1), PluginWord32(block.param2)); break;
    default: break;
  }
  return 0;
}

int16_t NewerEntry(int16_t selector, PluginCallBlockEx* data) {
  auto& block = *data;
  ++gHost->calls[selector];
  if (selector == -663) {
    gHost->order.push_back(selector);
    reinterpret_cast<void (*)(void*)>(block.pointer1)(reinterpret_cast<void*>(block.pointer2));
  }
  return 0;
}

class Receiver : public VFileReceiver {
 public:
  void ReceiveFile(VFile* file) override { files.emplace_back(file); }
  std::vector<std::unique_ptr<VFile>> files;
};

class VNavDialogsTest : public FileClassTest {
 protected:
  void SetUp() override {
    FileClassTest::SetUp();
    wm::WindowServer::shared().reset();
    nav::Reset();
    gHost = &host_;
    SetHostEntries(&OlderEntry, &NewerEntry);
    static VEngineBusyDelegate delegate;
    delegate.step = [](void*) { ++gHost->busySteps; };
    SetEngineBusyDelegate(&delegate);
    cfBefore_ = CFLiveObjectCount();
  }
  void TearDown() override {
    EXPECT_EQ(nav::LiveDialogCount(), 0);
    EXPECT_EQ(CFLiveObjectCount(), cfBefore_);
    // Every bracket that opened was closed, and each dialog ran inside its bracket.
    int depth = 0;
    for (int16_t s : host_.order) {
      if (s == -147) {
        EXPECT_EQ(depth++, 0);
      } else if (s == -148) {
        EXPECT_EQ(--depth, 0);
      } else if (s == -663) {
        EXPECT_EQ(depth, 1);
      }
    }
    EXPECT_EQ(depth, 0);
    nav::Reset();
    SetEngineBusyDelegate(nullptr);
    SetHostEntries(nullptr, nullptr);
    gHost = nullptr;
    FileClassTest::TearDown();
  }

  FSRef Ref(const std::string& name) {
    FSRef ref{};
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(Path(name).c_str()), &ref, nullptr), noErr) << name;
    return ref;
  }
  FSRef DirRef() {
    FSRef ref{};
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(dir_.c_str()), &ref, nullptr), noErr);
    return ref;
  }
  static std::string Posix(VPath& path) {
    VText out;
    path.GetPOSIXPath(out);
    return Utf8(out);
  }
  static VFileFilter* Filter(const char* name, uint32_t type, uint32_t creator = 0) {
    return new VFileFilter(name, type, creator);
  }
  int Brackets() const {
    auto it = host_.calls.find(-147);
    return it == host_.calls.end() ? 0 : it->second;
  }

  FakeHost host_;
  CFIndex cfBefore_ = 0;
};

nav::Answer Open(std::vector<FSRef> items) {
  nav::Answer a;
  a.action = nav::Answer::kOpen;
  a.items = std::move(items);
  return a;
}

nav::Answer Save(const FSRef& folder, std::u16string name) {
  nav::Answer a;
  a.action = nav::Answer::kSave;
  a.folder = folder;
  a.name = std::move(name);
  return a;
}

TEST_F(VNavDialogsTest, OpenGivesTheFirstChosenFileAndEveryFileToTheReceiver) {
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) WriteFile(Path(name), "x");
  VFileDialogFilter filter;
  filter.fMultipleFiles = 1;
  std::vector<FSRef> chosen = {Ref("b.txt"), Ref("a.txt"), Ref("c.txt")};
  nav::SetResponder([&](nav::ScriptedDialog& d) -> std::optional<nav::Answer> {
    EXPECT_FALSE(d.isSave());
    EXPECT_EQ((d.options().optionFlags & kNavAllowMultipleFiles) != 0, filter.fMultipleFiles != 0);
    return Open(chosen);
  });
  Receiver receiver;
  std::unique_ptr<VFile> file(VNavDialogs::GetFile(&filter, &receiver));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(Posix(*file), Path("b.txt"));
  EXPECT_EQ(file->GetState(), kPathClosed);
  ASSERT_EQ(receiver.files.size(), 3u);
  EXPECT_EQ(Posix(*receiver.files[0]), Path("b.txt"));
  EXPECT_EQ(Posix(*receiver.files[1]), Path("a.txt"));
  EXPECT_EQ(Posix(*receiver.files[2]), Path("c.txt"));
  EXPECT_NE(receiver.files[0].get(), file.get());
  EXPECT_EQ(Brackets(), 1);

  // One file only when the filter does not allow several.
  filter.fMultipleFiles = 0;
  Receiver single;
  std::unique_ptr<VFile> one(VNavDialogs::GetFile(&filter, &single));
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(single.files.size(), 1u);
}

TEST_F(VNavDialogsTest, EveryCancelGivesNullWithTheBracketClosed) {
  WriteFile(Path("a.txt"), "x");
  FSRef a = Ref("a.txt");
  struct Case {
    const char* what;
    bool responder;
    std::optional<nav::Answer> answer;
    int32_t freeStack;
    int brackets;
  } cases[] = {
      {"no responder", false, std::nullopt, 1 << 20, 1},
      {"no answer", true, std::nullopt, 1 << 20, 1},
      {"cancel", true, nav::Answer{}, 1 << 20, 1},
      {"open with nothing chosen", true, Open({}), 1 << 20, 1},
      {"too little stack", true, Open({a}), 11999, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host_.calls.clear();
    host_.freeStack = c.freeStack;
    if (c.responder) {
      nav::SetResponder([&](nav::ScriptedDialog&) { return c.answer; });
    } else {
      nav::SetResponder(nullptr);
    }
    VFileDialogFilter filter;
    filter.AddFilter(Filter("Text", 'TEXT'));
    Receiver receiver;
    EXPECT_EQ(VNavDialogs::GetFile(&filter, &receiver), nullptr);
    EXPECT_TRUE(receiver.files.empty());
    EXPECT_EQ(VNavDialogs::PutFile(Text("x"), &filter), nullptr);
    EXPECT_EQ(Brackets(), 2 * c.brackets);
    EXPECT_EQ(host_.calls[-148], 2 * c.brackets);
  }
}

TEST_F(VNavDialogsTest, WithoutAHostTheDialogRunsDirectlyAndTheStackIsMeasured) {
  SetHostEntries(nullptr, nullptr);
  EXPECT_GT(EngineCheckFreeStack(12000), 12000);
  WriteFile(Path("a.txt"), "x");
  FSRef a = Ref("a.txt");
  nav::SetResponder([&](nav::ScriptedDialog&) { return Open({a}); });
  std::unique_ptr<VFile> file(VNavDialogs::GetFile(nullptr, nullptr));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(Posix(*file), Path("a.txt"));
}

TEST_F(VNavDialogsTest, WaitingForTheUserSleepsAndCallsTheBusyHook) {
  WriteFile(Path("a.txt"), "x");
  FSRef a = Ref("a.txt");
  nav::SetResponder([&](nav::ScriptedDialog&) {
    nav::Answer answer = Open({a});
    answer.pollsBeforeAnswer = 3;
    return std::optional<nav::Answer>(answer);
  });
  std::unique_ptr<VFile> file(VNavDialogs::GetFile(nullptr, nullptr));
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(host_.sleeps.size(), 3u);
  for (auto [process, ticks] : host_.sleeps) {
    EXPECT_EQ(process, 7);  // the current process, asked of the host
    EXPECT_EQ(ticks, 120);
  }
  EXPECT_EQ(host_.busySteps, 3);
}

TEST_F(VNavDialogsTest, OptionsFollowTheDialogFilter) {
  struct Case {
    bool save;
    uint8_t translate;
    NavDialogOptionFlags set, cleared;
  } cases[] = {
      {false, 1, 0, kNavDontAutoTranslate | kNavDontAddTranslateItems},
      {false, 0, kNavDontAutoTranslate | kNavDontAddTranslateItems, 0},
      {true, 1, kNavAllowStationery | kNavPreserveSaveFileExtension, kNavDontAddTranslateItems},
      {true, 0, kNavDontAddTranslateItems | kNavPreserveSaveFileExtension, kNavAllowStationery},
  };
  for (const Case& c : cases) {
    VFileDialogFilter filter;
    filter.fTranslate = c.translate;
    filter.fMultipleFiles = 0;
    filter.fSupportPackages = 1;
    filter.fLeft = 40;
    filter.fTop = 50;
    filter.fPreferenceKey = 77;
    VNavDialogContext context;
    context.dialogFilter = &filter;
    NavDialogCreationOptions options;
    EXPECT_FALSE(VNavDialogs::BuildDialogOptions(context, options, c.save));
    EXPECT_EQ(options.optionFlags & c.set, c.set);
    EXPECT_EQ(options.optionFlags & c.cleared, 0u);
    EXPECT_EQ(options.optionFlags & (kNavAllowMultipleFiles | kNavSupportPackages), kNavSupportPackages);
    EXPECT_EQ(options.location.h, 40);
    EXPECT_EQ(options.location.v, 50);
    EXPECT_EQ(options.preferenceKey, 77u);
    EXPECT_EQ(options.message, nullptr);
    EXPECT_EQ(options.popupExtension, nullptr);
    EXPECT_EQ(options.modality, kWindowModalityAppModal);
    VNavDialogs::ReleaseDialogOptions(options);
  }

  // Texts, the type menu with "Packages" for opening, the object filter, the parent window.
  VFileDialogFilter filter;
  filter.fMessage.DoFromString(Text("Pick one"));
  filter.fTitle.DoFromString(Text("Open"));
  filter.AddFilter(Filter("Text", 'TEXT'));
  filter.AddFilter(Filter("Web", 'HTML'));
  Rect bounds{100, 100, 200, 200};
  WindowRef document = nullptr, sheet = nullptr;
  CreateNewWindow(kDocumentWindowClass, 0, &bounds, &document);
  CreateNewWindow(kSheetWindowClass, 0, &bounds, &sheet);
  filter.fParentWindow = document;
  VNavDialogContext context;
  context.dialogFilter = &filter;
  context.defaultName.DoFromString(Text("untitled"));
  for (bool save : {false, true}) {
    NavDialogCreationOptions options;
    EXPECT_TRUE(VNavDialogs::BuildDialogOptions(context, options, save));
    nav::ScriptedDialog view(nullptr);
    EXPECT_EQ(view.text(options.message), u"Pick one");
    EXPECT_EQ(view.text(options.windowTitle), u"Open");
    ASSERT_EQ(CFArrayGetCount(options.popupExtension), save ? 2 : 3);
    EXPECT_EQ(view.text(static_cast<CFStringRef>(CFArrayGetValueAtIndex(options.popupExtension, 1))), u"Web");
    if (!save) {
      EXPECT_EQ(view.text(static_cast<CFStringRef>(CFArrayGetValueAtIndex(options.popupExtension, 2))), u"Packages");
    }
    EXPECT_EQ(view.text(options.saveFileName), save ? u"untitled" : u"");
    EXPECT_EQ(options.parentWindow, document);
    EXPECT_EQ(options.modality, kWindowModalityWindowModal);
    EXPECT_EQ(options.optionFlags & kNavNoTypePopup, 0u);
    VNavDialogs::ReleaseDialogOptions(options);
  }
  // A sheet is no parent; one filter hides the type menu; identifiers need the object filter.
  filter.fParentWindow = sheet;
  VFileDialogFilter one;
  VFileFilter* typed = Filter("Typed", 'TEXT');
  one.AddFilter(typed);
  one.fParentWindow = sheet;
  context.dialogFilter = &one;
  NavDialogCreationOptions options;
  EXPECT_FALSE(VNavDialogs::BuildDialogOptions(context, options, false));
  EXPECT_EQ(options.parentWindow, nullptr);
  EXPECT_EQ(options.modality, kWindowModalityAppModal);
  EXPECT_NE(options.optionFlags & kNavNoTypePopup, 0u);
  VNavDialogs::ReleaseDialogOptions(options);
  typed->AddIdentifier(Text("public.plain-text"));
  EXPECT_TRUE(VNavDialogs::BuildDialogOptions(context, options, false));
  VNavDialogs::ReleaseDialogOptions(options);
  DisposeWindow(document);
  DisposeWindow(sheet);
}

TEST_F(VNavDialogsTest, TheClientNameComesFromTheApplicationsKindResource) {
  FSRef dir = DirRef(), file{};
  ASSERT_EQ(FSCreateResourceFile(&dir, 3, u"app", 0, nullptr, 0, nullptr, &file, nullptr), noErr);
  ResFileRefNum refNum = 0;
  ASSERT_EQ(FSOpenResourceFile(&file, 0, nullptr, 3, &refNum), noErr);
  auto kindResource = [](uint32_t kind, int16_t count, const std::string& name, size_t cut, bool swapped) {
    std::string bytes(8, '\0');
    uint32_t k = swapped ? __builtin_bswap32(kind) : kind;
    int16_t n = swapped ? int16_t(__builtin_bswap16(uint16_t(count))) : count;
    std::memcpy(&bytes[6], &n, 2);
    bytes.append(reinterpret_cast<const char*>(&k), 4);
    bytes.push_back(char(name.size()));
    bytes += name;
    bytes.resize(bytes.size() - cut);
    Handle h = NewHandle(Size(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    return h;
  };
  struct Case {
    uint32_t kind;
    int16_t count;
    size_t cut;
    bool swapped;
    std::u16string expected;
  } cases[] = {
      {'apnm', 1, 0, false, u"Zk Application"},
      {'apnm', 1, 0, true, u"Zk Application"},
      {'apnm', 0, 0, false, u""},
      {'ftyp', 1, 0, false, u""},
      {'apnm', 1, 1, false, u""},  // the name runs past the end
  };
  VFileDialogFilter filter;
  VNavDialogContext context;
  context.dialogFilter = &filter;
  for (const Case& c : cases) {
    Handle h = kindResource(c.kind, c.count, "Zk Application", c.cut, c.swapped);
    AddResource(h, 'kind', 9000, reinterpret_cast<const unsigned char*>(""));
    ASSERT_EQ(ResError(), noErr);
    NavDialogCreationOptions options;
    VNavDialogs::BuildDialogOptions(context, options, false);
    EXPECT_EQ(nav::ScriptedDialog(nullptr).text(options.clientName), c.expected);
    VNavDialogs::ReleaseDialogOptions(options);
    RemoveResource(h);
    DisposeHandle(h);
  }
  CloseResFile(refNum);
}

TEST_F(VNavDialogsTest, TheOpenDialogGetsTheCurrentFilterTypesAndTheLocation) {
  VFileDialogFilter filter;
  VFileFilter* text = Filter("Text", 'TEXT');
  text->AddType('PDF ', 0);
  filter.AddFilter(text);
  filter.AddFilter(Filter("Any", kAnyFileType));
  VFolder folder(Colon(""));
  filter.fLocation = &folder;
  std::vector<OSType> types;
  std::optional<FSRef> location;
  std::optional<NavMenuItemSpec> selected;
  nav::SetResponder([&](nav::ScriptedDialog& d) -> std::optional<nav::Answer> {
    types = d.typeList();
    location = d.location();
    selected = d.selectedMenuItem();
    return std::nullopt;
  });
  EXPECT_EQ(VNavDialogs::GetFile(&filter, nullptr), nullptr);
  EXPECT_EQ(types, (std::vector<OSType>{'TEXT', 'PDF '}));
  ASSERT_TRUE(location.has_value());
  FSRef dir = DirRef();
  EXPECT_EQ(FSCompareFSRefs(&*location, &dir), noErr);
  ASSERT_TRUE(selected.has_value());
  EXPECT_EQ(selected->menuCreator, OSType('extn'));
  EXPECT_EQ(selected->menuType, 0u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(selected->menuItemName + 1), selected->menuItemName[0]), "Text");

  // '????' alone gives no type list; the second filter is selected.
  filter.fCurrentIndex = 2;
  filter.fLocation = nullptr;
  EXPECT_EQ(VNavDialogs::GetFile(&filter, nullptr), nullptr);
  EXPECT_TRUE(types.empty());
  EXPECT_FALSE(location.has_value());
  EXPECT_EQ(selected->menuType, 1u);
}

TEST_F(VNavDialogsTest, ExtraButtonsSitSideBySideAndTheSecondCancels) {
  VFileDialogFilter filter;
  filter.SetButtonTitle(1, Text("Options"));
  filter.SetButtonTitle(2, Text("A much longer title"));
  WriteFile(Path("a.txt"), "x");
  FSRef a = Ref("a.txt");
  Rect area{}, first{}, second{};
  bool pressed = false, cancelled = false;
  nav::SetResponder([&](nav::ScriptedDialog& d) -> std::optional<nav::Answer> {
    std::vector<ControlRef> controls = d.customControls();
    EXPECT_EQ(controls.size(), 2u);
    if (controls.size() != 2) return std::nullopt;
    area = d.customArea();
    GetControlBounds(controls[0], &first);
    GetControlBounds(controls[1], &second);
    pressed = d.pressCustomControl(2);
    cancelled = d.cancelledByClient();
    return Open({a});  // too late: the button ended the dialog
  });
  EXPECT_EQ(VNavDialogs::GetFile(&filter, nullptr), nullptr);
  EXPECT_TRUE(pressed);
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(filter.GetClickedButton(), 2);
  EXPECT_GE(area.right - area.left, 236);
  EXPECT_GE(area.bottom - area.top, 44);
  EXPECT_EQ(first.left, area.left + 12);
  EXPECT_EQ(first.top, area.top + 12);
  EXPECT_EQ(second.left, first.right + 12);
  EXPECT_EQ(second.top, first.top);
  EXPECT_GT(second.right - second.left, first.right - first.left);  // sized to its title

  // The first button of a save dialog.
  filter.SetClickedButton(0);
  filter.AddFilter(Filter("Text", 'TEXT'));
  nav::SetResponder([&](nav::ScriptedDialog& d) -> std::optional<nav::Answer> {
    d.pressCustomControl(1);
    return Save(DirRef(), u"x");
  });
  EXPECT_EQ(VNavDialogs::PutFile(Text("x"), &filter), nullptr);
  EXPECT_EQ(filter.GetClickedButton(), 1);
}

TEST_F(VNavDialogsTest, TheTypeMenuChoosesTheFilterAndPackagesHidesFiles) {
  WriteFile(Path("a.txt"), "x");
  WriteFile(Path("b.pdf"), "x");
  FSRef a = Ref("a.txt"), b = Ref("b.pdf");
  VFileDialogFilter filter;
  VFileFilter* text = Filter("Text", 'TEXT');
  text->SetExtension('TEXT', Text("txt"));
  VFileFilter* pdf = Filter("PDF", 'PDF ');
  pdf->SetExtension('PDF ', Text("pdf"));
  filter.AddFilter(text);
  filter.AddFilter(pdf);
  struct Case {
    int entry;  // 0: none chosen
    bool showsA, showsB;
    int16_t chosenIndex;
    uint8_t hideFiles;
  } cases[] = {
      {0, true, true, 0, 0},
      {1, true, false, 1, 0},
      {2, false, true, 2, 0},
      {3, false, false, 3, 1},  // "Packages"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    filter.fChosenIndex = 0;
    filter.fHideFiles = 0;
    bool showsA = false, showsB = false, hasFilter = false, showsFolder = false;
    std::vector<std::u16string> entries;
    nav::SetResponder([&](nav::ScriptedDialog& d) -> std::optional<nav::Answer> {
      hasFilter = d.hasObjectFilter();
      entries = d.menuEntries();
      if (c.entry != 0) d.chooseMenuEntry(c.entry);
      showsA = d.shows(a);
      showsB = d.shows(b);
      showsFolder = d.shows(DirRef());
      return Open({a, b});
    });
    Receiver receiver;
    std::unique_ptr<VFile> file(VNavDialogs::GetFile(&filter, &receiver));
    EXPECT_TRUE(hasFilter);
    EXPECT_EQ(entries, (std::vector<std::u16string>{u"Text", u"PDF", u"Packages"}));
    EXPECT_EQ(showsA, c.showsA);
    EXPECT_EQ(showsB, c.showsB);
    EXPECT_TRUE(showsFolder);  // folders are always shown
    EXPECT_EQ(filter.fChosenIndex, c.chosenIndex);
    EXPECT_EQ(filter.fHideFiles, c.hideFiles);
    // Only the items the dialog shows can be chosen.
    EXPECT_EQ(file != nullptr, c.showsA || c.showsB);
    EXPECT_EQ(receiver.files.size(), size_t(c.showsA) + size_t(c.showsB) > 0 ? 1u : 0u);
  }
}

TEST_F(VNavDialogsTest, TheTypeMenuCallbackSetsTheChosenTypeAndCreator) {
  VFileDialogFilter filter;
  filter.AddFilter(Filter("Text", 'TEXT', 'ttxt'));
  filter.AddFilter(Filter("Web", 'HTML', 'MOSS'));
  VNavDialogContext context;
  context.dialogFilter = &filter;
  struct Case {
    OSType creator, type;
    uint32_t chosenType, chosenCreator;
    int16_t chosenIndex;
    uint8_t hideFiles;
  } cases[] = {
      {'extn', 1, 'HTML', 'MOSS', 2, 0},
      {'extn', 0, 'TEXT', 'ttxt', 1, 0},
      {'extn', 2, 'TEXT', 'ttxt', 3, 1},       // "Packages" keeps the last type
      {'sys ', 'PDF ', 'PDF ', 'sys ', 0, 0},  // a system entry
  };
  for (const Case& c : cases) {
    NavMenuItemSpec item{};
    item.menuCreator = c.creator;
    item.menuType = c.type;
    NavCBRec parms{};
    parms.eventData.eventDataParms.param = &item;
    VNavDialogs::EventCallback(kNavCBPopupMenuSelect, &parms, &context);
    EXPECT_EQ(context.chosenType, c.chosenType);
    EXPECT_EQ(context.chosenCreator, c.chosenCreator);
    EXPECT_EQ(filter.fChosenIndex, c.chosenIndex);
    EXPECT_EQ(filter.fHideFiles, c.hideFiles);
  }
  // No context: nothing happens (and nothing crashes).
  NavCBRec parms{};
  VNavDialogs::EventCallback(kNavCBPopupMenuSelect, &parms, nullptr);
  EXPECT_TRUE(VNavDialogs::ObjectFilter(nullptr, nullptr, nullptr, 0));
}

TEST_F(VNavDialogsTest, SaveGivesANewFileWithTheChosenExtension) {
  VFileDialogFilter filter;
  filter.AddFilter(Filter("Text", 'TEXT', 'ttxt'));
  filter.AddFilter(Filter("Web", 'HTML', 'MOSS'));
  filter.AddFilter(Filter("Other", 'ZZZZ', 'MOSS'));
  struct Case {
    int entry;
    std::u16string name, expected;
  } cases[] = {
      {0, u"report", u"report.txt"},
      {0, u"report.txt", u"report.txt"},
      {0, u"report.TXT", u"report.TXT"},
      {2, u"page", u"page.html"},
      {2, u"page.htm", u"page.htm.html"},
      {3, u"data", u"data"},
  };
  FSRef dir = DirRef();
  for (const Case& c : cases) {
    filter.fChosenIndex = 0;
    OSType type = 0, creator = 0;
    std::u16string shownName;
    nav::SetResponder([&](nav::ScriptedDialog& d) -> std::optional<nav::Answer> {
      EXPECT_TRUE(d.isSave());
      type = d.fileType();
      creator = d.fileCreator();
      shownName = d.text(d.options().saveFileName);
      if (c.entry != 0) d.chooseMenuEntry(c.entry);
      return Save(dir, c.name);
    });
    std::unique_ptr<VFile> file(VNavDialogs::PutFile(Text("untitled"), &filter));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(type, OSType('TEXT'));
    EXPECT_EQ(creator, OSType('****'));  // a type menu: any creator
    EXPECT_EQ(shownName, u"untitled");
    VText name;
    file->GetName(name);
    EXPECT_EQ(PathUnits(name), c.expected);
    EXPECT_FALSE(file->Exists());
    EXPECT_EQ(file->GetTranslator(), nullptr);
  }
  // One filter: its own creator.
  VFileDialogFilter single;
  single.AddFilter(Filter("Text", 'TEXT', 'ttxt'));
  OSType creator = 0;
  nav::SetResponder([&](nav::ScriptedDialog& d) -> std::optional<nav::Answer> {
    creator = d.fileCreator();
    return Save(dir, u"one");
  });
  std::unique_ptr<VFile> file(VNavDialogs::PutFile(Text(""), &single));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(creator, OSType('ttxt'));
  // No filter at the current index: no dialog.
  single.fCurrentIndex = 2;
  EXPECT_EQ(VNavDialogs::PutFile(Text("x"), &single), nullptr);
  EXPECT_EQ(VNavDialogs::PutFile(Text("x"), nullptr), nullptr);
}

TEST_F(VNavDialogsTest, TheTranslatorCompletesTheSaveWhenTheWrittenFileCloses) {
  VFileDialogFilter filter;
  filter.AddFilter(Filter("Text", 'TEXT'));
  FSRef dir = DirRef();
  struct Case {
    bool translation, hidden;
    OSErr completeResult;
    bool translator;
    VError closeResult;
  } cases[] = {
      {false, false, noErr, false, 0},
      {true, false, noErr, true, 0},
      {false, true, noErr, true, 0},
      {false, true, -36, true, kErrFinalStep},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    nav::SetCompleteSaveResult(c.completeResult);
    int before = nav::CompleteSaveCount();
    std::u16string name = u"doc" + std::u16string(1, char16_t(u'0' + n++));
    nav::SetResponder([&](nav::ScriptedDialog&) {
      nav::Answer a = Save(dir, name);
      a.translationNeeded = c.translation;
      a.extensionHidden = c.hidden;
      return std::optional<nav::Answer>(a);
    });
    std::unique_ptr<VFile> file(VNavDialogs::PutFile(Text("x"), &filter));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetTranslator() != nullptr, c.translator);
    if (file->GetTranslator() != nullptr) {
      EXPECT_EQ(file->GetTranslator()->GetKind(), 0x4E415649u);
    }
    EXPECT_FALSE(file->Exists());
    ASSERT_EQ(file->Create(false), 0);
    ASSERT_EQ(file->Write("hello", 5), 0);
    EXPECT_EQ(nav::CompleteSaveCount(), before);
    EXPECT_EQ(file->Close(true), c.closeResult);
    EXPECT_EQ(nav::CompleteSaveCount(), before + (c.translator ? 1 : 0));
    if (c.translator) {
      EXPECT_EQ(nav::LastCompleteSaveOption(), kNavTranslateInPlace);
    }
    EXPECT_EQ(ReadFile(Path(std::string(name.begin(), name.end()) + ".txt")), "hello");
    // A file only opened for reading completes nothing.
    ASSERT_EQ(file->Open(1, false), 0);
    EXPECT_EQ(file->Close(true), 0);
    EXPECT_EQ(nav::CompleteSaveCount(), before + (c.translator ? 1 : 0));
  }
}

TEST_F(VNavDialogsTest, TheTranslatorKeepsItsPointersAndOption) {
  NavReplyRecord reply;
  std::memset(&reply, 0, sizeof reply);
  AECreateList(nullptr, 0, false, &reply.selection);
  reply.validRecord = true;
  reply.saveFileName = CFStringCreateWithCharacters(kCFAllocatorDefault, u"n", 1);
  auto* translator = new VNavTranslator(reply, false);  // takes the reply over
  int a = 0, b = 0;
  EXPECT_EQ(translator->SetFirstPointer(&a), translator);
  EXPECT_EQ(translator->SetSecondPointer(&b), translator);
  EXPECT_EQ(translator->GetFirstPointer(), &a);
  EXPECT_EQ(translator->GetSecondPointer(), &b);
  EXPECT_EQ(translator->SetTranslateCopy(true), translator);
  EXPECT_TRUE(translator->CompleteSave());
  EXPECT_EQ(nav::LastCompleteSaveOption(), kNavTranslateCopy);
  VFileTranslator* base = translator;
  delete base;  // disposes of the reply: no CF object left (checked on tear-down)
}

TEST_F(VNavDialogsTest, NamesAreCutAt255UnitsWithoutSplittingAPair) {
  VFileDialogFilter filter;
  filter.AddFilter(Filter("Text", 'TEXT'));
  FSRef dir = DirRef();
  // 254 'a' then a surrogate pair (units 255 and 256), then more.
  std::u16string longName = std::u16string(254, u'a') + u"\U0001F600" + std::u16string(40, u'b');
  std::u16string shown;
  std::u16string answered = std::u16string(250, u'c') + u"\U0001F600" + u"dd";  // 254 units
  nav::SetResponder([&](nav::ScriptedDialog& d) -> std::optional<nav::Answer> {
    shown = d.text(d.options().saveFileName);
    return Save(dir, answered);
  });
  VText defaultName;
  SetPathUnits(defaultName, longName);
  std::unique_ptr<VFile> file(VNavDialogs::PutFile(defaultName, &filter));
  EXPECT_EQ(shown, std::u16string(254, u'a'));
  ASSERT_NE(file, nullptr);
  VText name;
  file->GetName(name);
  // ".txt" must fit: the name is shortened before it, at a whole character.
  EXPECT_EQ(PathUnits(name), std::u16string(250, u'c') + u".txt");

  // The helper on its own.
  struct Case {
    std::u16string in;
    int32_t limit;
    std::u16string out;
  } cases[] = {
      {u"abc", 5, u"abc"},
      {u"abc", 2, u"ab"},
      {u"a\U0001F600", 2, u"a"},
      {u"a\U0001F600", 3, u"a\U0001F600"},
      {u"\U0001F600", 1, u""},
  };
  for (const Case& c : cases) {
    VText t;
    SetPathUnits(t, c.in);
    CutNameUnits(t, c.limit);
    EXPECT_EQ(PathUnits(t), c.out);
  }
}

TEST_F(VNavDialogsTest, AMissingKindStringIsRetriedForThirtyTicks) {
  VFileDialogFilter filter;
  filter.AddFilter(Filter("Text", 'TEXT', 'ttxt'));
  FSRef dir = DirRef();
  OSType creator = 0;
  nav::SetResponder([&](nav::ScriptedDialog& d) -> std::optional<nav::Answer> {
    creator = d.fileCreator();
    return Save(dir, u"kept");
  });
  nav::FailNextPutDialogs(3);
  std::unique_ptr<VFile> file(VNavDialogs::PutFile(Text("x"), &filter));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(creator, OSType('****'));  // asked again with any creator

  uint32_t start = wm::WindowServer::shared().ticks();
  nav::FailNextPutDialogs(1000);
  EXPECT_EQ(VNavDialogs::PutFile(Text("x"), &filter), nullptr);
  uint32_t spent = wm::WindowServer::shared().ticks() - start;
  EXPECT_GE(spent, 30u);
  EXPECT_LE(spent, 31u);
  nav::FailNextPutDialogs(1, -108);  // another error: no retry
  EXPECT_EQ(VNavDialogs::PutFile(Text("x"), &filter), nullptr);
  nav::FailNextPutDialogs(0);
}

TEST_F(VNavDialogsTest, TheSystemObjectForwardsToTheDialogs) {
  WriteFile(Path("a.txt"), "x");
  FSRef a = Ref("a.txt");
  VSystem sys;
  VFileDialogFilter filter;
  filter.AddFilter(Filter("Text", 'TEXT'));
  nav::SetResponder([&](nav::ScriptedDialog& d) -> std::optional<nav::Answer> {
    if (d.isSave()) return Save(DirRef(), u"out");
    return Open({a});
  });
  std::unique_ptr<VFile> opened(sys.GetFile(&filter));
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(Posix(*opened), Path("a.txt"));
  std::unique_ptr<VFile> saved(sys.PutFile(Text("out"), &filter));
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(Posix(*saved), Path("out.txt"));
  nav::SetResponder(nullptr);
  EXPECT_EQ(sys.GetFile(&filter), nullptr);
}

}  // namespace

namespace {

TEST_F(VNavDialogsTest, FolderListingsStepTheEngineBusyHookOncePerItem) {
  for (const char* name : {"a", "b", "c"}) WriteFile(Path(name), "x");
  VFolder folder(Colon(""));
  std::unique_ptr<std::vector<VText>> paths(ListFilePaths(folder, false, nullptr));
  ASSERT_EQ(paths->size(), 3u);
  EXPECT_EQ(host_.busySteps, 3);
}

}  // namespace
