// The client's NTLM messages (version 1 responses): the negotiate and authenticate messages it
// sends, and the server's challenge message it reads. Integers are little-endian.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/mosa/core/VString.h"

class NTLMSentMessage {
 public:
  virtual ~NTLMSentMessage() = default;
  // Fills the message bytes and gives their Base64 text.
  virtual void Build(std::string& text) = 0;

  void SetDomain(const mosa::VString& domain) { fDomain = domain; }
  void SetUser(const mosa::VString& user) { fUser = user; }
  void SetWorkstation(const mosa::VString& workstation) { fWorkstation = workstation; }
  void SetPassword(const mosa::VString& password) { fPassword = password; }
  const std::vector<uint8_t>& GetBytes() const { return fBytes; }

 protected:
  std::string ToBase64() const;

  std::vector<uint8_t> fBytes;
  mosa::VString fDomain, fUser, fWorkstation, fPassword;
};

class NTLMClientNegociateMessage : public NTLMSentMessage {
 public:
  void Build(std::string& text) override;
};

class NTLMClientAuthenticateMessage : public NTLMSentMessage {
 public:
  void SetChallenge(const uint8_t challenge[8]);
  void Build(std::string& text) override;

 private:
  uint8_t fChallenge[8] = {};
  bool fHasChallenge = false;
};

class NTLMReceivedMessage {
 public:
  virtual ~NTLMReceivedMessage() = default;
};

class NTLMClientChallengeMessage : public NTLMReceivedMessage {
 public:
  explicit NTLMClientChallengeMessage(std::string_view base64Text);
  bool IsValid() const { return fValid; }
  const uint8_t* GetChallenge() const { return fChallenge; }

 private:
  bool fValid = false;
  uint8_t fChallenge[8] = {};
};

// The message to send for a challenge value of a reply ("NTLM" or "NTLM <challenge>"), or none;
// the caller deletes it.
NTLMSentMessage* MakeNTLMMessage(const char* text, size_t length);
