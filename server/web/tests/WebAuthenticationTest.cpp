// Who may go on with a web request: the decision before the authentication method and the
// check of the server's own protected URLs.
#include <gtest/gtest.h>

#include "server/web/WebAuthentication.h"
#include "server/web/tests/WebTestSupport.h"

namespace {

using webtest::FakeDirectory;
using mosa::VString;

class AuthInfos : public IAuthenticationInfos {
public:
  AuthInfos(int32_t method, const char* user, const char* password)
      : fMethod(method), fUser(user), fPassword(password) {}
  int32_t GetAuthenticationMethod() const override { return fMethod; }
  void GetUserName(VString& out) const override { out = fUser; }
  void GetPassword(VString& out) const override { out = fPassword; }
  void GetDigestField(const char*, VString& out) const override { out.Clear(); }
  int32_t fMethod;
  VString fUser, fPassword;
};

FakeDirectory MakeDirectory() {
  FakeDirectory d;
  d.fUsers["alice"] = "secret";
  return d;
}

const char* VerdictName(EWebAuthVerdict v) {
  switch (v) {
    case EWebAuthVerdict::kRefuse: return "401";
    case EWebAuthVerdict::kPassQuietly: return "pass";
    case EWebAuthVerdict::kAccept: return "accept";
  }
  return "?";
}

TEST(WebAuthenticationTest, DecisionBeforeTheAuthenticationMethod) {
  struct Case {
    int32_t kind;
    bool databasePasswords, systemOff, hasMethod, digest;
    const char *user, *password;
    const char* verdict;
    const char* passwordAfter;
  };
  const Case cases[] = {
      // Kind 0: the method never sees the credentials.
      {0, true, false, true, false, "alice", "secret", "accept", ""},
      {0, true, false, false, false, "alice", "wrong", "accept", ""},
      // Database passwords off: anonymous without method is refused, else the method decides.
      {1, false, false, false, false, "", "", "401", ""},
      {1, false, false, true, false, "", "", "accept", ""},
      {1, false, false, false, false, "alice", "secret", "401", "secret"},
      // Password system off with database passwords on: anonymous passes quietly.
      {1, true, true, false, false, "", "", "pass", ""},
      // Database passwords on.
      {1, true, false, false, false, "", "", "401", ""},
      {2, true, false, false, true, "", "", "pass", ""},
      {2, true, false, true, true, "alice", "", "accept", ""},
      {2, true, false, false, true, "alice", "", "401", ""},
      {1, true, false, false, false, "alice", "secret", "accept", ""},  // the password is cleared
      {1, true, false, true, false, "alice", "wrong", "401", "wrong"},   // known user, wrong password
      {1, true, false, true, false, "bob", "x", "accept", "x"},          // unknown: the method decides
      {1, true, false, false, false, "bob", "x", "401", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.user) + "/" + c.password + " kind " + std::to_string(c.kind));
    FakeDirectory directory = MakeDirectory();
    directory.fOff = c.systemOff;
    WebAuthRequest request;
    request.passwordKind = c.kind;
    request.useDatabasePasswords = c.databasePasswords;
    request.hasMethod = c.hasMethod;
    request.digest = c.digest;
    request.user = VString(c.user);
    request.password = VString(c.password);
    const WebAuthResult result = DecideWebAuthentication(request, &directory);
    EXPECT_STREQ(VerdictName(result.verdict), c.verdict);
    EXPECT_EQ(request.password.ToUTF8(), c.passwordAfter);
    if (c.kind == 0) EXPECT_TRUE(request.user.IsEmpty());
    ReleaseWebToken(result.token);
  }
}

TEST(WebAuthenticationTest, ProtectedURLs) {
  for (const char* url : {"/zkstats", "/ZKSTATS", "/zkwebtest", "/zkblank", "/zkhtmlstats", "/zkcacheclear",
                          "/zksync/$catalog", "/zksqlauth/x"})
    EXPECT_TRUE(IsProtectedWebURL(VString(url))) << url;
  for (const char* url : {"/zkaction/Hello", "/zkstatsx", "/x/zkstats", "/zksync", "/index.html", "/zkcgi/x"})
    EXPECT_FALSE(IsProtectedWebURL(VString(url))) << url;
}

TEST(WebAuthenticationTest, CheckOfProtectedURLs) {
  struct Case {
    const char* url;
    int32_t method;  // credentials kind
    const char *user, *password;
    int32_t mode;
    bool databasePasswords, hasMethod;
    int32_t status;  // 0 or the 'HTTP' error
    bool methodRuns;
  };
  const Case cases[] = {
      {"/zkstats", AUTH_NONE, "", "", 1, true, false, 0, false},
      {"/zkcacheclear", AUTH_NONE, "", "", 0, false, false, 401, false},  // changes state
      {"/zkstats", AUTH_BASIC, "alice", "wrong", 0, true, false, 401, false},
      {"/zkstats", AUTH_BASIC, "alice", "wrong", 0, true, true, 401, false},  // refused before the method
      {"/zkstats", AUTH_BASIC, "alice", "secret", 1, true, false, 0, false},
      {"/zksync/x", AUTH_BASIC, "bob", "x", 0, true, false, 0, false},
      {"/zksync/x", AUTH_BASIC, "bob", "x", 1, true, false, 401, false},
      {"/zksync/x", AUTH_BASIC, "bob", "x", 1, true, true, 401, true},  // the method's verdict
      {"/zksync/x", AUTH_BASIC, "", "", 1, false, false, 401, false},
      {"/zksync/x", AUTH_DIGEST, "", "", 1, true, false, 0, false},
      {"/zkaction/Hello", AUTH_BASIC, "alice", "wrong", 1, true, false, 0, false},  // unexamined
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.url) + " " + c.user + "/" + c.password + " mode " + std::to_string(c.mode));
    FakeDirectory directory = MakeDirectory();
    AuthInfos infos(c.method, c.user, c.password);
    bool ran = false;
    const mosa::VError error =
        CheckWebAuthentication(VString(c.url), &infos, c.mode, c.databasePasswords, &directory, c.hasMethod, [&ran] {
          ran = true;
          return MakeHTTPError(401);
        });
    EXPECT_EQ(error, c.status == 0 ? mosa::VError(0) : MakeHTTPError(c.status));
    EXPECT_EQ(ran, c.methodRuns);
    if (std::string(c.url) == "/zkaction/Hello") EXPECT_EQ(directory.fChecks, 0);
  }
  // Without a password system the cache may be cleared anonymously.
  FakeDirectory open = MakeDirectory();
  open.fOff = true;
  AuthInfos none(AUTH_NONE, "", "");
  EXPECT_EQ(CheckWebAuthentication(VString("/ZkCacheClear"), &none, 0, false, &open, false, nullptr), mosa::VError(0));
  // Without users and groups.
  AuthInfos infos(AUTH_BASIC, "alice", "secret");
  EXPECT_EQ(CheckWebAuthentication(VString("/zkstats"), &infos, 1, true, nullptr, false, nullptr),
            MakeHTTPError(kHTTPErrorNoUsersAndGroups));
}

TEST(WebAuthenticationTest, ChallengeModes) {
  EXPECT_EQ(WebChallengeMode(1), CHALLENGE_BASIC);
  EXPECT_EQ(WebChallengeMode(3), CHALLENGE_BASIC_AND_DIGEST);
  EXPECT_EQ(WebChallengeMode(0), CHALLENGE_DIGEST);
  EXPECT_EQ(WebChallengeMode(2), CHALLENGE_DIGEST);
}

}  // namespace
