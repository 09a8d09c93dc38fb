// Web messages: the request's work in a web process (authentication, form fields, the methods
// of the database and of a "/zkaction/" URL, picture variables).
#include "server/web/VWebMessage.h"

#include <algorithm>
#include <atomic>

#include "platform/mosa/core/VErrorBase.h"
#include "platform/mosa/graphics/VPicture.h"
#include "platform/mosa/graphics/VPictureCodec.h"
#include "server/web/VWebServer.h"
#include "server/web/VZkURLHTTPRequestHandler.h"
#include "server/web/VZkTagsParser.h"
#include "server/web/VZkWebSessionManager.h"
#include "server/web/WebAuthentication.h"
#include "server/web/WebResponseHelpers.h"

namespace {

std::atomic<IWebLanguage*> gWebLanguage{nullptr};

// The bytes of a request body at most read into a method's parameter.
constexpr int64_t kMaxRequestTextBody = 32000;

bool IsTextLikeType(const std::string& type) {
  auto begins = [&type](const char* prefix) { return type.rfind(prefix, 0) == 0; };
  auto has = [&type](const char* part) { return type.find(part) != std::string::npos; };
  return begins("text/") || has("message/http") || has("/json") || has("/javascript") || begins("application/xml") ||
         has("+xml") || begins("application/x-www-form-urlencoded");
}

// Records the response in the process for the time of the work.
struct StWebResponse {
  StWebResponse(IWebLanguage* language, VWebResponseRef* response) : fLanguage(language) {
    fLanguage->SetWebResponse(response);
  }
  ~StWebResponse() { fLanguage->SetWebResponse(nullptr); }
  IWebLanguage* fLanguage;
};

// A language error's page was written into the response (status 500 with a body).
bool HoldsErrorDocument(VWebResponseRef* response) {
  bool holds = false;
  response->With([&holds](IHTTPResponse* r) {
    mosa::VPtrStream* body = r->GetBody();
    holds = r->GetStatusCode() == 500 && body != nullptr && body->GetDataSize() > 0;
  });
  return holds;
}

IWebPasswordDirectory* WebPasswordDirectory() {
  IWebServerHost* host = GetWebServer().GetHost();
  return host != nullptr ? host->GetPasswordDirectory() : nullptr;
}

}  // namespace

void SetWebLanguage(IWebLanguage* language) { gWebLanguage.store(language); }
IWebLanguage* GetWebLanguage() { return gWebLanguage.load(); }

VWebMessage::VWebMessage(IHTTPResponse* response) : fResponse(new VWebResponseRef(response)) {}

VWebMessage::~VWebMessage() { fResponse->Release(); }

void VWebMessage::DoExecute() {
  if (IsCancelled() || fResponse->IsCancelled()) return;
  SetError(DoWebExecute());
}

mosa::VString WebRequestText(IHTTPRequest* request, mosa::CharSet webCharSet) {
  mosa::VString text;
  if (request == nullptr) return text;
  text = request->GetRequestLine();
  text.AppendCString("\r\n");
  if (IHTTPHeader* headers = request->GetHeaders()) {
    mosa::VString lines;
    headers->ToString(lines);
    text.AppendString(lines);
    text.AppendCString("\r\n");
    mosa::VString type;
    mosa::CharSet charSet = mosa::CharSet(0);
    mosa::VPtrStream* body = request->GetBody();
    if (body != nullptr && body->GetDataSize() > 0 && headers->GetContentType(type, charSet) &&
        IsTextLikeType(LowerWebASCII(type.ToUTF8()))) {
      const int64_t size = std::min<int64_t>(body->GetDataSize(), kMaxRequestTextBody);
      mosa::VString decoded;
      decoded.FromBlock(body->GetDataPtr(), size_t(size), charSet != 0 ? charSet : webCharSet);
      text.AppendString(decoded);
    }
  }
  return text;
}

namespace {

// The database method for the request; with a URL (a method called by a page), $1 is that URL
// and the digest condition is the settings' password kind.
mosa::VError RunWebDatabaseMethodFor(IWebLanguage* language, VWebResponseRef* response, int16_t number,
                                     const mosa::VString* url) {
  const VWebSettings& settings = GetWebServer().GetSettings();
  mosa::VString parameters[6];
  WebAuthRequest auth;
  bool readable = response->With([&](IHTTPResponse* r) {
    IHTTPRequest* request = r->GetRequest();
    parameters[0] = url != nullptr ? *url : r->GetURL();
    if (url == nullptr && settings.GetRemoveSlash() && parameters[0].ToUTF8().rfind('/', 0) == 0) {
      const std::string url = parameters[0].ToUTF8().substr(1);
      parameters[0] = mosa::VString(url.c_str());
    }
    parameters[1] = WebRequestText(request, settings.GetCharSet());
    IPv4ToString(r->GetClientIPAddress(), parameters[2]);
    if (request != nullptr) {
      request->GetServerAddressString(parameters[3]);
      if (const IAuthenticationInfos* infos = request->GetAuthenticationInfos()) {
        infos->GetUserName(auth.user);
        infos->GetPassword(auth.password);
        auth.digest = infos->GetAuthenticationMethod() == AUTH_DIGEST;
      }
    }
  });
  if (!readable) return MakeHTTPError(500);
  if (url != nullptr) auth.digest = settings.GetPasswordKind() == 2;
  const bool hasMethod = language->HasDatabaseMethod(number);
  VSecurityToken_Zk* token = nullptr;
  if (number == kDatabaseMethodOnWebAuthentication) {
    auth.passwordKind = settings.GetPasswordKind();
    auth.useDatabasePasswords = settings.GetUseDatabasePasswords();
    auth.hasMethod = hasMethod;
    const WebAuthResult decision = DecideWebAuthentication(auth, WebPasswordDirectory());
    token = decision.token;
    if (decision.verdict != EWebAuthVerdict::kAccept) {
      ReleaseWebToken(token);
      return decision.verdict == EWebAuthVerdict::kRefuse ? MakeHTTPError(401) : mosa::VE_OK;
    }
    if (token != nullptr) language->LoginToken(token);
    if (!hasMethod) {
      ReleaseWebToken(token);
      return mosa::VE_OK;
    }
    parameters[4] = auth.user;
    parameters[5] = auth.password;
  } else {
    parameters[4] = auth.user;
    parameters[5] = auth.password;
  }
  mosa::VError result = mosa::VE_OK;
  if (hasMethod) {
    if (number == kDatabaseMethodOnWebAuthentication) {
      bool verdict = true;
      language->RunDatabaseMethod(number, parameters, &verdict);
      if (!verdict) result = MakeHTTPError(401);
    } else if (!language->RunDatabaseMethod(number, parameters, nullptr)) {
      result = MakeHTTPError(500);
      mosa::_ThrowError(result);
      if (HoldsErrorDocument(response)) result = mosa::VE_OK;
    }
  }
  ReleaseWebToken(token);
  return result;
}

}  // namespace

mosa::VError RunWebDatabaseMethod(IWebLanguage* language, VWebResponseRef* response, int16_t number) {
  return RunWebDatabaseMethodFor(language, response, number, nullptr);
}

mosa::VError AuthenticateURLMethodCall(IWebLanguage* language, VWebResponseRef* response, const mosa::VString& url) {
  return RunWebDatabaseMethodFor(language, response, kDatabaseMethodOnWebAuthentication, &url);
}

void AssignFormVariables(IWebLanguage* language, VWebResponseRef* response) {
  if (!GetWebServer().GetSettings().GetAutomaticVariablesManagement()) return;
  struct Field {
    mosa::VString name, text;
    std::string blobText;
    int64_t number = 0;
  };
  std::vector<Field> fields;
  const mosa::CharSet webCharSet = GetWebServer().GetSettings().GetCharSet();
  response->With([&](IHTTPResponse* r) {
    const IHTTPForm* form = r->GetRequest() != nullptr ? r->GetRequest()->GetForm() : nullptr;
    if (form == nullptr) return;
    for (const IHTTPFormPart* part : form->GetParts()) {
      Field field;
      part->GetName(field.name);
      field.number = part->GetNumericValue();
      const int64_t size = part->GetSize();
      if (size < 0) continue;
      const mosa::CharSet charSet = part->GetCharSet() != 0 ? part->GetCharSet() : webCharSet;
      field.text.FromBlock(part->GetData(), size_t(size), charSet);
      mosa::VString fileName, type;
      part->GetFileName(fileName);
      part->GetContentType(type);
      field.blobText = ";filename=\"" + fileName.ToUTF8() + "\"\r\nContent-Type: " + type.ToUTF8() + "\r\n\r\n";
      if (size > 0) field.blobText.append(static_cast<const char*>(part->GetData()), size_t(size));
      fields.push_back(std::move(field));
    }
  });
  for (const Field& field : fields) {
    if (LowerWebASCII(field.name.ToUTF8()) == "ok") language->SetOK(field.number != 0);
    else language->AssignFormVariable(field.name, field.text, field.blobText);
  }
}

bool ParsePictureVariableURL(const mosa::VString& url, mosa::VString& name, bool& interprocess) {
  const std::string text = url.ToUTF8();
  size_t separator = text.find('.');
  interprocess = false;
  if (separator == std::string::npos) {
    separator = text.find('-');
    interprocess = true;
  }
  name.Clear();
  if (separator == std::string::npos) return false;
  const size_t slash = text.find('/', separator + 1);
  if (slash == std::string::npos) return false;
  name = mosa::VString(text.substr(separator + 1, slash - separator - 1).c_str());
  return !name.IsEmpty();
}

mosa::VError VWebMessage_CallZkMethod::DoWebExecute() {
  IWebLanguage* language = GetWebLanguage();
  if (language == nullptr || !language->HasLanguageContext()) return mosa::VE_OK;
  // Only methods given to the web run; the others are not even authenticated.
  if (!language->IsWebMethod(fMethod)) return MakeHTTPError(404);
  StWebResponse current(language, GetResponseRef());
  language->RunCompilerWeb();
  AssignFormVariables(language, GetResponseRef());
  mosa::VError result = RunWebDatabaseMethod(language, GetResponseRef(), kDatabaseMethodOnWebAuthentication);
  if (result == mosa::VE_OK && !language->RunProjectMethod(fMethod, fParameter)) {
    result = MakeHTTPError(500);
    mosa::_ThrowError(result);
    // The language error's own page is the answer when it was written.
    if (HoldsErrorDocument(GetResponseRef())) result = mosa::VE_OK;
  }
  language->LoginToken(nullptr);
  return result;
}

mosa::VError VWebMessage_CallZkCGI::DoWebExecute() {
  IWebLanguage* language = GetWebLanguage();
  if (language == nullptr || !language->HasLanguageContext()) return mosa::VE_OK;
  StWebResponse current(language, GetResponseRef());
  language->RunCompilerWeb();
  AssignFormVariables(language, GetResponseRef());
  mosa::VError result = RunWebDatabaseMethod(language, GetResponseRef(), kDatabaseMethodOnWebAuthentication);
  if (result == mosa::VE_OK) {
    result = RunWebDatabaseMethod(language, GetResponseRef(), kDatabaseMethodOnWebConnection);
    GetResponseRef()->With([&result](IHTTPResponse* r) {
      const int32_t status = r->GetStatusCode();
      mosa::VPtrStream* body = r->GetBody();
      const bool empty = body == nullptr || body->GetDataSize() == 0;
      if (result == mosa::VE_OK && empty && status != 200 && r->GetFileToSend() == nullptr &&
          (status < 300 || status > 399))
        result = MakeHTTPError(404);
    });
  }
  language->LoginToken(nullptr);
  return result;
}

mosa::VError VWebMessage_CallZkDBMethod::DoWebExecute() {
  IWebLanguage* language = GetWebLanguage();
  if (language == nullptr || !language->HasLanguageContext()) return mosa::VE_OK;
  StWebResponse current(language, GetResponseRef());
  return RunWebDatabaseMethod(language, GetResponseRef(), fNumber);
}

mosa::VError VWebMessage_SendImgVar::DoWebExecute() {
  IWebLanguage* language = GetWebLanguage();
  if (language == nullptr || !language->HasLanguageContext()) return mosa::VE_OK;
  mosa::VString url;
  GetResponseRef()->With([&url](IHTTPResponse* r) { url = r->GetURL(); });
  mosa::VString name;
  bool interprocess = false;
  if (!ParsePictureVariableURL(url, name, interprocess)) return MakeHTTPError(500);
  std::string bytes;
  mosa::VString mimeType;
  if (!language->ReadPictureVariable(name, interprocess, bytes, mimeType)) return MakeHTTPError(404);
  SendPictureBytes(GetResponseRef(), bytes, mimeType);
  return mosa::VE_OK;
}

void ParsePictureFieldURL(const mosa::VString& url, int16_t& table, int16_t& field, int32_t& record) {
  const std::string text = url.ToUTF8();
  constexpr size_t kPrefix = 12;  // "/zkimgfield/"
  const size_t first = text.find('.'), second = first == std::string::npos ? first : text.find('.', first + 1);
  const size_t dash = text.find('-');
  auto number = [&text](size_t begin, size_t end) -> int64_t {
    if (begin == std::string::npos || end == std::string::npos || begin >= text.size() || end <= begin) return 0;
    const std::string part = text.substr(begin, end - begin);
    if (part.empty() || part.size() > 10 || part.find_first_not_of("0123456789") != std::string::npos) return 0;
    return std::stoll(part);
  };
  const int64_t t = number(kPrefix, first);
  const int64_t f = first == std::string::npos ? 0 : number(first + 1, second);
  const int64_t r = second == std::string::npos ? 0 : number(second + 1, dash);
  table = t <= INT16_MAX ? int16_t(t) : 0;
  field = f <= INT16_MAX ? int16_t(f) : 0;
  record = r <= INT32_MAX ? int32_t(r) : 0;
}

mosa::VError VWebMessage_SendImgField::DoWebExecute() {
  IWebLanguage* language = GetWebLanguage();
  if (language == nullptr || !language->HasLanguageContext()) return mosa::VE_OK;
  mosa::VString url;
  GetResponseRef()->With([&url](IHTTPResponse* r) { url = r->GetURL(); });
  int16_t table = 0, field = 0;
  int32_t record = 0;
  ParsePictureFieldURL(url, table, field, record);
  std::string bytes;
  mosa::VString mimeType;
  if (table > 0 && field > 0 && language->ReadPictureField(table, field, record, bytes, mimeType))
    SendPictureBytes(GetResponseRef(), bytes, mimeType);
  return mosa::VE_OK;
}

namespace {

const char* PictureMimeType(const std::string& extension) {
  if (extension == "png") return "image/png";
  if (extension == "gif") return "image/gif";
  if (extension == "jpg" || extension == "jpeg") return "image/jpeg";
  if (extension == "tif" || extension == "tiff") return "image/tiff";
  if (extension == "bmp") return "image/bmp";
  return "";
}

// Premultiplied ARGB32 rows into plain 0xAARRGGBB pixels.
bool SurfaceToBitmap(cairo_surface_t* surface, mosa::VBitmapImage& image) {
  if (surface == nullptr || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return false;
  cairo_surface_flush(surface);
  image.width = cairo_image_surface_get_width(surface);
  image.height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  if (data == nullptr || image.width <= 0 || image.height <= 0) return false;
  image.pixels.resize(size_t(image.width) * size_t(image.height));
  for (int32_t y = 0; y < image.height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
    for (int32_t x = 0; x < image.width; ++x) {
      const uint32_t p = row[x];
      const uint32_t a = p >> 24;
      auto plain = [a](uint32_t c) { return a == 0 ? 0u : std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
      image.pixels[size_t(y) * size_t(image.width) + size_t(x)] =
          (a << 24) | (plain((p >> 16) & 0xFF) << 16) | (plain((p >> 8) & 0xFF) << 8) | plain(p & 0xFF);
    }
  }
  return true;
}

}  // namespace

bool EncodePictureForWeb(const mosa::VPicture& picture, const std::string& format, std::string& bytes,
                         mosa::VString& mimeType) {
  bytes.clear();
  mimeType.Clear();
  if (picture.IsEmpty()) return false;
  const mosa::VPictureCodecFactory& codecs = mosa::VPictureCodecFactory::Get();
  // A picture read from a file keeps the file's bytes.
  std::vector<uint8_t> stored;
  const mosa::VPictureCodec* storedCodec = nullptr;
  if (mosa::VPictureData* data = picture.RetainPictDataByIdentifier(mosa::sCodec_undecoded)) {
    stored = data->GetCodecBytes();
    data->Release();
    storedCodec = codecs.FindByData(stored.data(), stored.size());
  }
  std::string wanted = format;
  if (wanted.empty()) {
    const mosa::VPictureDrawSettings& settings = picture.GetSettings();
    const bool untransformed =
        settings.transform.IsIdentity() && settings.pictureTransform.IsIdentity();
    for (const char* extension : {"jpg", "png", "gif"}) {
      if (storedCodec == nullptr || !storedCodec->HasExtension(extension)) continue;
      if (untransformed) {
        bytes.assign(stored.begin(), stored.end());
        mimeType = mosa::VString(PictureMimeType(extension));
        return true;
      }
      wanted = extension;
      break;
    }
    if (wanted.empty()) wanted = "jpg";
  }
  const mosa::VPictureCodec* codec = codecs.FindByExtension(wanted);
  if (codec == nullptr) return false;
  // The pixels: the stored file decoded, else the display data drawn.
  mosa::VBitmapImage image;
  bool decoded = storedCodec != nullptr && storedCodec->Decode(stored.data(), stored.size(), image);
  if (!decoded) {
    mosa::VPictureData* display = picture.RetainPictDataForDisplay();
    cairo_surface_t* surface = display != nullptr ? display->NewImageSurface() : nullptr;
    if (display != nullptr) display->Release();
    decoded = SurfaceToBitmap(surface, image);
    if (surface != nullptr) cairo_surface_destroy(surface);
  }
  std::vector<uint8_t> encoded;
  if (!decoded || !codec->Encode(image, encoded)) return false;
  bytes.assign(encoded.begin(), encoded.end());
  mimeType = mosa::VString(PictureMimeType(codec->GetExtensions().empty() ? wanted : codec->GetExtensions()[0]));
  return true;
}

void SendPictureBytes(VWebResponseRef* response, const std::string& bytes, const mosa::VString& mimeType) {
  IHTTPServer* component = GetWebServer().GetComponent();
  response->With([&](IHTTPResponse* r) {
    if (component != nullptr) {
      mosa::VString now;
      component->FormatDate(nullptr, now, false, 0);
      r->SetHeader(36, now, true);
    }
    if (!r->HasHeader(35)) r->SetExpires(0);
    if (!mimeType.IsEmpty()) r->SetContentType(mimeType, mosa::CharSet(0));
    r->SetContentLength(int64_t(bytes.size()));
    r->SetBody(bytes.data(), int64_t(bytes.size()));
  });
}

mosa::VError VWebMessage_CallZkTagsParser::DoWebExecute() {
  IWebLanguage* language = GetWebLanguage();
  if (language == nullptr || !language->HasLanguageContext()) return mosa::VE_OK;
  mosa::VError result = RunWebDatabaseMethod(language, GetResponseRef(), kDatabaseMethodOnWebAuthentication);
  if (result == mosa::VE_OK) {
    StWebResponse current(language, GetResponseRef());
    result = ProcessPageTags(language, GetResponseRef());
  }
  language->LoginToken(nullptr);
  return result;
}

mosa::VError ProcessPageTags(IWebLanguage* language, VWebResponseRef* response) {
  ITagsLanguage* tags = language->GetTagsLanguage();
  IHTTPServer* component = GetWebServer().GetComponent();
  if (tags == nullptr || component == nullptr) return mosa::VE_OK;
  std::string page;
  TagsParserOptions options;
  options.inRequest = true;
  options.sendExtended = GetWebServer().GetSettings().GetSendExtended();
  mosa::VString type;
  mosa::CharSet charSet = mosa::CharSet(0);
  bool isTagPage = false;
  response->With([&](IHTTPResponse* r) {
    r->GetContentType(type, charSet);
    if (!component->IsTagsContentType(type)) return;
    mosa::VPtrStream* body = r->GetBody();
    if (body == nullptr || body->GetDataSize() <= 0) return;
    isTagPage = true;
    // Pages are read and written in UTF-8.
    page.assign(static_cast<const char*>(body->GetDataPtr()), size_t(body->GetDataSize()));
    mosa::VString path;
    if (IHTTPVirtualHost* host = r->GetVirtualHost()) {
      if (host->GetFilePathFromURL(r->GetURL(), path) == mosa::VE_OK) options.currentFile = path.ToUTF8();
    }
  });
  if (!isTagPage) return mosa::VE_OK;
  const mosa::VFilePath root = GetWebServer().ResolveWebFolder(GetWebServer().GetSettings().GetWebFolderPath());
  options.htmlRoot = root.GetPosixPath();
  VZkTagsParser parser(tags, options);
  std::string output;
  const mosa::VError error = parser.Parse(page, output);
  response->With([&](IHTTPResponse* r) {
    if (error == mosa::VE_OK && !output.empty()) {
      r->SetBody(output.data(), int64_t(output.size()));
      r->SetContentLength(int64_t(output.size()));
      r->SetContentType(type, mosa::VTC_UTF_8);
    }
    r->SetCacheable(false);
    r->AllowCompression(true, -1, -1);
    if (!r->HasHeaderByName(mosa::VString("Expires"))) r->SetExpires(0);
  });
  return error;
}

mosa::VError VWebMessage_CallCooperativeAction::DoWebExecute() {
  IWebLanguage* language = GetWebLanguage();
  if (language == nullptr || !language->HasLanguageContext()) return MakeHTTPError(500);
  StWebResponse current(language, GetResponseRef());
  mosa::VError result = fAction == 1
                            ? RunWebDatabaseMethod(language, GetResponseRef(), kDatabaseMethodOnWebAuthentication)
                            : mosa::VE_OK;
  language->LoginToken(nullptr);
  // The replication request itself is not built yet: the step fails.
  if (result == mosa::VE_OK) result = MakeHTTPError(500);
  return result;
}

mosa::VError AuthenticateRequest(IHTTPResponse* response) {
  VZkWebSessionManager& manager = GetWebSessionManager();
  mosa::VError error = mosa::VE_OK;
  VZkWebSession* session = manager.RetainSessionForRequest(response, error);
  if (session == nullptr) return error != mosa::VE_OK ? error : MakeHTTPError(500);
  if (error == mosa::VE_OK) {
    auto* message = new VWebMessage_CallZkDBMethod(response, kDatabaseMethodOnWebAuthentication);
    error = ExecuteMessageInSession(message, session);
    message->Release();
  }
  manager.ReleaseSession(session);
  return error;
}
