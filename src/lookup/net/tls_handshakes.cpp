#include "lookup/net/tls_handshakes.h"

#ifdef LIRVANTO_TLS_WARM_UP
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstddef>
#include <memory>
#endif

namespace lirvanto::http {

#ifdef LIRVANTO_TLS_WARM_UP

namespace {

template <auto Free>
struct Freer {
    template <typename T>
    void operator()(T* p) const noexcept {
        Free(p);
    }
};
using Key = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, Freer<X509_free>>;
using Context = std::unique_ptr<SSL_CTX, Freer<SSL_CTX_free>>;
using Session = std::unique_ptr<SSL, Freer<SSL_free>>;

// A self-signed certificate for `key`, valid for an hour.
Certificate certificate_for(EVP_PKEY* key) {
    Certificate cert(X509_new());
    if (!cert) return nullptr;
    X509_NAME* name = X509_get_subject_name(cert.get());
    const auto* common_name = reinterpret_cast<const unsigned char*>("localhost");
    if (X509_set_version(cert.get(), 2) != 1 ||
        ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1) != 1 ||
        !X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60) ||
        !X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600) ||
        X509_set_pubkey(cert.get(), key) != 1 ||
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, common_name, -1, -1, 0) != 1 ||
        X509_set_issuer_name(cert.get(), name) != 1 ||
        X509_sign(cert.get(), key, EVP_sha256()) <= 0) {
        return nullptr;
    }
    return cert;
}

// One handshake between a client that verifies the server against the certificate and
// the server, over a pair of memory buffers.
bool handshake_with(EVP_PKEY* key) {
    const Certificate cert = certificate_for(key);
    const Context server_ctx(SSL_CTX_new(TLS_server_method()));
    const Context client_ctx(SSL_CTX_new(TLS_client_method()));
    if (!cert || !server_ctx || !client_ctx) return false;
    // The small RSA key is below the default level; the algorithms are the same.
    SSL_CTX_set_security_level(server_ctx.get(), 1);
    SSL_CTX_set_security_level(client_ctx.get(), 1);
    if (SSL_CTX_use_certificate(server_ctx.get(), cert.get()) != 1 ||
        SSL_CTX_use_PrivateKey(server_ctx.get(), key) != 1 ||
        X509_STORE_add_cert(SSL_CTX_get_cert_store(client_ctx.get()), cert.get()) != 1) {
        return false;
    }
    SSL_CTX_set_verify(client_ctx.get(), SSL_VERIFY_PEER, nullptr);
    const Session server(SSL_new(server_ctx.get()));
    const Session client(SSL_new(client_ctx.get()));
    BIO* client_end = nullptr;
    BIO* server_end = nullptr;
    if (!server || !client || BIO_new_bio_pair(&client_end, 0, &server_end, 0) != 1) return false;
    // Each session owns its end of the pair from here on.
    SSL_set_bio(client.get(), client_end, client_end);
    SSL_set_bio(server.get(), server_end, server_end);
    SSL_set_connect_state(client.get());
    SSL_set_accept_state(server.get());
    for (int round = 0; round < 10; ++round) {
        SSL_do_handshake(client.get());
        SSL_do_handshake(server.get());
        if (SSL_is_init_finished(client.get()) && SSL_is_init_finished(server.get())) return true;
    }
    return false;
}

}  // namespace

int run_tls_handshakes() {
    int completed = 0;
    // Sites sign with RSA or with ECDSA: one handshake with each. A small RSA key is made
    // quickly, and the algorithms are the same at any size.
    for (const Key& key : {Key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256")),
                           Key(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", std::size_t{1024}))}) {
        if (key) completed += handshake_with(key.get()) ? 1 : 0;
    }
    return completed;
}

#else

// Elsewhere the TLS library is the system's own.
int run_tls_handshakes() { return 0; }

#endif

}  // namespace lirvanto::http
