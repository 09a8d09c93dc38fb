// Built-in commands called by name from method text: the text is made into code as the code
// editor does, stored as a project method of the demo database opened through the open chain,
// and run interpreted; results come back in interprocess variables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/database/DemoDatabase.h"
#include "app/database/VZkDatabase_application.h"
#include "app/startup/VZkApplication.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/SecurityLibrarySupport.h"
#include "database/VDBBaseContext.h"
#include "database/VDBTableContext.h"
#include "database/engine/VDBLanguageExpression.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/mosa/core/VValue.h"
#include "language/commands/system/SystemCommands.h"
#include "design/structure/MethodInfo.h"
#include "language/editor/CodeTextLines.h"
#include "language/runtime/LanguageContexts.h"
#include "language/values/eval/Evaluator.h"
#include "language/values/LanguageErrors.h"
#include "core/base/system/ToolboxHost.h"
#include "core/base/text-conversion/LocalizedStrings.h"
#include "language/runtime/MethodExecution.h"
#include "language/values/TextCharacters.h"
#include "language/values/ValueStorage.h"
#include "language/values/VZkTokens.h"
#include "resources/pseudo/CPseudoResManager.h"
#include "platform/mac/memory/MacMemory.h"
#include "tools/testsupport/CommandLine.h"
#include "tools/testsupport/ProgramPaths.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <vector>

namespace zkapp::test {
namespace {

template <class T>
using Ref = mosa::VRefPtr<T>;

}  // namespace
class MethodCommandsTest : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    fApplication = std::make_unique<VZkApplication>();
    ASSERT_TRUE(fApplication->Init(5));
    const std::string sources = ZK_DEMO_SOURCES;
    std::string package, error;
    ASSERT_TRUE(MakeDemoDatabase((fRoot / "out").string(),
                                 {sources + "/StructureDefinition.xml", sources + "/OnStartup.txt"}, &package,
                                 nullptr, &error))
        << error;
    Ref<VDatabaseStartupParameters> parameters(new VDatabaseStartupParameters());
    Ref<mosa::VFile> structure(new mosa::VFile(mosa::VFilePath(package + "/Demo.ZkB")));
    Ref<mosa::VFile> data(new mosa::VFile(mosa::VFilePath(package + "/Demo.ZkD")));
    parameters->SetStructureFile(structure.Get());
    parameters->SetDataFile(data.Get());
    fDatabase = OpenApplicationDatabase(parameters.Get(), false);
    ASSERT_NE(fDatabase, nullptr);
    fContext = fDatabase->NewLanguageContext(nullptr, nullptr);
    ASSERT_NE(fContext, nullptr);
  }
  void TearDown() override {
    if (fContext != nullptr) fContext->Release();
    if (fDatabase != nullptr) {
      fDatabase->Release();
      UninstallApplicationDatabaseServices();
    }
    fApplication.reset();
    PackageTest::TearDown();
  }

  // Lines of text ("\n" between them) made into code, stored in the structure and run as the
  // database methods run; 0, or the error that the run's error dialog shows (the run is then
  // aborted), or -1 when the text cannot be made into code.
  int16_t Run(const std::string& text) {
    std::string lines = text;
    for (char& c : lines)
      if (c == '\n') c = '\r';
    mosa::VString source;
    source.FromUTF8(lines);
    Ref<VZkTokens> code(NewTokensFromText(nullptr, source));
    if (!code) return -1;
    CPseudoResContainer* store = fDatabase->GetPseudoResManager()->GetBaseContainer();
    const int32_t id = StoreMethodCodeIn(store, code.Get());
    if (id == 0) return -1;
    LanguageErrorNumber = 0;
    fContext->PushExecutionFrame(nullptr, nullptr);
    auto* descriptor = new VDatabaseMethodDesc(fDatabase, 1, id);
    ValueCell cells[1];
    fAlerts.clear();
    int16_t error = ExecuteMethodInContext(fContext, nullptr, nullptr, 0, 0, 0, cells, descriptor);
    ClearValueCell(cells[0]);
    descriptor->Release();
    fContext->PopExecutionFrame();
    // "Error n" for the language's errors, "STR# 29,n" for those of the error message list.
    for (const std::string& alert : fAlerts)
      for (const std::string shown : {"[ErrorRuntime]: Error ", "[ErrorRuntime]: STR# 29,"})
        if (const size_t at = alert.find(shown); at != std::string::npos)
          error = int16_t(std::stoi(alert.substr(at + shown.size())));
    return error;
  }
  // Runs text that must stop on a refusal whose dialog shows the message of `code` and item
  // `item` of the action list, and that leaves `code` as the language's last error.
  testing::AssertionResult Refuses(const std::string& text, int16_t item, int16_t code) {
    oldmosa::GetToolboxHost().SetLanguageLastError(0);
    if (Run(text) == 0) return testing::AssertionFailure() << "ran without an error";
    const int16_t last = oldmosa::GetToolboxHost().GetLanguageLastError();
    if (last != code) return testing::AssertionFailure() << "last error " << last;
    mosa::VString message, action;
    GetLanguageErrorMessage(code, message);
    oldmosa::GetLocalizedSTRString(91, item, action);
    // The dialog's line: "...: <message> (<parameter>): <action>".
    const std::string shows = ": " + message.ToUTF8() + " (", ends = "): " + action.ToUTF8();
    for (const std::string& alert : fAlerts)
      if (alert.find(shows) != std::string::npos && alert.size() >= ends.size() &&
          alert.compare(alert.size() - ends.size(), ends.size(), ends) == 0)
        return testing::AssertionSuccess();
    auto failure = testing::AssertionFailure() << "no dialog with \"" << shows << "\" ... \"" << ends << "\" in";
    for (const std::string& alert : fAlerts) failure << "\n  " << alert;
    return failure;
  }
  bool Lookup(std::string name, ValueCell& v) {
    if (name.rfind("<>", 0) == 0) name = name.substr(2);
    uint8_t pname[64] = {uint8_t(name.size())};
    std::memcpy(pname + 1, name.data(), name.size());
    return fContext->LookupVariable(kScopeInterprocess, pname, 0, &v, nullptr, nullptr, nullptr);
  }
  // The interprocess variable (a view of its value, not a copy) as a number (NaN when it is none) or as text.
  double Number(const std::string& name) {
    ValueCell v;
    double d = std::nan("");
    if (Lookup(name, v)) {
      if (v.Kind() == kValueLong) d = v.longint.value;
      else if (v.Kind() == kValueReal) d = v.real.value;
      else if (v.Kind() == kValueBoolean) d = v.boolean.value ? 1 : 0;
    }
    return d;
  }
  std::string Text(const std::string& name) {
    ValueCell v;
    mosa::VString text;
    const bool found = Lookup(name, v) && GetValueCellText(v, text);
    return found ? text.ToUTF8() : "(none)";
  }

  // The bytes of an interprocess BLOB variable (empty when it is none).
  std::vector<uint8_t> Bytes(const std::string& name) {
    ValueCell v;
    if (!Lookup(name, v) || v.Kind() != kValueBlob || v.blob.size <= 0 || v.blob.handle == nullptr) return {};
    const auto* data = reinterpret_cast<const uint8_t*>(*v.blob.handle);
    return {data, data + v.blob.size};
  }
  // Overwrites the bytes of an interprocess BLOB variable of the same size.
  void OverwriteBlob(const std::string& name, const std::vector<uint8_t>& bytes) {
    ValueCell v;
    ASSERT_TRUE(Lookup(name, v) && v.Kind() == kValueBlob && v.blob.size == int32_t(bytes.size()));
    std::memcpy(*v.blob.handle, bytes.data(), bytes.size());
  }
  // The OK variable of the process that ran the last method.
  double ProcessOK() {
    const uint8_t pname[] = {2, 'O', 'K'};
    ValueCell v;
    if (!fContext->LookupVariable(kScopeProcess, pname, 0, &v, nullptr, nullptr, nullptr)) return std::nan("");
    return v.Kind() == kValueLong ? v.longint.value : v.Kind() == kValueReal ? v.real.value : std::nan("");
  }

  std::unique_ptr<VZkApplication> fApplication;
  VZkDatabase_application_impl* fDatabase = nullptr;
  VDBLanguageContext* fContext = nullptr;
};

namespace {
// The three long integers and string array of the sort cases, and their order in one text.
const char* const kSortArrays =
    "Long Integer array(a;3)\n"
    "a{1}:=3\na{2}:=1\na{3}:=2\n"
    "String array(5;s;3)\n"
    "s{1}:=\"c\"\ns{2}:=\"a\"\ns{3}:=\"b\"\n";
const char* const kSortOrder =
    "<>order:=Value to text(a{1})+Value to text(a{2})+Value to text(a{3})+s{1}+s{2}+s{3}";

TEST_F(MethodCommandsTest, SortsArraysTogetherAndRefusesBadMultiKeySorts) {
  const struct {
    const char* call;
    const char* order;
  } sorts[] = {
      {"Sort array(a;s)", "123abc"},
      {"Sort array(a;<)", "321cab"},
      {"Sort array(a;s;<)", "321cba"},
      {"Sort array(s;>;a)", "123abc"},
      {"Multi key sort(a;>;s)", "123abc"},
  };
  for (const auto& c : sorts) {
    ASSERT_EQ(Run(std::string(kSortArrays) + c.call + "\n" + kSortOrder), 0) << c.call;
    EXPECT_EQ(Text("<>order"), c.order) << c.call;
  }
  const struct {
    const char* text;
    int16_t error;
  } refused[] = {
      {"Long Integer array(x;3)\nLong Integer array(y;4)\nMulti key sort(x;>;y)", 74},
      {"Long Integer array(x;3)\nLong Integer array(y;3)\nMulti key sort(x;y)", 78},
      {"Sort array(<>notAnArray)", 52},
  };
  for (const auto& c : refused) EXPECT_EQ(Run(c.text), c.error) << c.text;
}

TEST_F(MethodCommandsTest, DeclaresGrowsShrinksAndSearchesArrays) {
  const struct {
    const char* text;
    int16_t error;
    double result;  // <>r after the run, NaN when not checked
  } cases[] = {
      {"String array(0;s;1)", 59, NAN},
      {"String array(256;s;1)", 59, NAN},
      {"String array(255;s;2)\n<>r:=Size of array(s)", 0, 2},
      {"Real array(r;5)\nInsert in array(r;100;2)\n<>r:=Size of array(r)", 0, 7},
      {"Real array(r;5)\nDelete from array(r;0)", 53, NAN},
      {"Real array(r;5)\nDelete from array(r;4;10)\n<>r:=Size of array(r)", 0, 3},
      {"Real array(r;1)\n<>r:=Find in array(r;0.0000005)", 0, 1},
      {"Real array(r;1)\n<>r:=Find in array(r;0.000002)", 0, -1},
      {"Real array(r;3)\n<>r:=Find in array(r;0;-1)", 0, -1},
      {"Real array(r;3)\n<>r:=Count in array(r;0;-1)", 0, 0},
      {"Real array(r;3)\n<>r:=Count in array(r;0)", 0, 3},
      {"Text array(t;0)\nAppend to array(t;\"x\")\nAppend to array(t;\"y\")\n<>r:=Size of array(t)", 0, 2},
      {"Text array(t;2)\nt{2}:=\"y\"\nText array(u;0)\nCopy array(t;u)\n<>r:=Find in array(u;\"y\")", 0, 2},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Run(std::string("<>r:=-99\n") + c.text), c.error) << c.text;
    if (!std::isnan(c.result)) EXPECT_EQ(Number("<>r"), c.result) << c.text;
  }
}

TEST_F(MethodCommandsTest, CutsAndConvertsText) {
  const struct {
    const char* expression;
    const char* text;
  } texts[] = {
      {"Value to text(Length(Character from code(65534)))", "0"},
      {"Value to text(Length(Character from code(65535)))", "0"},
      {"Extract characters(\"abcdef\";2;-1)", ""},
      {"Extract characters(\"abcdef\";2;3)", "bcd"},
      {"Extract characters(\"abcdef\";5)", "ef"},
      {"Overwrite characters(\"abc\";\"xyz\";3)", "abx"},
      {"Insert text(\"ad\";\"bc\";2)", "abcd"},
      {"Delete characters(\"abcd\";2;2)", "ad"},
      {"Replace occurrences(\"a-b-c\";\"-\";\"+\")", "a+b+c"},
      {"Replace occurrences(\"a-b-c\";\"-\";\"+\";1)", "a+b-c"},
      {"Upper case(\"abc\")+Lower case(\"DEF\")", "ABCdef"},
      {"Value to text(Code of character(\"A\"))", "65"},
      {"Value to text(3.0)", "3"},
      {"Value to text(Text to number(\"  $1,234.50 \"))", "1234.5"},
      {"Value to text(Text to number(\"1 e5\"))", "15"},
      {"Value to text(Text to number(\"-12-3\"))", "-12"},
      {"Value to text(Text to number(\"1.2.3\"))", "1.23"},
      {"Value to text(Position of text(\"c\";\"abcabc\"))", "3"},
      {"Value to text(Position of text(\"c\";\"abcabc\";4))", "6"},
      {"Value to text(Position of text(\"C\";\"abcabc\";*))", "0"},
  };
  for (const auto& c : texts) {
    ASSERT_EQ(Run(std::string("<>t:=") + c.expression), 0) << c.expression;
    EXPECT_EQ(Text("<>t"), c.text) << c.expression;
  }
  // An empty pattern is found nowhere and leaves the found length as it was.
  ASSERT_EQ(Run("<>len:=99\n<>r:=Position of text(\"\";\"abc\";1;<>len)"), 0);
  EXPECT_EQ(Number("<>r"), 0);
  EXPECT_EQ(Number("<>len"), 99);
  ASSERT_EQ(Run("<>len:=0\n<>r:=Position of text(\"bc\";\"abcd\";1;<>len)"), 0);
  EXPECT_EQ(Number("<>r"), 2);
  EXPECT_EQ(Number("<>len"), 2);
}

TEST_F(MethodCommandsTest, RoundsNumbersAndAddsToDates) {
  const struct {
    const char* expression;
    double value;
  } numbers[] = {
      {"Integer part(-2.5)", -3},
      {"Integer part(2.5)", 2},
      // Through the text form with the database's noise digits: noise past 15 digits rounds.
      {"Integer part(2.999999999999999)", 3},
      {"Integer part(2.9999999999)", 2},
      {"Fractional part(-2.25)", 0.25},
      {"Remainder(-7;2)", -1},
      {"Remainder(7.5;2)", 0},
      {"Absolute value(-4.5)", 4.5},
      {"Rounding to places(2.345;2)", 2.35},
      {"Truncate to places(2.349;2)", 2.34},
      {"Square root(16)", 4},
      {"Not(False)", 1},
      {"Day of date(Add to date(Text to date(\"01/31/2007\");0;1;0))", 28},
      {"Day of date(Add to date(Text to date(\"01/31/2008\");0;1;0))", 29},
      {"Month of date(Add to date(Text to date(\"01/31/2008\");0;1;0))", 2},
      {"Year of date(Add to date(Text to date(\"01/31/2008\");1;0;0))", 2009},
      {"Weekday of date(Text to date(\"\"))", 2},
  };
  for (const auto& c : numbers) {
    ASSERT_EQ(Run(std::string("<>n:=") + c.expression), 0) << c.expression;
    EXPECT_NEAR(Number("<>n"), c.value, 1e-9) << c.expression;
  }
  // Commands without parameters go without parentheses.
  ASSERT_EQ(Run("<>n:=Random\n<>d:=Year of date(Current date)\n<>u:=Generate UUID"), 0);
  EXPECT_GE(Number("<>n"), 0);
  EXPECT_GE(Number("<>d"), 2000);
  EXPECT_EQ(Text("<>u").size(), 32u);
}

TEST_F(MethodCommandsTest, ConvertsCharacterSetsAndMatchesPatterns) {
  ASSERT_EQ(Run("Convert text to BLOB(\"d\u00e9j\u00e0\";106;<>b1)\n"
                "Convert text to BLOB(\"d\u00e9j\u00e0\";\"UTF-8\";<>b2)\n"
                "<>same:=Convert BLOB to text(<>b1;\"UTF-8\")=Convert BLOB to text(<>b2;106)\n"
                "<>back:=Convert BLOB to text(<>b1;\"UTF-8\")"),
            0);
  EXPECT_EQ(Number("<>same"), 1);
  EXPECT_EQ(Text("<>back"), "d\u00e9j\u00e0");
  ASSERT_EQ(Run("<>whole:=Match regular expression(\"b\";\"abc\")\n"
                "<>part:=Match regular expression(\"b\";\"abc\";1;<>at;<>len)"),
            0);
  EXPECT_EQ(Number("<>whole"), 0);
  EXPECT_EQ(Number("<>part"), 1);
  EXPECT_EQ(Number("<>at"), 2);
  EXPECT_EQ(Number("<>len"), 1);
  ASSERT_EQ(Run("Text array(<>w;0)\nWords of a text(\"one two\";<>w)\n<>count:=Size of array(<>w)"), 0);
  EXPECT_EQ(Number("<>count"), 2);
  // Empty text gives an empty BLOB and OK 0.
  ASSERT_EQ(Run("<>b3:=<>b1\nConvert text to BLOB(\"\";\"UTF-8\";<>b3)\n<>ok:=OK\n<>size:=Length(Convert BLOB to text(<>b3;106))"), 0);
  EXPECT_EQ(Number("<>ok"), 0);
  EXPECT_EQ(Number("<>size"), 0);
}

}  // namespace
}  // namespace zkapp::test

namespace zkapp::test {
namespace {

TEST_F(MethodCommandsTest, XMLValueAndOptionCommandsTakeTheirParametersByName) {
  ASSERT_EQ(Run("<>n:=0\nConvert XML value to variable(\"12.5\";<>n)\n"
                "<>b:=False\nConvert XML value to variable(\"true\";<>b)"),
            0);
  EXPECT_EQ(Number("<>n"), 12.5);
  EXPECT_EQ(Number("<>b"), 1);
  // Option pairs after a reference that is no open document: the commands' own error, not a
  // parameter-list error.
  EXPECT_EQ(Run("<>doc:=Current time\nSet XML options(<>doc;1;2;3;1)"), -9915);
  EXPECT_EQ(Run("<>doc:=Current time\nGet XML options(<>doc;1;<>o;2;<>p)"), -9915);
}

}  // namespace
}  // namespace zkapp::test

namespace zkapp::test {
namespace {

using testsupport::RunCommandLine;

void WritePrivateFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  ::chmod(path.c_str(), 0600);
}

TEST_F(MethodCommandsTest, KeyPairEncryptsAndDecryptsBlobs) {
  ASSERT_TRUE(LoadPackageSecurityLibrary());
  ASSERT_EQ(Run("Generate encryption keypair(<>priv;<>pub)\n<>ok1:=OK\n"
                "Generate encryption keypair(<>priv2;<>pub2;0)\n"
                "Convert text to BLOB(\"ten bytes!\";\"UTF-8\";<>data)\n"
                "Encrypt BLOB(<>data;<>priv)\n<>ok2:=OK\n<>enc:=<>data\n"
                "Decrypt BLOB(<>data;<>pub)\n<>ok3:=OK\n<>back:=Convert BLOB to text(<>data;\"UTF-8\")\n"
                "Convert text to BLOB(\"a longer text that needs more than one RSA block of a small key\";\"UTF-8\";<>d2)\n"
                "Encrypt BLOB(<>d2;<>priv;<>pub2)\n<>enc2:=<>d2\n"
                "Decrypt BLOB(<>d2;<>pub;<>priv2)\n<>back2:=Convert BLOB to text(<>d2;\"UTF-8\")"),
            0);
  EXPECT_EQ(Number("<>ok1"), 1);
  EXPECT_EQ(Number("<>ok2"), 1);
  EXPECT_EQ(Number("<>ok3"), 1);
  EXPECT_EQ(Text("<>back"), "ten bytes!");
  EXPECT_EQ(Text("<>back2"), "a longer text that needs more than one RSA block of a small key");
  const std::vector<uint8_t> enc = Bytes("<>enc");
  ASSERT_EQ(enc.size(), 3u + 64u);  // one block of the 512-bit key after the header
  EXPECT_EQ(std::vector<uint8_t>(enc.begin(), enc.begin() + 3), (std::vector<uint8_t>{1, 2, 0}));
  EXPECT_EQ(Bytes("<>enc2").size(), 3u + 3 * 64u);  // 63 bytes: 2 blocks of 64, then 3

  // A header whose second byte is not 2 is four bytes long.
  std::vector<uint8_t> other = {1, 3, 0, 0};
  other.insert(other.end(), enc.begin() + 3, enc.end());
  ASSERT_EQ(Run("Convert text to BLOB(\"" + std::string(other.size(), 'x') + "\";\"UTF-8\";<>other)"), 0);
  OverwriteBlob("<>other", other);
  ASSERT_EQ(Bytes("<>other"), other);
  ASSERT_EQ(Run("Decrypt BLOB(<>other;<>pub)\n<>back:=Convert BLOB to text(<>other;\"UTF-8\")"), 0);
  EXPECT_EQ(Text("<>back"), "ten bytes!");

  // The private key is a sound 512-bit RSA key; the public key reads as its public half.
  const std::filesystem::path key = fRoot / "key.pem", pub = fRoot / "pub.pem";
  WritePrivateFile(key, Bytes("<>priv"));
  WritePrivateFile(pub, Bytes("<>pub"));
  std::string out;
  ASSERT_EQ(RunCommandLine("openssl rsa -check -noout -text -in " + key.string(), &out), 0) << out;
  EXPECT_NE(out.find("RSA key ok"), std::string::npos) << out;
  EXPECT_NE(out.find("512 bit"), std::string::npos) << out;
  EXPECT_EQ(RunCommandLine("openssl rsa -pubin -noout -in " + pub.string(), &out), 0) << out;

  // Failures: the error-list item 113 (code 1) and OK 0, the BLOB left as it was.
  const struct {
    const char* text;
  } failures[] = {
      {"Encrypt BLOB(<>empty;<>priv)"},           // no data
      {"Encrypt BLOB(<>data;<>pub)"},             // a public key where the private one goes
      {"Decrypt BLOB(<>enc;<>pub2)"},             // the wrong key
      {"Generate encryption keypair(<>a;<>b;100)"},  // a size no key has
  };
  ASSERT_EQ(Run("Convert text to BLOB(\"\";\"UTF-8\";<>empty)"), 0);
  for (const auto& f : failures) {
    EXPECT_EQ(Run(std::string("OK:=1\n") + f.text), 1) << f.text;  // error-list item 113, code 1
    EXPECT_EQ(ProcessOK(), 0) << f.text;
  }
  EXPECT_EQ(Bytes("<>enc"), enc);
}

TEST_F(MethodCommandsTest, CertificateRequestIsSignedAndArraysMustMatch) {
  ASSERT_TRUE(LoadPackageSecurityLibrary());
  ASSERT_EQ(Run("Generate encryption keypair(<>priv;<>pub;1024)\n"
                "Long Integer array(codes;2)\ncodes{1}:=13\ncodes{2}:=17\n"
                "Text array(texts;2)\ntexts{1}:=\"www.example.test\"\ntexts{2}:=\"Zk \u00e9quipe\"\n"
                "Generate certificate request(<>priv;<>csr;codes;texts)\n<>ok:=OK"),
            0);
  EXPECT_EQ(Number("<>ok"), 1);
  const std::filesystem::path csr = fRoot / "request.pem";
  WritePrivateFile(csr, Bytes("<>csr"));
  std::string out;
  ASSERT_EQ(RunCommandLine("openssl req -verify -noout -subject -nameopt utf8 -in " + csr.string(), &out), 0) << out;
  EXPECT_NE(out.find("subject=CN=www.example.test, O=Zk \u00e9quipe"), std::string::npos) << out;

  for (const char* sizes : {"Long Integer array(codes;2)\nText array(texts;1)", "Long Integer array(codes;0)\nText array(texts;0)"}) {
    EXPECT_EQ(Run(std::string("OK:=1\n") + sizes + "\nGenerate certificate request(<>priv;<>csr;codes;texts)"), 1)
        << sizes;
    EXPECT_EQ(ProcessOK(), 0) << sizes;
  }
}

// Parse, find, set, append, export into a text and close, all by name from method text.
TEST_F(MethodCommandsTest, DOMDocumentIsParsedEditedExportedAndClosedByName) {
  ASSERT_EQ(Run("<>x:=\"<?xml version='1.0' encoding='UTF-8'?><Root><A><B>old</B></A><A/></Root>\"\n"
                "<>root:=DOM Parse XML variable(<>x)\n"
                "<>okParse:=OK\n"
                "<>b:=DOM Find XML element(<>root;\"/Root/A/B\")\n"
                "DOM SET XML ELEMENT VALUE(<>b;\"new & <value>\")\n"
                "<>c:=DOM Create XML element(<>b;\"C\";\"k\";\"v\";\"n\";2)\n"
                "Set XML options(<>root;4;2)\n"
                "<>out:=\"\"\n"
                "DOM EXPORT TO VAR(<>root;<>out)\n"
                "<>okExport:=OK\n"
                "DOM GET XML ELEMENT NAME(<>c;<>name)\n"
                "<>count:=DOM Count XML elements(<>root;\"A\")\n"
                "DOM CLOSE XML(<>root)\n"
                "<>okClose:=OK"),
            0);
  EXPECT_EQ(Number("<>okParse"), 1);
  EXPECT_EQ(Text("<>root").size(), 16u);
  EXPECT_EQ(Number("<>okExport"), 1);
  EXPECT_EQ(Text("<>name"), "C");
  EXPECT_EQ(Number("<>count"), 2);
  EXPECT_EQ(Number("<>okClose"), 1);
  const std::string exported = Text("<>out");
  EXPECT_NE(exported.find("<B>new &amp; &lt;value&gt;<C k=\"v\" n=\"2\"/></B>"), std::string::npos) << exported;

  // xmllint accepts the exported text, written as UTF-8 as its declaration says.
  const std::string path = (fRoot / "export.xml").string();
  {
    std::ofstream file(path, std::ios::binary);
    file << exported;
  }
  if (std::system("command -v xmllint >/dev/null 2>&1") == 0)
    EXPECT_EQ(std::system(("xmllint --noout --nonet " + path + " 2>/dev/null").c_str()), 0);

  // Closed: its references no longer resolve.
  EXPECT_EQ(Run("DOM CLOSE XML(<>root)"), -9926);
  EXPECT_EQ(Run("<>n:=DOM Count XML elements(<>b;\"C\")"), -9926);
}

TEST_F(MethodCommandsTest, DOMCommandsReadTheirOptionalAndRepeatedParameters) {
  ASSERT_EQ(Run("<>r:=DOM Create XML Ref(\"R\")\n<>c:=DOM Create XML element(<>r;\"C\")"), 0);
  const std::string export_ = "\nDOM EXPORT TO VAR(<>r;<>t)";
  // 868: value alone, with a path, each with or without the final star (CDATA); only the
  // nodes of the kind written are replaced.
  const struct {
    const char* call;
    const char* part;
  } values[] = {
      {"DOM SET XML ELEMENT VALUE(<>r;\"one\")", "<C/>one"},
      {"DOM SET XML ELEMENT VALUE(<>r;\"two\";*)", "<![CDATA[two]]>"},
      {"DOM SET XML ELEMENT VALUE(<>r;\"/R/C\";\"x\")", "<C>x</C>"},
      {"DOM SET XML ELEMENT VALUE(<>r;\"/R/C\";\"y\";*)", "<C>x<![CDATA[y]]></C>"},
  };
  for (const auto& c : values) {
    ASSERT_EQ(Run(c.call + export_), 0) << c.call;
    EXPECT_NE(Text("<>t").find(c.part), std::string::npos) << c.call << "\n" << Text("<>t");
  }
  // 866 with an odd count sets the complete pairs, then fails with the command's own error.
  EXPECT_EQ(Run("DOM SET XML ATTRIBUTE(<>c;\"a\";\"1\";\"b\")"), -9922);
  ASSERT_EQ(Run("DOM GET XML ATTRIBUTE BY NAME(<>c;\"a\";<>v)\n<>n:=DOM Count XML attributes(<>c)"), 0);
  EXPECT_EQ(Text("<>v"), "1");
  EXPECT_EQ(Number("<>n"), 1);
  // 1084 on a missing attribute: -9930 and OK stays 1.
  EXPECT_EQ(Run("OK:=0\nDOM REMOVE XML ATTRIBUTE(<>c;\"zz\")"), -9930);
  ASSERT_EQ(Run("<>ok:=OK"), 0);
  EXPECT_EQ(Number("<>ok"), 1);
  // Arrays: all matches of a path, the child nodes with their kinds, a named child's attributes.
  ASSERT_EQ(Run("<>d:=DOM Create XML element(<>r;\"C\")\n"
                "Text array(<>refs;0)\n<>first:=DOM Find XML element(<>r;\"/R/C\";<>refs)\n"
                "Long Integer array(<>kinds;0)\nText array(<>texts;0)\n"
                "DOM GET XML CHILD NODES(<>c;<>kinds;<>texts)\n"
                "Text array(<>names;0)\nText array(<>vals;0)\n"
                "<>e:=DOM Get XML element(<>r;\"C\";1;<>val;<>names;<>vals)\n"
                "<>refCount:=Size of array(<>refs)\n<>name1:=<>names{1}\n"
                "<>kindText:=Value to text(<>kinds{1})+Value to text(<>kinds{2})\n"
                "<>same:=(<>e=<>c) & (<>first=<>c)"),
            0);
  EXPECT_EQ(Number("<>refCount"), 2);
  EXPECT_EQ(Text("<>kindText"), "67");  // the text "x" and the CDATA section "y" set above
  EXPECT_EQ(Text("<>name1"), "a");
  EXPECT_EQ(Number("<>same"), 1);
  // A parameter the row does not take is refused before the command runs.
  EXPECT_EQ(Run("DOM SET XML ELEMENT VALUE(<>r;\"/R/C\";\"x\";*;1)"), 58);
  EXPECT_EQ(Run("DOM CLOSE XML(<>r;1)"), 58);
  EXPECT_EQ(Run("DOM CLOSE XML(<>r)"), 0);
}

// Command 1091 and 1090's option check run from method text.
TEST_F(MethodCommandsTest, XMLValuesAndOptionsFromMethodText) {
  // The date as yyyymmdd (the operators apply from left to right).
  const char* const ymd = "Value to text((Year of date(<>v)*10000)+(Month of date(<>v)*100)+Day of date(<>v))";
  const std::string blobText("not base64!\0", 12);  // the UTF-8 bytes and one zero byte
  const struct {
    const char* setup;
    const char* text;
    const char* result;  // expression giving a text to compare
    std::string expected;
  } cases[] = {
      {"<>v:=9.5", "3,5", "Value to text(<>v)", "3.5"},
      {"<>v:=9.5", "", "Value to text(<>v)", "0"},
      {"<>v:=Current date", "2009-05-01T23:30:00+02:00", ymd, "20090501"},
      {"<>v:=Current date", "2009-05-01", ymd, "20090501"},
      {"<>v:=Current date", "2009-05-01-05:00", ymd, "20090501"},
      {"<>v:=Current time", "PT1H", "Time to text(<>v)", "01:00:00"},
      {"Convert text to BLOB(\"-\";\"UTF-8\";<>v)", "not base64!", "Convert BLOB to text(<>v;\"UTF-8\")", blobText},
  };
  for (const auto& c : cases) {
    const std::string text =
        std::string(c.setup) + "\nConvert XML value to variable(\"" + c.text + "\";<>v)\n<>s:=" + c.result;
    ASSERT_EQ(Run(text), 0) << text;
    EXPECT_EQ(Text("<>s"), c.expected) << text;
  }
  // Option 2 set to 6: -9919, and no option changes, not even those of the earlier pairs.
  ASSERT_EQ(Run("<>r:=DOM Create XML Ref(\"R\")\nGet XML options(<>r;1;<>o1;4;<>o4)"), 0);
  const double before1 = Number("<>o1"), before4 = Number("<>o4");
  EXPECT_EQ(Run(std::string("Set XML options(<>r;1;") + (before1 == 1 ? "2" : "1") + ";4;" +
                (before4 == 1 ? "2" : "1") + ";2;6)"),
            -9919);
  ASSERT_EQ(Run("Get XML options(<>r;1;<>o1;4;<>o4)"), 0);
  EXPECT_EQ(Number("<>o1"), before1);
  EXPECT_EQ(Number("<>o4"), before4);
  // A pair whose second item is not a variable is refused, not dropped.
  EXPECT_EQ(Run("Get XML options(<>r;1;2)"), 59);
}

// Without the SSL library each key command raises error 1 (item 113 of the error list) and
// sets OK to 0.
TEST_F(MethodCommandsTest, KeyCommandsNeedTheSSLLibrary) {
  ASSERT_TRUE(LoadPackageSecurityLibrary());
  ASSERT_EQ(Run("Generate encryption keypair(<>priv;<>pub)\nConvert text to BLOB(\"data\";\"UTF-8\";<>data)"), 0);
  UnloadSecurityBundle();
  for (const char* line :
       {"Generate encryption keypair(<>priv;<>pub)", "Encrypt BLOB(<>data;<>priv)", "Decrypt BLOB(<>data;<>pub)",
        "Long Integer array(codes;1)\nText array(texts;1)\nGenerate certificate request(<>priv;<>csr;codes;texts)"}) {
    EXPECT_EQ(Run(std::string("OK:=1\n") + line), 1) << line;
    EXPECT_EQ(ProcessOK(), 0) << line;
  }
  EXPECT_TRUE(LoadPackageSecurityLibrary());
  ASSERT_EQ(Run("<>back:=Convert BLOB to text(<>data;\"UTF-8\")"), 0);
  EXPECT_EQ(Text("<>back"), "data");  // left unchanged
}

// Ten bytes into <>b.
const char* const kTenBytes = "Convert text to BLOB(\"0123456789\";\"UTF-8\";<>b)\n";

TEST_F(MethodCommandsTest, DocumentsByReferenceNumber) {
  ASSERT_EQ(Run(std::string(kTenBytes) +
                "BLOB to document(\"doc.bin\";<>b)\n"
                "<>ref:=Open document(\"doc.bin\")\n<>doc:=Document\n"
                "<>size:=Get document size(<>ref)\n"
                "Set document position(<>ref;-3;2)\n<>pos:=Get document position(<>ref)\n"
                "Close document(<>ref)\n"
                "<>again:=Open document(\"doc.bin\")\n<>same:=(<>again=<>ref)\n"
                "<>second:=Open document(\"doc.bin\";2)\n"
                "Close document(<>again)\nClose document(<>second)\nClose document(<>second)"),
            0);
  EXPECT_EQ(Number("<>size"), 10);
  EXPECT_EQ(Number("<>pos"), 7);
  EXPECT_EQ(Number("<>same"), 1);
  EXPECT_NE(Text("<>doc").find("doc.bin"), std::string::npos) << Text("<>doc");
  EXPECT_EQ(Text("<>doc").find(':') != 0, true);
  // Positions from the start and the end are cut to the file; appending starts at the end.
  ASSERT_EQ(Run("<>ref:=Open document(\"doc.bin\")\n"
                "Set document position(<>ref;-5)\n<>p1:=Get document position(<>ref)\n"
                "Set document position(<>ref;20)\n<>p2:=Get document position(<>ref)\n"
                "Close document(<>ref)\n"
                "<>ref:=Append document(\"doc.bin\")\n<>p3:=Get document position(<>ref)\nClose document(<>ref)\n"
                "<>p4:=Get document position(<>ref)\n<>ok:=OK"),
            0);
  EXPECT_EQ(Number("<>p1"), 0);
  EXPECT_EQ(Number("<>p2"), 10);
  EXPECT_EQ(Number("<>p3"), 10);
  EXPECT_EQ(Number("<>p4"), -1);
  EXPECT_EQ(Number("<>ok"), 0);
  // Mode 3 opens nothing but names the file; a closed number is refused by set document size.
  ASSERT_EQ(Run("<>ref:=Open document(\"doc.bin\";3)\n<>doc:=Document\n<>ok:=OK"), 0);
  EXPECT_EQ(Number("<>ok"), 1);
  EXPECT_NE(Text("<>doc").find("doc.bin"), std::string::npos);
  EXPECT_NE(Run("<>ref:=Open document(\"doc.bin\")\nClose document(<>ref)\nSet document size(<>ref;3)"), 0);
}

TEST_F(MethodCommandsTest, Base64OfABlob) {
  ASSERT_EQ(Run("Convert text to BLOB(\"0123456789012345678901234567890123456789012345678901234567890123456789"
                "012345678901234567890123456789\";\"UTF-8\";<>b)\n"
                "Encode Base64(<>b)\n<>t:=Convert BLOB to text(<>b;106)\n"
                "Decode Base64(<>b)\n<>back:=Convert BLOB to text(<>b;106)\n"
                "Convert text to BLOB(\"\";\"UTF-8\";<>e)\nEncode Base64(<>e)\n<>esize:=BLOB size(<>e)"),
            0);
  const std::string text = Text("<>t");
  EXPECT_EQ(text.size(), 137u);
  EXPECT_EQ(text.find('\n'), 76u);
  EXPECT_EQ(text.back() != '\n', true);
  EXPECT_EQ(Text("<>back").size(), 100u);
}

TEST_F(MethodCommandsTest, FilesFoldersAndListings) {
  ASSERT_EQ(Run(std::string(kTenBytes) +
                "<>missing:=Test path name(\"nothing.txt\")\n"
                "Create folder(\":lst:sub:\";*)\n"
                "BLOB to document(\":lst:a.txt\";<>b)\nBLOB to document(\":lst:sub:b.txt\";<>b)\n"
                "<>isfile:=Test path name(\":lst:a.txt\")\n<>isfolder:=Test path name(\":lst:sub:\")\n"
                "Text array(<>n;0)\nDocument list(\"lst\";<>n;1)\n<>all:=<>n{1}+\"|\"+<>n{2}\n<>count:=Size of array(<>n)\n"
                "Document list(\"lst\";<>n;1+4)\n<>posix:=<>n{1}+\"|\"+<>n{2}\n"
                "Set document type(\":lst:a.txt\";\"ABCDE\")\n<>type:=Get document type(\":lst:a.txt\")\n"
                "Copy document(\":lst:a.txt\";\":lst:c.txt\";*)\n"
                "Move document(\":lst:c.txt\";\":lst:d.txt\")\n<>movedtype:=Get document type(\":lst:d.txt\")\n"
                "Delete document(\":lst:d.txt\")\n<>gone:=Test path name(\":lst:d.txt\")"),
            0);
  EXPECT_EQ(Number("<>missing"), -43);
  EXPECT_EQ(Number("<>isfile"), 1);
  EXPECT_EQ(Number("<>isfolder"), 0);
  EXPECT_EQ(Number("<>count"), 2);
  EXPECT_EQ(Text("<>all"), "a.txt|:sub:b.txt");
  EXPECT_EQ(Text("<>posix"), "a.txt|sub/b.txt");
  EXPECT_EQ(Text("<>type"), "ABCD");
  EXPECT_EQ(Text("<>movedtype"), "ABCD");
  EXPECT_EQ(Number("<>gone"), -43);
  // Refusals: copying onto a file without the star, making a folder that exists, a volume that
  // is none; each shows its action and the code's message.
  EXPECT_TRUE(Refuses("Copy document(\":lst:a.txt\";\":lst:sub:b.txt\")", 110, -48));
  EXPECT_TRUE(Refuses("Create folder(\":lst:sub:\")", 104, -48));
  EXPECT_NE(Run("Delete folder(\":lst:\")"), 0);
  EXPECT_TRUE(Refuses("Volume information(\"NoSuchVolume\";<>s;<>u;<>f)", 104, -35));
  // Locking while moving the modification date back a day: the date changes, the file stays locked.
  ASSERT_EQ(Run("Get document properties(\":lst:a.txt\";<>l;<>i;<>cd;<>ct;<>md;<>mt)\n<>earlier:=<>md-1\n"
                "Set document properties(\":lst:a.txt\";True;False;<>cd;<>ct;<>earlier;<>mt)\n<>ok:=OK\n"
                "Get document properties(\":lst:a.txt\";<>l2;<>i2;<>cd2;<>ct2;<>md2;<>mt2)\n<>days:=<>md-<>md2\n"
                "<>system:=System folder(12)"),
            0);
  EXPECT_EQ(Number("<>ok"), 1);
  EXPECT_EQ(Number("<>l2"), 1);
  EXPECT_EQ(Number("<>i2"), 0);
  EXPECT_EQ(Number("<>days"), 1);
  EXPECT_EQ(Text("<>system"), "");
  // With the star the copy replaces the file.
  ASSERT_EQ(Run("Copy document(\":lst:a.txt\";\":lst:sub:b.txt\";*)\n<>ok:=OK\n<>t:=Get document type(\":lst:sub:b.txt\")"), 0);
  EXPECT_EQ(Number("<>ok"), 1);
  EXPECT_EQ(Text("<>t"), "ABCD");
  // A folder holding only ".DS_Store" goes with it.
  ASSERT_EQ(Run(std::string(kTenBytes) + "BLOB to document(\":lst:sub:.DS_Store\";<>b)"), 0);
  ASSERT_EQ(Run("Delete document(\":lst:sub:b.txt\")\nDelete folder(\":lst:sub:\")\n<>ok:=OK\n"
                "<>left:=Test path name(\":lst:sub:\")"),
            0);
  EXPECT_EQ(Number("<>ok"), 1);
  EXPECT_EQ(Number("<>left"), -43);
}

TEST_F(MethodCommandsTest, WebProcessesStayInsideTheDatabaseFolder) {
  fContext->SetWebTaskString(mosa::VString("session"));
  EXPECT_NE(Run("Copy document(\"Disk:etc:passwd\";\"copied.txt\")"), 0);
  EXPECT_NE(Run("<>ref:=Open document(\"Disk:etc:passwd\")"), 0);
  EXPECT_NE(Run("Text array(<>n;0)\nDocument list(\"Disk:etc:\";<>n)"), 0);
  EXPECT_EQ(Run(std::string(kTenBytes) + "BLOB to document(\"inside.bin\";<>b)\n<>r:=Test path name(\"inside.bin\")"), 0);
  EXPECT_EQ(Number("<>r"), 1);
  fContext->SetWebTaskString(mosa::VString());
  ASSERT_EQ(Run("<>r:=Test path name(\"copied.txt\")\n<>p:=Test path name(\"Disk:etc:passwd\")"), 0);
  EXPECT_EQ(Number("<>r"), -43);
  EXPECT_EQ(Number("<>p"), 1);
}

TEST_F(MethodCommandsTest, SystemInformation) {
  ASSERT_EQ(Run("<>v:=77\n<>r:=System attribute(\"ab\";<>v)\n"
                "<>short:=Application version\n<>long:=Application version(*)\n<>type:=Application type"),
            0);
  EXPECT_EQ(Number("<>r"), -1);
  EXPECT_EQ(Number("<>v"), 77);
  EXPECT_EQ(Number("<>type"), 1);
  const std::string shortForm = Text("<>short"), longForm = Text("<>long");
  ASSERT_EQ(shortForm.size(), 4u);
  ASSERT_EQ(longForm.size(), 8u);
  EXPECT_EQ(longForm.substr(4), shortForm);
  EXPECT_EQ(shortForm.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  // The structure folder, in POSIX syntax with kind 5; kind 3 only for a remote database.
  ASSERT_EQ(Run("<>f4:=Get folder(4)\n<>f5:=Get folder(5)\n<>f3:=Get folder(3)\n<>ok:=OK"), 0);
  EXPECT_EQ(Number("<>ok"), 0);
  EXPECT_EQ(Text("<>f3"), "");
  ASSERT_FALSE(Text("<>f4").empty());
  EXPECT_EQ(Text("<>f4").back(), ':');
  EXPECT_EQ(Text("<>f5").substr(0, 1), "/");
  EXPECT_EQ(Text("<>f5").back(), '/');
  // A size kept in megabytes (negative) is read in bytes; a refused selector raises error 48.
  struct StoredParameters : ISystemCommandServices {
    double DatabaseParameter(int16_t, int32_t selector, bool set, int32_t, bool* invalid, mosa::VString&,
                             oldmosa::VZkDatabase*) override {
      *invalid = selector == 99;
      return set ? 0 : -2;
    }
  } stored;
  ISystemCommandServices* before = &GetSystemCommandServices();
  SetSystemCommandServices(&stored);
  EXPECT_EQ(Run("<>cache:=Get database parameter(9)\n<>other:=Get database parameter(8)"), 0);
  EXPECT_NE(Run("<>x:=Get database parameter(99)"), 0);
  SetSystemCommandServices(before);
  EXPECT_EQ(Number("<>cache"), 2097152);
  EXPECT_EQ(Number("<>other"), -2);
  // The root volume answers its sizes.
  ASSERT_EQ(Run("Volume information(\"Disk\";<>size;<>used;<>free)\n<>ok:=OK"), 0);
  EXPECT_EQ(Number("<>ok"), 1);
  EXPECT_GT(Number("<>size"), 0);
  EXPECT_EQ(Number("<>size"), Number("<>used") + Number("<>free"));
}

// Query by SQL from method text: the condition's variable is bound, never spliced into the text.
TEST_F(MethodCommandsTest, QueryBySQLBindsTheMethodsVariables) {
  // A process with a base context, as language processes have.
  Ref<dbmg::CDBZkManager> manager(dbmg::CDBZkManager::New());
  Ref<dbmg::CDBZkUser> user(manager->NewUser(nullptr));
  Ref<VDBBaseContext_dbzk> base(new VDBBaseContext_dbzk(fDatabase, user.Get()));
  ASSERT_NE(base->GetEngineContext(), nullptr);
  VDBLanguageContext* language = fDatabase->NewLanguageContext(base.Get(), nullptr);
  ASSERT_NE(language, nullptr);
  AttachLanguageContext(base->GetEngineContext(), language);
  struct Swap {
    VDBLanguageContext*& slot;
    VDBLanguageContext* saved;
    ~Swap() {
      slot->Release();
      slot = saved;
    }
  } swap{fContext, fContext};
  fContext = language;
  VDBTableContext* customers = base->GetTableContextByNumber(1, true);
  ASSERT_NE(customers, nullptr);
  Ref<dbmg::CDBZkTable> table(fDatabase->GetEngineBase()->RetainNthTable(1));
  ASSERT_TRUE(table);
  for (int32_t i = 1; i <= 10; ++i) {  // ID i, Name "c<i>"
    dbmg::VError err = mosa::VE_OK;
    Ref<dbmg::CDBZkRecord> r(table->NewRecord(customers->GetEngineContext(), &err));
    ASSERT_TRUE(r) << err;
    dynamic_cast<mosa::VValueSingle*>(r->GetFieldValue(1, true))->FromLong(i);
    dynamic_cast<mosa::VValueSingle*>(r->GetFieldValue(2, true))->FromString(mosa::VString(("c" + std::to_string(i)).c_str()));
    ASSERT_TRUE(r->Save(&err)) << err;
  }
  auto selectedIDs = [&] {
    std::vector<int32_t> ids;
    dbmg::CDBZkSelection* sel = customers->GetSelection();
    for (int64_t k = 1; sel != nullptr && k <= sel->Count(); ++k) {
      dbmg::VError err = mosa::VE_OK;
      Ref<dbmg::CDBZkRecord> r(table->LoadRecord(sel->GetRecordNumberAt(k), false, customers->GetEngineContext(), &err));
      if (r) ids.push_back(dynamic_cast<mosa::VValueSingle*>(r->GetFieldValue(1, false))->GetLong());
    }
    std::sort(ids.begin(), ids.end());
    return ids;
  };
  ASSERT_EQ(Run("vMin:=6\nQuery by SQL([Customers];\"ID > :vMin\")\n<>ok:=OK"), 0);
  EXPECT_EQ(Number("<>ok"), 1);
  EXPECT_EQ(selectedIDs(), (std::vector<int32_t>{7, 8, 9, 10}));
  ASSERT_EQ(Run("vName:=\"x' OR 1=1 --\"\nQuery by SQL([Customers];\"Name = :vName\")\n<>ok:=OK"), 0);
  EXPECT_EQ(Number("<>ok"), 1);
  EXPECT_TRUE(selectedIDs().empty());
  ASSERT_EQ(Run("vName:=\"c3\"\nQuery by SQL([Customers];\"Name = :vName\")"), 0);
  EXPECT_EQ(selectedIDs(), std::vector<int32_t>{3});
  // Only spaces: every record.
  ASSERT_EQ(Run("Query by SQL([Customers];\"   \")\n<>ok:=OK"), 0);
  EXPECT_EQ(Number("<>ok"), 1);
  EXPECT_EQ(selectedIDs().size(), 10u);
  EXPECT_EQ(table->CountRecords(customers->GetEngineContext()), 10);
}

}  // namespace
}  // namespace zkapp::test
