// Web settings loaded from preferences and their setters' rules.
#include <gtest/gtest.h>

#include <string>

#include "server/web/VWebSettings.h"

namespace {

using mosa::VString;

// Preferences bound to nothing, filled from XML text.
struct Prefs {
  mosa::VPreferences* p = mosa::VPreferences::Create();
  explicit Prefs(const std::string& xml = "") {
    if (!xml.empty()) {
      mosa::VValueBag* bag = mosa::VFilePreferencesDelegate::ReadXML("<preferences>" + xml + "</preferences>");
      EXPECT_NE(bag, nullptr);
      if (bag != nullptr) {
        p->SetBag(*bag);
        bag->Release();
      }
    }
  }
  ~Prefs() { p->Release(); }
};

std::string Standalone(const std::string& path, const std::string& leaf, const std::string& value) {
  // <com.zk><web><standalone_server><path...> leaf="value"
  std::string open = "<com.zk><web><standalone_server>", close = "</standalone_server></web></com.zk>";
  std::string inner = "";
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = path.find('/', start);
    parts.push_back(path.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  std::string text = open;
  for (size_t i = 0; i < parts.size(); ++i)
    text += i + 1 == parts.size() ? "<" + parts[i] + " " + leaf + "=\"" + value + "\"/>" : "<" + parts[i] + ">";
  for (size_t i = parts.size() - 1; i-- > 0;) text += "</" + parts[i] + ">";
  return text + close;
}

TEST(WebSettingsTest, NoKeysGiveTheDefaults) {
  Prefs prefs;
  VWebSettings s;
  s.LoadFromPreferences(prefs.p);
  s.LoadPorts(*prefs.p);
  EXPECT_EQ(s.GetPort(), 80);
  EXPECT_EQ(s.GetHTTPSPort(), 443);
  EXPECT_EQ(s.GetMaxConcurrentProcesses(), 100);
  EXPECT_EQ(s.GetProcessTimeout(), 28800);
  EXPECT_TRUE(s.GetSessionCookieName().EqualToUSASCIICString("ZkSID"));
  EXPECT_EQ(s.GetCharSet(), mosa::VTC_UTF_8);
  EXPECT_TRUE(s.GetKeepAlive());
  EXPECT_EQ(s.GetKeepAliveRequests(), 100);
  EXPECT_EQ(s.GetKeepAliveTimeout(), 15);
  // The key's default generic user (0), never the field's (1).
  EXPECT_EQ(s.GetGenericWebUser(), 0);
  EXPECT_EQ(s.GetMaxRequestSize(), INT32_MAX);
}

TEST(WebSettingsTest, KeysAreReadWithTheirRules) {
  struct Case {
    const char* path;
    const char* leaf;
    const char* value;
    int32_t (*read)(VWebSettings&);
    int32_t expected;
  };
  const Case cases[] = {
      {"options/web_processes", "timeout_for_inactives", "-5", [](VWebSettings& s) { return s.GetProcessTimeout(); }, -1},
      {"options/web_processes", "timeout_for_inactives", "2", [](VWebSettings& s) { return s.GetProcessTimeout(); }, 120},
      {"options/web_processes", "max_concurrent", "5", [](VWebSettings& s) { return s.GetMaxConcurrentProcesses(); }, 10},
      {"options/web_processes", "max_concurrent", "40000", [](VWebSettings& s) { return s.GetMaxConcurrentProcesses(); }, 32000},
      {"options/web_processes", "max_concurrent", "50", [](VWebSettings& s) { return s.GetMaxSessions(); }, 50},
      {"options/keep_alive", "requests_number", "1", [](VWebSettings& s) { return s.GetKeepAliveRequests(); }, 3},
      {"options/cache", "cache_max_size", "10", [](VWebSettings& s) { return s.GetCacheMaxSize(); }, 10240},
      {"configuration", "port_number", "0", [](VWebSettings& s) { return int32_t(s.GetPort()); }, 80},
      {"configuration", "port_number", "40000", [](VWebSettings& s) { return int32_t(s.GetPort()); }, 40000},
      {"configuration", "port_number", "70000", [](VWebSettings& s) { return int32_t(s.GetPort()); }, 80},
      {"configuration", "https_port_number", "70000", [](VWebSettings& s) { return s.GetHTTPSPort(); }, 443},
      {"configuration", "ip_address", "2130706433", [](VWebSettings& s) { return int32_t(s.GetIPAddress()); }, 0x7F000001},
      {"options/text_conversion", "standard_set", "", [](VWebSettings& s) { return int32_t(s.GetCharSet()); }, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.leaf) + "=" + c.value);
    Prefs prefs(Standalone(c.path, c.leaf, c.value));
    VWebSettings s;
    s.LoadFromPreferences(prefs.p);
    s.LoadPorts(*prefs.p);
    s.LoadIPAddress(*prefs.p);
    EXPECT_EQ(c.read(s), c.expected);
  }
}

TEST(WebSettingsTest, WebServiceNamesFallBackToTheirDefaults) {
  Prefs prefs(
      "<com.zk><web><standalone_server><webservices><server name=\"\" name_space=\"urn:x\" allow_requests=\"false\"/>"
      "</webservices></standalone_server></web></com.zk>");
  bool allowed = true;
  VWebSettings s;
  WebSettingsEnvironment environment;
  environment.setWebServiceRequestsAllowed = [&](bool on) { allowed = on; };
  s.SetEnvironment(environment);
  s.LoadWebServicePreferences(*prefs.p);
  EXPECT_FALSE(allowed);
  EXPECT_TRUE(VWebSettings::GetWebServiceName().EqualToUSASCIICString("A_WebService"));
  EXPECT_TRUE(VWebSettings::GetWebServiceNamespace().EqualToUSASCIICString("urn:x"));
  EXPECT_TRUE(VWebSettings::GetWizardMethodPrefix().EqualToUSASCIICString("proxy_"));
}

TEST(WebSettingsTest, SettersClampAndLowerEachOther) {
  VWebSettings s;
  s.SetPort(40000);
  s.SetPort(70000);
  EXPECT_EQ(s.GetPort(), 40000);
  s.SetPort(0);
  EXPECT_EQ(s.GetPort(), 80);
  s.SetMaxSessions(20);
  EXPECT_EQ(s.GetMaxConcurrentProcesses(), 20);
  s.SetMaxSessions(0);
  EXPECT_EQ(s.GetMaxSessions(), 100);
  s.SetSessionLifetime(-7);
  EXPECT_EQ(s.GetSessionLifetime(), 28800);
  s.SetSessionLifetime(-1);
  EXPECT_EQ(s.GetSessionLifetime(), -1);
  s.SetCompressionLevel(12);
  EXPECT_EQ(s.GetCompressionLevel(), 1);
  s.SetCompressionLevel(-1);
  EXPECT_EQ(s.GetCompressionLevel(), -1);
  s.SetCompressionThreshold(10);
  EXPECT_EQ(s.GetCompressionThreshold(), 1024);
  s.SetSessionCookieName(VString());
  EXPECT_TRUE(s.GetSessionCookieName().EqualToUSASCIICString("ZkSID"));
}

TEST(WebSettingsTest, MaxRequestSizeHasAFloorAndAForcedValueStays) {
  VWebSettings s;
  s.SetMaxRequestSize(5000, false);
  EXPECT_EQ(s.GetMaxRequestSize(), 102400);
  s.SetMaxRequestSize(300000, true);
  s.SetMaxRequestSize(200000, false);
  EXPECT_EQ(s.GetMaxRequestSize(), 300000);
  // The loader's unforced call leaves it too.
  Prefs prefs;
  s.LoadFromPreferences(prefs.p);
  EXPECT_EQ(s.GetMaxRequestSize(), 300000);
  s.ResetFixedFlags();
  s.SetMaxRequestSize(200000, false);
  EXPECT_EQ(s.GetMaxRequestSize(), 200000);
}

TEST(WebSettingsTest, LogTokensFromNames) {
  VWebSettings s;
  s.SetLogTokens(VString("date;TIME"));  // format 0: ignored
  EXPECT_TRUE(s.GetLogTokens().empty());
  s.SetLogFormat(3);
  s.SetLogTokens(VString("date;TIME;nonsense;cs(cookie);Transfer-Time"));
  EXPECT_EQ(s.GetLogTokens(), (std::vector<int32_t>{0, 1, 22, 9}));
  EXPECT_STREQ(VWebSettings::GetLogTokenName(22), "CS(COOKIE)");
  EXPECT_STREQ(VWebSettings::GetLogTokenName(27), "UNKNWON");
}

TEST(WebSettingsTest, BackupSchedules) {
  struct Case {
    const char* mode;
    const char* leaf;
    const char* text;
    int32_t expectedMode;
    int32_t every;
    std::map<int32_t, int32_t> days;
    int32_t hour;
  };
  const Case cases[] = {
      {"4", "weekly", "2;1;8;5;18", 4, 2, {{1, 8}, {5, 18}}, 0},
      {"4", "weekly", "1;1", 0, 1, {}, 0},
      {"5", "monthly", "1;15;3;20", 5, 1, {{15, 3}}, 0},
      {"3", "daily", "7;22", 3, 7, {}, 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string xml = "<com.zk><web><standalone_server><log><backup mode=\"" + std::string(c.mode) + "\" " +
                            c.leaf + "=\"" + c.text + "\"/></log></standalone_server></web></com.zk>";
    Prefs prefs(xml);
    VWebLogBackupSettings b;
    b.LoadFromPreferences(*prefs.p, kWebStandaloneRoot);
    EXPECT_EQ(b.GetMode(), c.expectedMode);
    EXPECT_EQ(b.GetEvery(), c.every);
    EXPECT_EQ(b.GetDays(), c.days);
    EXPECT_EQ(b.GetHour(), c.hour);
    // What is saved reads back the same.
    if (b.GetMode() != 0) {
      Prefs other;
      b.SaveToPreferences(*other.p, kWebStandaloneRoot);
      VWebLogBackupSettings again;
      again.LoadFromPreferences(*other.p, kWebStandaloneRoot);
      EXPECT_EQ(again.GetMode(), b.GetMode());
      EXPECT_EQ(again.GetDays(), b.GetDays());
      EXPECT_EQ(again.GetEvery(), b.GetEvery());
    }
  }
  // Size mode: 0 or less becomes 1 MiB.
  Prefs sized("<com.zk><web><standalone_server><log><backup mode=\"1\" size=\"0\"/></log></standalone_server></web></com.zk>");
  VWebLogBackupSettings b;
  b.LoadFromPreferences(*sized.p, kWebStandaloneRoot);
  EXPECT_EQ(b.GetMode(), 1);
  EXPECT_EQ(b.GetSize(), 1048576);
}

TEST(WebSettingsTest, WebFolderFromTheFirstHostUnlessFixed) {
  Prefs prefs(
      "<com.zk><web><standalone_server><configuration><hosts>"
      "<host id=\"1\" name=\"a\" html_root=\"Site\" home_page=\"start.html\"/>"
      "<host id=\"2\" name=\"b\" html_root=\"Other\" home_page=\"other.html\"/>"
      "</hosts></configuration></standalone_server></web></com.zk>");
  VWebSettings s;
  Prefs empty;
  s.LoadWebFolderSettings(nullptr, *empty.p);
  EXPECT_TRUE(s.GetHTMLRoot().EqualToUSASCIICString("WebFolder"));
  EXPECT_TRUE(s.GetHomePage().EqualToUSASCIICString("index.html"));
  s.LoadWebFolderSettings(nullptr, *prefs.p);
  EXPECT_TRUE(s.GetHTMLRoot().EqualToUSASCIICString("Site"));
  EXPECT_TRUE(s.GetHomePage().EqualToUSASCIICString("start.html"));
  s.SetHTMLRoot(VString("Fixed"), true);
  s.LoadWebFolderSettings(nullptr, *prefs.p);
  EXPECT_TRUE(s.GetHTMLRoot().EqualToUSASCIICString("Fixed"));
}

}  // namespace
