// The web language over a real database in a web process: a record's and a variable's stored PNG
// sent as stored (a record's refused outside the table's read group), form variables, tag expressions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "app/database/DemoDatabase.h"
#include "app/database/ProcessContexts.h"
#include "app/database/VZkDatabase_application.h"
#include "app/startup/VZkApplication.h"
#include "app/tests/AppTestSupport.h"
#include "database/VDBTableContext.h"
#include "language/runtime/DataSources.h"
#include "language/runtime/LanguageProcesses.h"
#include "language/runtime/ProcessScheduler.h"
#include "platform/mosa/graphics/VPicture.h"
#include "platform/task/TickClock.h"
#include "server/web/WebLanguageRuntime.h"
#include "tools/testsupport/ProgramPaths.h"

namespace zkapp::test {
namespace {

template <class T>
using Ref = mosa::VRefPtr<T>;

using WebBody = std::function<void()>;
void RunWebBody(taskuser*, void* parameters) { (*static_cast<WebBody*>(parameters))(); }

int16_t gDeniedTable = 0;
// Table gDeniedTable is readable by group 15999 only (nobody's).
int16_t DenyOneTable(int16_t table, TableAccess access) {
  return table == gDeniedTable && access == TableAccess::kRead ? int16_t(15999) : int16_t(0);
}

class WebLanguageRuntimeTest : public InitialisedPackageTest {
 protected:
  void TearDown() override {
    SetTableAccessGroupProvider(nullptr);
    InitialisedPackageTest::TearDown();
  }

  // The demo (with its customer's photo) opened as the current database.
  VZkDatabase_application_impl* OpenDemo() {
    const std::string sources = ZK_DEMO_SOURCES;
    DemoDatabaseSources demo{sources + "/StructureDefinition.xml", sources + "/OnStartup.txt"};
    demo.pictureRecords = {{"Customers", "Photo", sources + "/Photo.png", "ID", 1}};
    // Echo answers its $1.
    std::ofstream(fRoot / "Echo.txt") << "$0:=$1\n";
    demo.projectMethods = {{"Hello", sources + "/Hello.txt", true},
                           {"Total", sources + "/Total.txt", false},
                           {"Echo", (fRoot / "Echo.txt").string(), true}};
    std::string package, error;
    EXPECT_TRUE(MakeDemoDatabase((fRoot / "out").string(), demo, &package, nullptr, &error)) << error;
    Ref<VDatabaseStartupParameters> parameters(new VDatabaseStartupParameters());
    Ref<mosa::VFile> structure(new mosa::VFile(mosa::VFilePath(package + "/Demo.ZkB")));
    Ref<mosa::VFile> data(new mosa::VFile(mosa::VFilePath(package + "/Demo.ZkD")));
    parameters->SetStructureFile(structure.Get());
    parameters->SetDataFile(data.Get());
    return OpenApplicationDatabase(parameters.Get(), false);
  }
  // Runs the body in a web process (kind -3) with contexts over the database; false when the
  // process had no language context.
  bool RunInWebProcess(VZkDatabase_application_impl* database, const std::function<void(VWebLanguage_Runtime&)>& run) {
    bool hadContext = false;
    zk::task::TickClock::UseVirtual(1000000);
    InstallProcessScheduler();
    WebBody body = [&] {
      if (!MakeProcessContexts(GetCurrentProcessRecord(), database)) return;
      VWebLanguage_Runtime language;
      hadContext = language.HasLanguageContext();
      if (hadContext) run(language);
      ReleaseProcessContexts(GetCurrentProcessRecord());
    };
    auto* options = new VTaskStartupOptions(0, nullptr);
    const bool started = StartLanguageProcess(&RunWebBody, 256 * 1024, mosa::VString("Web"), -3, options, nullptr,
                                              nullptr, &body, nullptr) > 0;
    options->Release();
    for (int i = 0; started && i < 1000 && CountLiveProcesses() > 0; ++i) MainLoopStep(0);
    RemoveProcessScheduler();
    ReleaseProcessTable();
    zk::task::TickClock::UseReal();
    return hadContext;
  }
};

TEST_F(WebLanguageRuntimeTest, StoredPicturesOfRecordsAndVariablesGoOutAsTheyAre) {
  VZkDatabase_application_impl* database = OpenDemo();
  ASSERT_NE(database, nullptr);
  std::ifstream file(std::string(ZK_DEMO_SOURCES) + "/Photo.png", std::ios::binary);
  const std::string png((std::istreambuf_iterator<char>(file)), {});
  struct Read {
    int16_t table, field;
    int32_t record;
    bool sent;
  } reads[] = {
      {1, 7, 0, true},    // the photo
      {1, 6, 0, false},   // a field that is no picture
      {1, 7, 5, false},   // no such record
      {3, 1, 0, false},   // no such table
      {1, 7, 0, false},   // the same photo, table 1 now denied
  };
  std::vector<std::string> bytes(std::size(reads));
  std::vector<bool> sent(std::size(reads));
  std::string mime;
  EXPECT_TRUE(RunInWebProcess(database, [&](VWebLanguage_Runtime& language) {
    for (size_t i = 0; i < std::size(reads); ++i) {
      if (i + 1 == std::size(reads)) {
        gDeniedTable = 1;
        SetTableAccessGroupProvider(&DenyOneTable);
      }
      mosa::VString type;
      sent[i] = language.ReadPictureField(reads[i].table, reads[i].field, reads[i].record, bytes[i], type);
      if (i == 0) mime = type.ToUTF8();
    }
  }));
  for (size_t i = 0; i < std::size(reads); ++i) EXPECT_EQ(sent[i], reads[i].sent) << i;
  EXPECT_EQ(bytes[0], png);
  EXPECT_EQ(mime, "image/png");

  // Picture variables: the interprocess one by its name, never the process one of that name.
  std::string variable, processVariable;
  bool interprocessRead = false, processRead = true;
  SetTableAccessGroupProvider(nullptr);
  EXPECT_TRUE(RunInWebProcess(database, [&](VWebLanguage_Runtime& language) {
    mosa::VPicture picture;
    picture.FromBytes(png.data(), int64_t(png.size()));
    VDataSource_variable source(GetCurrentProcessRecord()->languageContext, 2, mosa::VString("vPict"), 0);
    source.SetPicture(picture);
    mosa::VString type;
    interprocessRead = language.ReadPictureVariable(mosa::VString("vPict"), true, variable, type);
    processRead = language.ReadPictureVariable(mosa::VString("vPict"), false, processVariable, type);
  }));
  EXPECT_TRUE(interprocessRead);
  EXPECT_EQ(variable, png);
  EXPECT_FALSE(processRead);
  database->Release();
  UninstallApplicationDatabaseServices();
}

TEST_F(WebLanguageRuntimeTest, FormVariablesAndTagExpressionsInTheProcess) {
  VZkDatabase_application_impl* database = OpenDemo();
  ASSERT_NE(database, nullptr);
  std::string message, missing, sum, ok;
  bool assigned = false, local = true, isBoolean = false, value = false, notBoolean = true;
  EXPECT_TRUE(RunInWebProcess(database, [&](VWebLanguage_Runtime& language) {
    // A long integer variable takes the form's text by its kind.
    VDataSource_variable count(GetCurrentProcessRecord()->languageContext, 1, mosa::VString("vCount"), 0);
    count.SetLong(0);
    assigned = language.AssignFormVariable(mosa::VString("vCount"), mosa::VString("42"), std::string());
    local = language.AssignFormVariable(mosa::VString("$local"), mosa::VString("1"), std::string());
    language.EvaluateText("vCount+0x1", sum, message);
    isBoolean = language.EvaluateBoolean("vCount=0x2A", value);
    notBoolean = language.EvaluateBoolean("vCount", value);
    language.EvaluateText("vNeverSet", missing, message);
    language.SetOK(true);
    language.EvaluateText("OK", ok, message);
  }));
  EXPECT_TRUE(assigned);
  EXPECT_FALSE(local);  // only process and interprocess variables
  EXPECT_EQ(sum, "43");
  EXPECT_TRUE(isBoolean);
  EXPECT_FALSE(notBoolean);
  EXPECT_EQ(missing, "");
  EXPECT_EQ(ok, "1");
  database->Release();
  UninstallApplicationDatabaseServices();
}

TEST_F(WebLanguageRuntimeTest, URLMethodsRunOnlyWhenGivenToTheWeb) {
  VZkDatabase_application_impl* database = OpenDemo();
  ASSERT_NE(database, nullptr);
  struct Call {
    const char* url;
    int16_t answer;
    const char* text;  // the result, or the start of the error text
  } calls[] = {
      {"#ZkSCRIPT/Hello/x", 0, "Hello 55"},
      {"/zkaction/Echo/x?y=1", 0, "/x?y=1"},
      {"/zkaction/Echo", 0, ""},
      {"/zkaction/Echo?y=1", 0, ""},
      {"#ZkSCRIPT/Total/x", -43, "<!--#ZkSCRIPT/Total/x--> : "},
      {"#ZkSCRIPT/Missing", -43, "<!--#ZkSCRIPT/Missing--> : "},
      {"/zkaction/a@b", -43, "<!--/zkaction/a@b--> : "},
      {"//Hello", -43, ""},
      {"//Hello?to=a@b", -43, ""},  // the "@" of the query is no reason
  };
  std::vector<int16_t> answers;
  std::vector<std::string> texts;
  EXPECT_TRUE(RunInWebProcess(database, [&](VWebLanguage_Runtime& language) {
    for (const Call& call : calls) {
      mosa::VString text;
      answers.push_back(ExecuteURLMethod(&language, mosa::VString(call.url), &text));
      texts.push_back(text.ToUTF8());
    }
  }));
  ASSERT_EQ(answers.size(), std::size(calls));
  for (size_t i = 0; i < std::size(calls); ++i) {
    EXPECT_EQ(answers[i], calls[i].answer) << calls[i].url;
    if (calls[i].answer == 0) EXPECT_EQ(texts[i], calls[i].text) << calls[i].url;
    else EXPECT_EQ(texts[i].rfind(calls[i].text, 0), 0u) << calls[i].url << ": " << texts[i];
  }
  database->Release();
  UninstallApplicationDatabaseServices();
}

}  // namespace
}  // namespace zkapp::test
