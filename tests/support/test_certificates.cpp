/*
 * Makes a throw-away certificate authority with OpenSSL and issues server certificates from it as
 * PEM files in a temporary folder. The constructor creates the folder, a P-256 key and a
 * self-signed CA certificate, which it writes to ca.pem. Issue makes a fresh key for each
 * certificate and signs the certificate with the CA key under the next serial number. It then
 * writes the certificate and its unencrypted key. Keys and certificates sit in unique_ptrs with
 * OpenSSL's free functions, so they are released when Check throws.
 */
#include "tests/support/test_certificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <stdexcept>
#include <system_error>

namespace quorvel::test_support {
namespace {

struct KeyDeleter {
    void operator()(EVP_PKEY* key) const noexcept { EVP_PKEY_free(key); }
};
struct CertificateDeleter {
    void operator()(X509* certificate) const noexcept { X509_free(certificate); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using Certificate = std::unique_ptr<X509, CertificateDeleter>;

// Every failed OpenSSL step becomes a std::runtime_error that names the step.
void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("certificate generation failed: ") + what);
}

Key NewKey() {
    Key key(EVP_EC_gen("P-256"));
    Check(key != nullptr, "EC key");
    return key;
}

void AddExtension(X509* certificate, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The issuer and subject give "hash" and "keyid" the keys they compute identifiers from; for
    // the CA both are the same certificate.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    Check(extension != nullptr, "extension");
    // X509_add_ext stores its own copy, so the extension is freed whether or not adding worked; -1
    // appends it at the end.
    const int added = X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
    Check(added == 1, "add extension");
}

Certificate NewCertificate(EVP_PKEY* key, const std::string& commonName, long serial, long notBeforeDays,
                           long notAfterDays) {
    Certificate certificate(X509_new());
    Check(certificate != nullptr, "X509_new");
    // Version value 2 means X.509 v3, the version that carries extensions.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), serial);
    // Day offsets become seconds from now; for example, notBeforeDays -1 starts validity 86400
    // seconds ago.
    Check(X509_gmtime_adj(X509_getm_notBefore(certificate.get()), notBeforeDays * 86400) != nullptr,
          "notBefore");
    Check(X509_gmtime_adj(X509_getm_notAfter(certificate.get()), notAfterDays * 86400) != nullptr,
          "notAfter");
    Check(X509_set_pubkey(certificate.get(), key) == 1, "public key");
    X509_NAME* name = X509_get_subject_name(certificate.get());
    // The common name is the only subject entry; length -1 takes the C string's own length.
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    return certificate;
}

template <typename Write>
void WritePem(const std::filesystem::path& path, Write write) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    Check(file != nullptr, "open PEM file");
    // Check runs only after fclose, so the file is closed even when writing failed.
    const bool written = write(file) == 1;
    std::fclose(file);
    Check(written, "write PEM file");
}

}  // namespace

struct TestCertificates::Authority {
    Key key;
    Certificate certificate;
    // Serial 1 is the CA's own, so issued certificates count from 2.
    long nextSerial = 2;
};

TestCertificates::TestCertificates() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-certs-XXXXXX").string();
    // mkdtemp edits the string's buffer in place; std::string::data is writable since C++17.
    Check(mkdtemp(pattern.data()) != nullptr, "temporary folder");
    folder_ = pattern;
    caFile_ = folder_ / "ca.pem";

    authority_ = std::make_unique<Authority>();
    authority_->key = NewKey();
    authority_->certificate = NewCertificate(authority_->key.get(), "Quorvel Test CA", 1, -2, 365);
    X509* ca = authority_->certificate.get();
    // Self-signed: the issuer name equals the subject name, and the certificate is signed with its
    // own key.
    X509_set_issuer_name(ca, X509_get_subject_name(ca));
    AddExtension(ca, ca, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(ca, ca, NID_key_usage, "critical,keyCertSign,cRLSign");
    AddExtension(ca, ca, NID_subject_key_identifier, "hash");
    Check(X509_sign(ca, authority_->key.get(), EVP_sha256()) > 0, "sign CA");
    WritePem(caFile_, [ca](std::FILE* file) { return PEM_write_X509(file, ca); });
}

TestCertificates::~TestCertificates() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

ServerCertificate TestCertificates::Issue(const std::string& fileStem, const std::string& subjectAltName,
                                          long notBeforeDays, long notAfterDays) {
    Key key = NewKey();
    Certificate certificate =
        NewCertificate(key.get(), fileStem, authority_->nextSerial++, notBeforeDays, notAfterDays);
    X509* ca = authority_->certificate.get();
    X509_set_issuer_name(certificate.get(), X509_get_subject_name(ca));
    AddExtension(certificate.get(), ca, NID_basic_constraints, "CA:FALSE");
    AddExtension(certificate.get(), ca, NID_ext_key_usage, "serverAuth");
    AddExtension(certificate.get(), ca, NID_subject_alt_name, subjectAltName);
    // "keyid" copies the CA's subject key identifier, added in the constructor, which ties this
    // certificate to its issuer.
    AddExtension(certificate.get(), ca, NID_authority_key_identifier, "keyid");
    Check(X509_sign(certificate.get(), authority_->key.get(), EVP_sha256()) > 0, "sign certificate");

    ServerCertificate files{folder_ / (fileStem + ".pem"), folder_ / (fileStem + ".key")};
    X509* issued = certificate.get();
    EVP_PKEY* issuedKey = key.get();
    WritePem(files.certificateFile, [issued](std::FILE* file) { return PEM_write_X509(file, issued); });
    // The null cipher writes the private key unencrypted, so the server under test can load it
    // without a passphrase.
    WritePem(files.keyFile, [issuedKey](std::FILE* file) {
        return PEM_write_PrivateKey(file, issuedKey, nullptr, nullptr, 0, nullptr, nullptr);
    });
    return files;
}

}  // namespace quorvel::test_support
