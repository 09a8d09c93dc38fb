// RSA keys, BLOB encryption, certificate requests and the NTLM response through the SSL library.
#include <string.h>

#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "language/runtime/CommandCalls.h"
#include "language/runtime/ProcessScheduler.h"
#include "language/values/LanguageErrors.h"
#include "server/web/Security.h"

namespace seckeys {

constexpr int16_t kErrKeyService = 113;  // of the language's error-message list, code 1
constexpr int32_t kDefaultKeyBits = 512;
constexpr size_t kPEMBufferSize = 2048;
constexpr size_t kMaxEntryBytes = 254;

// A key of the SSL library, deleted by it.
struct KeyDelete {
  const zksli::Entries* entries;
  void operator()(zksli::RSAKey* key) const { entries->SLDTRSAKey(key); }
};
using Key = std::unique_ptr<zksli::RSAKey, KeyDelete>;

void RaiseKeyError(CommandCallBlock& call) {
  if (call.block != nullptr) ThrowErrorFromListAndSetError(call.block, kErrKeyService, 1);
}

// The SSL library's entries; error 113 (code 1) when it is not loaded.
const zksli::Entries* EntriesOrRaise(CommandCallBlock& call) {
  const zksli::Entries* entries = GetSecurityEntries();
  if (entries == nullptr) RaiseKeyError(call);
  return entries;
}

// The bytes of BLOB parameter n; false when it is absent or not a BLOB.
bool ReadBlob(CommandCallBlock& call, int32_t n, std::vector<uint8_t>& out) {
  out.clear();
  if (call.Parameter(n) == nullptr || call.GetParameterKind(n) != kValueBlob) return false;
  VDataSource_blob_link blob(call, n, true);
  const int32_t size = blob.GetSize();
  if (size < 0) return false;
  out.resize(size_t(size));
  return size == 0 || blob.ReadBytes(0, out.data(), size) == 0;
}

void Wipe(std::vector<uint8_t>& bytes) {
  if (!bytes.empty()) explicit_bzero(bytes.data(), bytes.size());
}

// An RSA key read from BLOB parameter n: a private key, or a public key (either PEM form).
Key KeyFromParameter(const zksli::Entries* entries, CommandCallBlock& call, int32_t n, bool priv) {
  std::vector<uint8_t> pem;
  Key key(entries->SLCTRSAKey(0), KeyDelete{entries});
  const bool ok = key && ReadBlob(call, n, pem) && !pem.empty() &&
                  (priv ? key->ReadPrivate(pem.data(), pem.size()) : key->ReadPublic(pem.data(), pem.size()));
  Wipe(pem);
  return ok ? std::move(key) : Key(nullptr, KeyDelete{entries});
}

// PEM text through the bounded buffer; false when it does not fit.
template <class Write>
bool WritePEM(Write write, std::vector<uint8_t>& out) {
  out.assign(kPEMBufferSize, 0);
  size_t length = out.size();
  if (!write(reinterpret_cast<char*>(out.data()), &length) || length == 0 || length > out.size()) {
    Wipe(out);
    out.clear();
    return false;
  }
  out.resize(length);
  return true;
}

bool WriteParameter(CommandCallBlock& call, int32_t n, std::vector<uint8_t>& bytes) {
  const bool ok = call.SetBlobParameterFromBytes(n, bytes.data(), int32_t(bytes.size()));
  Wipe(bytes);
  return ok;
}

int LetOthersRun(void* context) {
  if (context != nullptr) SchedulerYieldIfDue();
  return 0;
}

enum class Op { kPrivateEncrypt, kPublicEncrypt, kPrivateDecrypt, kPublicDecrypt };

// The data through the key into at most capacity bytes; false on any failure.
bool RunBlocks(zksli::RSAKey* key, Op op, const std::vector<uint8_t>& in, size_t capacity, std::vector<uint8_t>& out) {
  out.assign(capacity, 0);
  size_t length = capacity;
  int context = 0;  // not none: the scheduler may switch between blocks
  if (capacity == 0 || in.empty()) {
    length = 0;
  } else {
    switch (op) {
      case Op::kPrivateEncrypt: key->PrivateEncrypt(&LetOthersRun, &context, in.data(), in.size(), out.data(), &length); break;
      case Op::kPublicEncrypt: key->PublicEncrypt(&LetOthersRun, &context, in.data(), in.size(), out.data(), &length); break;
      case Op::kPrivateDecrypt: key->PrivateDecrypt(&LetOthersRun, &context, in.data(), in.size(), out.data(), &length); break;
      case Op::kPublicDecrypt: key->PublicDecrypt(&LetOthersRun, &context, in.data(), in.size(), out.data(), &length); break;
    }
  }
  if (length == 0 || length > capacity) {
    Wipe(out);
    out.clear();
    return false;
  }
  out.resize(length);
  return true;
}

size_t EncryptedCapacity(zksli::RSAKey* key, size_t length) {
  const int64_t size = Security::GetEncryptedSize(key->Size(), int64_t(length));
  return size < 0 ? 0 : size_t(size);
}

// The texts of the subject: UTF-8 cut to at most 254 bytes on a character boundary.
std::string SubjectBytes(const mosa::VString& text) {
  std::string utf8 = text.ToUTF8();
  const size_t zero = utf8.find('\0');
  if (zero != std::string::npos) utf8.resize(zero);
  if (utf8.size() > kMaxEntryBytes) {
    size_t cut = kMaxEntryBytes;
    while (cut > 0 && (uint8_t(utf8[cut]) & 0xC0) == 0x80) --cut;
    utf8.resize(cut);
  }
  return utf8;
}

bool IsTextArrayKind(uint8_t kind) {
  return kind == kValueTextArray || kind == kValueStringArray || kind == kValueUnicodeArray;
}

}  // namespace seckeys

int64_t Security::GetEncryptedSize(int32_t keyBytes, int64_t length) {
  if (keyBytes <= 11 || length < 0) return -1;
  const int64_t k = keyBytes;
  const int64_t size = length < k - 11 ? k + 11 : (length / (k - 11) + 1) * (k + 11);
  return size > INT32_MAX ? -1 : size;
}

bool Security::GenerateKeyPair(CommandCallBlock& call) {
  using namespace seckeys;
  const zksli::Entries* entries = GetSecurityEntries();
  int32_t bits = 0;
  if (call.Parameter(3) == nullptr || !call.TryGetLongParameter(3, bits) || bits == 0) bits = kDefaultKeyBits;
  if (entries == nullptr || bits < 512 || bits > 16384) {
    RaiseKeyError(call);
    return false;
  }
  Key key(entries->SLCTRSAKey(bits), KeyDelete{entries});
  std::vector<uint8_t> priv, pub;
  if (!key || !key->Check() ||
      !WritePEM([&](char* b, size_t* n) { return key->WritePrivatePEM(b, n); }, priv) ||
      !WritePEM([&](char* b, size_t* n) { return key->WritePublicPEM(b, n); }, pub)) {
    Wipe(priv);
    RaiseKeyError(call);
    return false;
  }
  const bool ok = WriteParameter(call, 1, priv);
  return WriteParameter(call, 2, pub) && ok;
}

bool Security::EncryptBlob(CommandCallBlock& call) {
  using namespace seckeys;
  const zksli::Entries* entries = EntriesOrRaise(call);
  if (entries == nullptr) return false;
  Key priv = KeyFromParameter(entries, call, 2, true);
  std::vector<uint8_t> data, stage, out;
  if (!priv || !ReadBlob(call, 1, data) || data.empty()) {
    RaiseKeyError(call);
    return false;
  }
  bool ok;
  if (call.Parameter(3) == nullptr) {
    ok = RunBlocks(priv.get(), Op::kPrivateEncrypt, data, EncryptedCapacity(priv.get(), data.size()), out);
  } else {
    Key pub = KeyFromParameter(entries, call, 3, false);
    ok = pub && RunBlocks(priv.get(), Op::kPrivateEncrypt, data, EncryptedCapacity(priv.get(), data.size()), stage) &&
         RunBlocks(pub.get(), Op::kPublicEncrypt, stage, EncryptedCapacity(pub.get(), stage.size()), out);
  }
  Wipe(data);
  if (!ok) {
    RaiseKeyError(call);
    return false;
  }
  out.insert(out.begin(), {1, 2, 0});
  return call.SetBlobParameterFromBytes(1, out.data(), int32_t(out.size()));
}

bool Security::DecryptBlob(CommandCallBlock& call) {
  using namespace seckeys;
  const zksli::Entries* entries = EntriesOrRaise(call);
  if (entries == nullptr) return false;
  Key pub = KeyFromParameter(entries, call, 2, false);
  std::vector<uint8_t> data, stage, out;
  const size_t header = ReadBlob(call, 1, data) && data.size() > 1 && data[1] == 2 ? 3 : 4;
  if (!pub || data.size() <= header) {
    RaiseKeyError(call);
    return false;
  }
  data.erase(data.begin(), data.begin() + ptrdiff_t(header));
  bool ok;
  if (call.Parameter(3) == nullptr) {
    ok = RunBlocks(pub.get(), Op::kPublicDecrypt, data, data.size(), out);
  } else {
    Key priv = KeyFromParameter(entries, call, 3, true);
    ok = priv && RunBlocks(priv.get(), Op::kPrivateDecrypt, data, data.size(), stage) &&
         RunBlocks(pub.get(), Op::kPublicDecrypt, stage, stage.size(), out);
    Wipe(stage);
  }
  if (!ok) {
    RaiseKeyError(call);
    return false;
  }
  return WriteParameter(call, 1, out);
}

bool Security::GenerateCertificateRequest(CommandCallBlock& call) {
  using namespace seckeys;
  const zksli::Entries* entries = EntriesOrRaise(call);
  if (entries == nullptr) return false;
  if (call.GetParameterKind(3) != kValueLongArray) return call.Report(kSourceWrongKind, kValueLongArray);
  if (!IsTextArrayKind(call.GetParameterKind(4))) return call.Report(kSourceWrongKind, kValueTextArray);
  VDataSource_array_link codes(call, 3), texts(call, 4);
  const int32_t count = codes.GetCount();
  if (count < 1 || texts.GetCount() != count) {
    RaiseKeyError(call);
    return false;
  }
  Key key = KeyFromParameter(entries, call, 1, true);
  if (!key || !key->Check()) return false;
  zksli::CertificateRequest* request = entries->SLCTx509CSR();
  bool ok = request != nullptr;
  for (int32_t i = 1; ok && i <= count; ++i) {
    int32_t code = 0;
    mosa::VString text;
    ok = codes.GetLongElement(i, code) == 0 && texts.GetTextElement(i, text) == 0;
    const std::string bytes = ok ? SubjectBytes(text) : std::string();
    ok = ok && request->AddSubjectEntry(code, bytes.c_str(), bytes.size());
  }
  std::vector<uint8_t> pem;
  ok = ok && request->Sign(key.get()) &&
       WritePEM([&](char* b, size_t* n) { return request->WritePEM(b, n); }, pem);
  if (request != nullptr) entries->SLDTx509CSR(request);
  return ok && WriteParameter(call, 2, pem);
}

bool Security::ComputeNTLMResponse(const uint8_t* password, size_t length, const uint8_t challenge[8],
                                   uint8_t out[24]) {
  if (!IsSecurityLoaded()) LoadSecurityBundle();
  const zksli::Entries* entries = GetSecurityEntries();
  zksli::NTLM* ntlm = entries != nullptr ? entries->SLCTNtlm() : nullptr;
  const bool ok = ntlm != nullptr && ntlm->NTResponse(password, length, challenge, out);
  if (ntlm != nullptr) entries->SLDTNtlm(ntlm);
  if (!ok) std::memset(out, 0, 24);
  return ok;
}
