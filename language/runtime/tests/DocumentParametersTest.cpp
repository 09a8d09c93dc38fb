// Document and folder paths read from command parameters.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "language/runtime/DocumentParameters.h"
#include "language/runtime/tests/RuntimeTestSupport.h"
#include "language/values/LanguageErrorHost.h"
#include "language/values/TextCharacters.h"
#include "language/values/ValueStorage.h"
#include "language/values/ValueText.h"
#include "platform/mac/files/ColonPath.h"
#include "platform/mac/files/FileManager.h"
#include "platform/mac/nav/Navigation.h"

using namespace runtime_test;
namespace fs = std::filesystem;

namespace {

class DocumentQuietErrors : public ILanguageErrorHost {
 public:
  bool CurrentProcessSuppressesErrors() override { return true; }
};

class TestDocumentServices : public IDocumentServices {
 public:
  mosa::VFolder* RetainBaseFolder(oldmosa::VZkDatabase*) override {
    return base.empty() ? nullptr : new mosa::VFolder(mosa::VFilePath(base, true));
  }
  bool IsConfinedProcess(calcblock*) override { return confined; }
  mosa::VString GetPreferredExtension(const mosa::VString& kind) override {
    return kind.EqualToUSASCIICString("text") ? mosa::VString("txt") : mosa::VString();
  }
  std::string base;
  bool confined = false;
};

// The colon form of a host path.
std::string Colon(const fs::path& p, bool folder = false) {
  std::string out;
  EXPECT_EQ(MacPOSIXToColonPath(p.string(), folder, &out), noErr) << p;
  return out;
}

ValueCell TextParameter(const std::string& s) {
  ValueCell c;
  EXPECT_EQ(SetUnicodeTextValue(mosa::VString(s.c_str()), c), 0);
  return c;
}

class DocumentParametersTest : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    SetLanguageErrorHost(&fQuiet);
    MakeRoot(fDatabase);
    fContext = MakeContext(fDatabase.root);
    fBlock = std::make_unique<calcblock>(fContext, nullptr, -1, nullptr);
    fRoot = fs::path(testing::TempDir()) / ("zk_documents_" + std::to_string(::getpid()));
    fs::remove_all(fRoot);
    fBase = fRoot / "base";
    fs::create_directories(fBase / "sub");
    fServices.base = fBase.string() + "/";
    SetDocumentServices(&fServices);
  }
  void TearDown() override {
    for (ValueCell& c : fCells) ClearValueCell(c);
    nav::Reset();
    SetDocumentServices(nullptr);
    fBlock.reset();
    fContext->Release();
    fDatabase.root->Release();
    SetLanguageErrorHost(nullptr);
    fs::remove_all(fRoot);
    RuntimeTest::TearDown();
  }
  void Touch(const fs::path& p) { std::ofstream(p) << "x"; }
  CommandCallBlock Call(const std::vector<std::string>& texts) {
    for (ValueCell& c : fCells) ClearValueCell(c);
    fCells.clear();
    for (const std::string& t : texts) fCells.push_back(TextParameter(t));
    fPointers.clear();
    for (ValueCell& c : fCells) fPointers.push_back(&c);
    CommandCallBlock call;
    call.block = fBlock.get();
    call.parameters = fPointers.data();
    call.count = int32_t(fPointers.size());
    return call;
  }
  std::string Document() {
    ValueCell value;
    bool declared = false;
    EXPECT_TRUE(fContext->LookupVariable(kScopeProcess, PName("Document"), 0, &value, &declared, nullptr, nullptr));
    mosa::VString text;
    GetValueCellText(value, text);  // the cell shares the variable's storage
    return text.ToUTF8();
  }
  int16_t Raised() { return ResolvePendingErrors(fBlock.get()); }
  std::string Resolved(const char* text, bool folder) {
    mosa::VFilePath path;
    ResolveDocumentPath(nullptr, mosa::VString(text), path, folder);
    return path.GetPosixPath();
  }

  DocumentQuietErrors fQuiet;
  TestDocumentServices fServices;
  FakeDatabase fDatabase{"db"};
  VDBLanguageContext* fContext = nullptr;
  std::unique_ptr<calcblock> fBlock;
  std::vector<ValueCell> fCells;
  std::vector<ValueCell*> fPointers;
  fs::path fRoot, fBase;
};

TEST_F(DocumentParametersTest, RelativeTextsResolveIntoTheBaseFolder) {
  struct Case {
    const char* text;
    bool relative;
  } kinds[] = {{"", false}, {"name", true}, {":a:b", true}, {"a:b", false}, {"Disk:tmp", false}};
  for (const Case& c : kinds) EXPECT_EQ(IsRelativeLanguagePath(mosa::VString(c.text)), c.relative) << c.text;

  const std::string base = fServices.base;
  struct Path {
    std::string text;
    bool folder;
    std::string posix;
  } paths[] = {
      {"name", false, base + "name"},
      {":sub:name.txt", false, base + "sub/name.txt"},
      {"sub", true, base + "sub/"},
      {":sub:", true, base + "sub/"},
      {MacRootVolumeName() + ":tmp:x", false, "/tmp/x"},
      {"::escape", false, ""},       // climbs above the base folder
      {":sub:::escape", false, ""},  // the same from a sub-folder
      {"..", false, ""},             // no colon form
      {"Other:x", false, ""},        // an unknown volume
      {"", false, ""},
  };
  for (const Path& p : paths) EXPECT_EQ(Resolved(p.text.c_str(), p.folder), p.posix) << p.text;

  // Without a base folder relative texts designate nothing.
  fServices.base.clear();
  EXPECT_EQ(Resolved("name", false), "");
  std::unique_ptr<mosa::VFile, void (*)(mosa::VFile*)> none(GetDocumentFile(nullptr, mosa::VString("name")),
                                                           [](mosa::VFile* f) { if (f) f->Release(); });
  EXPECT_EQ(none, nullptr);
}

TEST_F(DocumentParametersTest, FileParameterRetriesWithoutOneFinalPeriod) {
  Touch(fBase / "report");
  struct Case {
    const char* text;
    bool mustExist;
    bool found;
    int16_t error;
  } cases[] = {
      {"report.", true, true, 0},
      {"report", true, true, 0},
      {"report..", false, false, 0},  // one period only
      {"missing", false, true, 0},    // a file that does not exist is still a file
      {"missing", true, false, kErrMissingDocumentCode},
  };
  for (const Case& c : cases) {
    CommandCallBlock call = Call({c.text});
    mosa::VFile* file = nullptr;
    const bool answer = GetFileParameter(call, 1, c.mustExist, file);
    EXPECT_EQ(Raised(), c.error) << c.text;
    if (c.found) {
      EXPECT_TRUE(answer) << c.text;
      ASSERT_NE(file, nullptr) << c.text;
    } else if (c.mustExist) {
      EXPECT_FALSE(answer) << c.text;
    }
    if (std::string(c.text) == "report.") EXPECT_EQ(file->GetPath().GetPosixPath(), (fBase / "report").string());
    if (std::string(c.text) == "report..") {
      ASSERT_NE(file, nullptr);
      EXPECT_FALSE(file->Exists());
    }
    if (file != nullptr) file->Release();
  }
}

TEST_F(DocumentParametersTest, DocumentWithoutExtensionTakesTheKindsExtension) {
  Touch(fBase / "notes.txt");
  Touch(fBase / "plain");
  struct Case {
    const char* text;
    const char* kind;
    bool mustExist;
    bool answer;
    fs::path document;  // empty: none
    int16_t error;
  } cases[] = {
      {"notes", "text", true, true, fBase / "notes.txt", 0},
      {"plain", "text", true, true, fBase / "plain", 0},  // exists: no retry
      {"notes", "", true, false, fs::path(), kErrMissingDocumentCode},
      {"nothing", "text", false, true, fBase / "nothing.txt", 0},
  };
  for (const Case& c : cases) {
    CommandCallBlock call = Call({c.text});
    mosa::VFile* file = nullptr;
    EXPECT_EQ(GetDocumentParameter(call, 1, mosa::VString(c.kind), c.mustExist, file, false, false), c.answer)
        << c.text;
    EXPECT_EQ(Raised(), c.error) << c.text;
    if (c.answer) {
      ASSERT_NE(file, nullptr) << c.text;
      EXPECT_EQ(Document(), Colon(c.document)) << c.text;
    }
    if (file != nullptr) file->Release();
  }
}

TEST_F(DocumentParametersTest, FolderParameterKnowsTheVolumeAndTheBaseFolder) {
  const std::string volume = MacRootVolumeName();
  struct Case {
    std::string text;
    bool volumes;
    bool mustExist;
    std::string posix;  // empty: no folder
    int16_t error;
  } cases[] = {
      {volume, true, true, "/", 0},
      {volume + ":", true, true, "/", 0},
      {volume, false, false, fServices.base + volume + "/", 0},  // a name in the base folder
      {"sub", true, true, fServices.base + "sub/", 0},
      {"gone", false, true, "", kErrMissingDocumentCode},
      {"", false, false, "", 0},
  };
  for (const Case& c : cases) {
    CommandCallBlock call = Call({c.text});
    mosa::VFolder* folder = nullptr;
    const bool answer = GetFolderParameter(call, 1, c.volumes, c.mustExist, folder);
    EXPECT_EQ(Raised(), c.error) << c.text;
    if (!c.posix.empty()) {
      EXPECT_TRUE(answer) << c.text;
      ASSERT_NE(folder, nullptr) << c.text;
      EXPECT_EQ(folder->GetPath().GetPosixPath(), c.posix) << c.text;
    } else {
      EXPECT_FALSE(answer) << c.text;
    }
    if (folder != nullptr) folder->Release();
  }
}

TEST_F(DocumentParametersTest, FindFileOrFolderDropsOnePeriod) {
  fs::create_directories(fBase / "dir");
  Touch(fBase / "file");
  struct Case {
    const char* text;
    bool found;
    bool isFolder;
    const char* after;
  } cases[] = {
      {"dir", true, true, "dir"},     {"dir.", true, true, "dir"},      {"file.", true, false, "file"},
      {"file..", false, false, "file."}, {"file:", false, false, "file:"}, {"", false, false, ""},
  };
  for (const Case& c : cases) {
    mosa::VString text(c.text);
    mosa::VFile* file = nullptr;
    mosa::VFolder* folder = nullptr;
    EXPECT_EQ(FindFileOrFolder(nullptr, text, file, folder), c.found) << c.text;
    EXPECT_EQ(folder != nullptr, c.found && c.isFolder) << c.text;
    EXPECT_EQ(file != nullptr, c.found && !c.isFolder) << c.text;
    EXPECT_EQ(text.ToUTF8(), c.after) << c.text;
    if (file != nullptr) file->Release();
    if (folder != nullptr) folder->Release();
  }
}

TEST_F(DocumentParametersTest, ConfinedProcessesStayInsideTheBaseFolder) {
  fs::create_directories(fRoot / "outside");
  Touch(fRoot / "outside" / "secret");
  Touch(fBase / "inside");
  fs::create_symlink(fRoot / "outside", fBase / "link");
  fServices.confined = true;
  struct Case {
    std::string text;
    bool allowed;
  } cases[] = {
      {"inside", true},
      {Colon(fRoot / "outside" / "secret"), false},
      {":link:secret", false},  // a link out of the folder
      {Colon(fBase / "inside"), true},
  };
  for (const Case& c : cases) {
    CommandCallBlock call = Call({c.text});
    mosa::VFile* file = nullptr;
    EXPECT_EQ(GetDocumentParameter(call, 1, mosa::VString(), true, file, false, false), c.allowed) << c.text;
    EXPECT_EQ(Raised(), c.allowed ? 0 : kErrDocumentOutsideFolders) << c.text;
    EXPECT_EQ(file != nullptr, c.allowed) << c.text;
    if (!c.allowed) EXPECT_EQ(Document(), "") << c.text;
    if (file != nullptr) file->Release();
    mosa::VFolder* folder = nullptr;
    call = Call({c.text + ":"});
    GetFolderParameter(call, 1, false, false, folder);
    Raised();
    if (folder != nullptr) folder->Release();
  }
  // Not confined: the full path is the command's choice.
  fServices.confined = false;
  CommandCallBlock call = Call({Colon(fRoot / "outside" / "secret")});
  mosa::VFile* file = nullptr;
  EXPECT_TRUE(GetDocumentParameter(call, 1, mosa::VString(), true, file, false, false));
  if (file != nullptr) file->Release();
}

TEST_F(DocumentParametersTest, EmptyTextAsksTheOpenDialog) {
  Touch(fBase / "chosen");
  FSRef chosen{};
  ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>((fBase / "chosen").c_str()), &chosen, nullptr), noErr);
  for (bool cancel : {false, true}) {
    nav::SetResponder([&](nav::ScriptedDialog& dialog) -> std::optional<nav::Answer> {
      EXPECT_FALSE(dialog.isSave());
      nav::Answer answer;
      if (!cancel) {
        answer.action = nav::Answer::kOpen;
        answer.items.push_back(chosen);
      }
      return answer;
    });
    CommandCallBlock call = Call({""});
    mosa::VFile* file = nullptr;
    EXPECT_EQ(GetDocumentParameter(call, 1, mosa::VString(), true, file, false, false), !cancel);
    EXPECT_EQ(Raised(), 0);
    EXPECT_EQ(Document(), cancel ? std::string() : Colon(fBase / "chosen"));
    EXPECT_EQ(file != nullptr, !cancel);
    if (file != nullptr) file->Release();
  }
  // An absent optional parameter is the empty text too.
  nav::SetResponder([](nav::ScriptedDialog&) -> std::optional<nav::Answer> { return nav::Answer{}; });
  CommandCallBlock call = Call({});
  mosa::VFile* file = nullptr;
  EXPECT_FALSE(GetDocumentParameter(call, 1, mosa::VString(), false, file, true, false));
  EXPECT_EQ(file, nullptr);
}

TEST_F(DocumentParametersTest, FileOrTextTakesExistingFilesAndFileURLs) {
  Touch(fBase / "a b");
  const std::string colon = Colon(fBase / "a b");
  std::string url = "file://";
  for (char ch : colon) {
    if (ch == ' ') url += "%20";
    else url += ch;
  }
  struct Case {
    std::string text;
    bool isFile;
  } cases[] = {{colon, true}, {url, true}, {"file://%zz", false}, {"a b", false}, {colon + "x", false}};
  for (const Case& c : cases) {
    CommandCallBlock call = Call({c.text});
    mosa::VString text("old");
    mosa::VFile* file = nullptr;
    GetFileOrTextParameter(call, 1, text, file);
    EXPECT_EQ(file != nullptr, c.isFile) << c.text;
    EXPECT_EQ(text.ToUTF8(), c.isFile ? std::string() : c.text) << c.text;
    if (file != nullptr) file->Release();
  }
}

}  // namespace
