/*
 * Makes the test CA, a server certificate signed by it and an untrusted one by running the openssl
 * command-line tool, which must be on the PATH. The first call of get() does the work and later
 * calls return the same paths. The commands depend on their order: the CA's key and certificate
 * must exist before the server's request can be signed.
 */
#include "support/test_certificates.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace lirvanto::test {

namespace {

void run(const std::string& command) {
    // The command's own messages are discarded, so the exception carries the command line for
    // running it by hand.
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) {
        throw std::runtime_error("certificate set-up failed: " + command);
    }
}

TestCertificates make() {
    // A writable array, because mkdtemp replaces the X's in place and returns this same buffer.
    char pattern[] = "/tmp/lirvanto-certs-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) throw std::runtime_error("mkdtemp failed");
    TestCertificates c;
    c.dir = dir;
    c.ca_file = c.dir + "/ca.pem";
    c.server_cert = c.dir + "/server.pem";
    c.server_key = c.dir + "/server.key";
    c.untrusted_cert = c.dir + "/untrusted.pem";
    c.untrusted_key = c.dir + "/untrusted.key";
    const std::string d = c.dir;
    const std::string names = "subjectAltName=DNS:slovnyk.ua,DNS:slovnyk.me,DNS:localhost,IP:127.0.0.1";
    // -nodes leaves the keys unencrypted; otherwise openssl would ask for a passphrase.
    const std::string ec = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    run("openssl req -x509 " + ec + " -keyout " + d + "/ca.key -out " + c.ca_file +
        " -days 2 -subj '/CN=Lirvanto Test CA' -addext basicConstraints=critical,CA:TRUE"
        " -addext keyUsage=critical,keyCertSign,cRLSign");
    run("openssl req " + ec + " -keyout " + c.server_key + " -out " + d +
        "/server.csr -subj '/CN=slovnyk.ua'");
    // Written directly: run() sends a command's output to /dev/null, which would also
    // swallow a shell redirection and leave the server certificate without its names.
    std::ofstream(d + "/server.ext") << names << '\n';
    run("openssl x509 -req -in " + d + "/server.csr -CA " + c.ca_file + " -CAkey " + d +
        "/ca.key -CAcreateserial -days 2 -extfile " + d + "/server.ext -out " + c.server_cert);
    // Same names as the server certificate, so a client that rejects it does so for the missing
    // trust and not for a wrong host.
    run("openssl req -x509 " + ec + " -keyout " + c.untrusted_key + " -out " + c.untrusted_cert +
        " -days 2 -subj '/CN=slovnyk.ua' -addext '" + names + "'");
    return c;
}

}  // namespace

const TestCertificates& TestCertificates::get() {
    // Initialised once even if several threads call at the same time. If make() throws, the next
    // call tries again.
    static const TestCertificates certificates = make();
    return certificates;
}

}  // namespace lirvanto::test
