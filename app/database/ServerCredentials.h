// The default credentials of the network servers an open database starts. The program ships no
// key: the first start makes a private key (file mode 0600) and a self-signed certificate in the
// given folder, or uses the administrator's files found there.
#pragma once

#include <string>

constexpr const char* kServerKeyFileName = "server_key.pem";
constexpr const char* kServerCertificateFileName = "server_certificate.pem";

struct ServerCredentials {
  std::string keyPEM;
  std::string certificatePEM;
};

// Reads the key and certificate of the folder, making both when the key file is missing. False
// (and empty credentials) when they can be neither read nor made; a key file that others may
// read is refused.
bool EnsureServerCredentials(const std::string& folder, ServerCredentials& out);

// The administrator's own key and certificate files; false when either cannot be read or the
// key file may be read by others.
bool ReadServerCredentialFiles(const std::string& keyPath, const std::string& certificatePath,
                               ServerCredentials& out);

// The folder of the default credentials (set when a database's services start); empty: none.
void SetServerCredentialsFolder(const std::string& folder);
// The credentials a network server uses by default, made on the first request (a server's
// first start); false without a folder or when they can be neither read nor made.
bool GetDefaultServerCredentials(ServerCredentials& out);
