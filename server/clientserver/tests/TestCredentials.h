// A fresh self-signed key pair (PEM) for test and benchmark servers.
#pragma once

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <string>

struct TestCredentials {
  std::string key, cert;
};

inline TestCredentials MakeTestCredentials() {
  TestCredentials out;
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert), 0);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("test server"), -1, -1, 0);
  X509_set_issuer_name(cert, name);
  X509_sign(cert, key, EVP_sha256());
  BIO* k = BIO_new(BIO_s_mem());
  BIO* c = BIO_new(BIO_s_mem());
  PEM_write_bio_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
  PEM_write_bio_X509(c, cert);
  char* data = nullptr;
  long n = BIO_get_mem_data(k, &data);
  out.key.assign(data, size_t(n));
  n = BIO_get_mem_data(c, &data);
  out.cert.assign(data, size_t(n));
  BIO_free(k);
  BIO_free(c);
  X509_free(cert);
  EVP_PKEY_free(key);
  return out;
}
