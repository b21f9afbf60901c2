#pragma once

#include <string>

namespace lirvanto::test {

// A CA and certificates made once per test process in a private temporary folder:
// `server_*` is signed by the CA for slovnyk.ua, slovnyk.me, localhost and 127.0.0.1;
// `untrusted_*` carries the same names but is self-signed.
struct TestCertificates {
    std::string dir;
    std::string ca_file;
    std::string server_cert, server_key;
    std::string untrusted_cert, untrusted_key;

    static const TestCertificates& get();
};

}  // namespace lirvanto::test
