#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace quorvel::test_support {

// A server certificate and its private key, both PEM files.
struct ServerCertificate {
    std::filesystem::path certificateFile;
    std::filesystem::path keyFile;
};

// A throw-away certificate authority made when the test runs, in a fresh temporary folder that the
// destructor removes. Certificates it issues chain to CaFile(); trust it with CURL_CA_BUNDLE.
class TestCertificates {
public:
    TestCertificates();
    ~TestCertificates();
    TestCertificates(const TestCertificates&) = delete;
    TestCertificates& operator=(const TestCertificates&) = delete;

    const std::filesystem::path& CaFile() const { return caFile_; }

    // A certificate for "localhost" and 127.0.0.1 (subjectAltName "DNS:localhost,IP:127.0.0.1"),
    // valid between now + notBeforeDays and now + notAfterDays. fileStem names its two files.
    ServerCertificate Issue(const std::string& fileStem,
                            const std::string& subjectAltName = "DNS:localhost,IP:127.0.0.1",
                            long notBeforeDays = -1, long notAfterDays = 30);

    ServerCertificate Valid() { return Issue("valid"); }
    ServerCertificate Expired() { return Issue("expired", "DNS:localhost,IP:127.0.0.1", -30, -1); }
    ServerCertificate OtherHost() { return Issue("other_host", "DNS:other.example", -1, 30); }

private:
    struct Authority;

    std::filesystem::path folder_;
    std::filesystem::path caFile_;
    std::unique_ptr<Authority> authority_;
};

}  // namespace quorvel::test_support
