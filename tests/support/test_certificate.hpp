/*
 * The constructor does all the work in order: make the key, fill in the certificate, add its
 * extensions, sign it, write it out. A failure to create, extend, sign or open and write throws,
 * so a finished object has both the key pair for the server and the PEM file for the client.
 */
#pragma once
// A throw-away TLS identity for loopback servers: a fresh P-256 key and a
// self-signed certificate for 127.0.0.1, valid for an hour. Clients trust it
// through the PEM file it writes; nothing of it outlives the test.

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace ulo::testing_support {

class TestCertificate {
 public:
  // Writes the certificate (PEM) to `pem_file`.
  explicit TestCertificate(const std::filesystem::path& pem_file) : pem_file_(pem_file) {
    key_.reset(EVP_EC_gen("P-256"));
    certificate_.reset(X509_new());
    if (!key_ || !certificate_) throw std::runtime_error("cannot create a test key");
    X509* cert = certificate_.get();
    // The stored version counts from zero: 2 means X.509 v3, which extensions require.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Starting a minute in the past keeps a small clock difference from making it not yet valid.
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key_.get());
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    // Issuer and subject are the same name, as a self-signed certificate needs.
    X509_set_issuer_name(cert, name);
    add_extension(NID_basic_constraints, "critical,CA:TRUE");
    // Clients that connect to an IP address look for it among these alternative names.
    add_extension(NID_subject_alt_name, "IP:127.0.0.1");
    // The signature covers the fields and extensions set above, so it has to come last.
    if (X509_sign(cert, key_.get(), EVP_sha256()) == 0) throw std::runtime_error("cannot sign the test certificate");
    write_pem();
  }

  // This pointer and the key's stay owned by the object; callers must not free them.
  X509* certificate() const { return certificate_.get(); }
  EVP_PKEY* key() const { return key_.get(); }
  const std::filesystem::path& pem_file() const { return pem_file_; }

 private:
  struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
  };
  struct CertificateDeleter {
    void operator()(X509* certificate) const { X509_free(certificate); }
  };

  void add_extension(int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate_.get(), certificate_.get(), nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (extension == nullptr) throw std::runtime_error("cannot build a certificate extension");
    X509_add_ext(certificate_.get(), extension, -1);
    // X509_add_ext stores a copy, so this one is still ours to free.
    X509_EXTENSION_free(extension);
  }

  void write_pem() const {
    std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(pem_file_.c_str(), "w"), &std::fclose);
    if (!file || PEM_write_X509(file.get(), certificate_.get()) != 1) {
      throw std::runtime_error("cannot write " + pem_file_.string());
    }
  }

  std::filesystem::path pem_file_;
  std::unique_ptr<EVP_PKEY, KeyDeleter> key_;
  std::unique_ptr<X509, CertificateDeleter> certificate_;
};

}  // namespace ulo::testing_support
