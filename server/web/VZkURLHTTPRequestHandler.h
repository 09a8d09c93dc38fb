// Request dispatch: the program's URL handler (special pages, method, picture, CGI and tag-page
// URLs posted to web processes, the language command answered on the connection thread) and
// the error handler that hands 404 and 405 to the database's web-connection method.
#pragma once

#include <vector>

#include "platform/httpd/HTTPInterfaces.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

class VWebMessage;
class VZkWebSession;

class VZkURLHTTPRequestHandler : public mosa::VObject, public IHTTPRequestHandler {
public:
  explicit VZkURLHTTPRequestHandler(IHTTPServer* component);

  mosa::VError GetPatterns(std::vector<mosa::VString>* patterns) const override;
  mosa::VError HandleRequest(IHTTPResponse* response) override;
  bool GetEnable() const override { return fEnabled; }
  void SetEnable(bool enabled) override { fEnabled = enabled; }

private:
  mosa::VError CallMethod(IHTTPResponse* response);
  mosa::VError ServeWebTest(IHTTPResponse* response);
  mosa::VError ServeBlank(IHTTPResponse* response);
  mosa::VError ServeStatistics(IHTTPResponse* response, const std::string& path);
  mosa::VError ServeSync(IHTTPResponse* response);
  mosa::VError ServeTagPage(IHTTPResponse* response);
  // Runs a message made for the response in the request's session.
  template <class MakeMessage>
  mosa::VError RunInSession(IHTTPResponse* response, MakeMessage make);

  bool fEnabled = true;
  IHTTPServer* fComponent;  // not retained
};

class VZkErrorProcessingHandler : public IErrorProcessingHandler {
public:
  mosa::VError ProcessError(mosa::VError error, IHTTPRequest* request, IHTTPResponse* response) override;
};

// The "/zklangcmd/" command, on the connection thread (no web process).
class VLangHTTPRequestHandler : public mosa::VObject {
public:
  mosa::VError HandleRequest(IHTTPResponse* response);
};

// Runs the message in the session's web process; 'mosa' 3 when either is missing.
mosa::VError ExecuteMessageInSession(VWebMessage* message, VZkWebSession* session);

// The text of "/zkblank".
extern const char* const kWebBlankPage;
