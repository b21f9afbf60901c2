// The program does not link the TLS library: libcurl brings it in on its first use. So its
// few calls needed here are looked up in the copy libcurl loaded, by name, and declared
// with the opaque pointers they take.

#include "lookup/net/tls_warmup.h"

#ifdef __linux__
#include <dlfcn.h>
#endif

#include <cstddef>
#include <initializer_list>

namespace lirvanto::http {

#ifdef __linux__

namespace {

using Ptr = void*;

struct TlsCalls {
    Ptr (*keygen)(Ptr, const char*, const char*, ...) = nullptr;  // EVP_PKEY_Q_keygen
    void (*pkey_free)(Ptr) = nullptr;
    Ptr (*x509_new)() = nullptr;
    void (*x509_free)(Ptr) = nullptr;
    int (*x509_set_version)(Ptr, long) = nullptr;
    Ptr (*x509_serial)(Ptr) = nullptr;
    int (*asn1_integer_set)(Ptr, long) = nullptr;
    Ptr (*gmtime_adj)(Ptr, long) = nullptr;
    Ptr (*not_before)(Ptr) = nullptr;
    Ptr (*not_after)(Ptr) = nullptr;
    int (*set_pubkey)(Ptr, Ptr) = nullptr;
    Ptr (*subject_name)(Ptr) = nullptr;
    int (*name_add_entry)(Ptr, const char*, int, const unsigned char*, int, int, int) = nullptr;
    int (*set_issuer_name)(Ptr, Ptr) = nullptr;
    int (*x509_sign)(Ptr, Ptr, Ptr) = nullptr;
    Ptr (*sha256)() = nullptr;
    int (*store_add_cert)(Ptr, Ptr) = nullptr;
    int (*bio_pair)(Ptr*, std::size_t, Ptr*, std::size_t) = nullptr;
    Ptr (*client_method)() = nullptr;
    Ptr (*server_method)() = nullptr;
    Ptr (*ctx_new)(Ptr) = nullptr;
    void (*ctx_free)(Ptr) = nullptr;
    int (*use_certificate)(Ptr, Ptr) = nullptr;
    int (*use_private_key)(Ptr, Ptr) = nullptr;
    Ptr (*cert_store)(Ptr) = nullptr;
    void (*set_verify)(Ptr, int, Ptr) = nullptr;
    void (*set_security_level)(Ptr, int) = nullptr;
    Ptr (*ssl_new)(Ptr) = nullptr;
    void (*ssl_free)(Ptr) = nullptr;
    void (*set_bio)(Ptr, Ptr, Ptr) = nullptr;
    void (*connect_state)(Ptr) = nullptr;
    void (*accept_state)(Ptr) = nullptr;
    int (*handshake)(Ptr) = nullptr;
    int (*is_init_finished)(Ptr) = nullptr;
};

constexpr int MBSTRING_ASC = 0x1001;
constexpr int SSL_VERIFY_PEER = 1;

template <typename F>
bool find(void* library, const char* name, F& to) {
    to = reinterpret_cast<F>(dlsym(library, name));
    return to != nullptr;
}

bool load(TlsCalls& c) {
    // Only the copies already loaded: this never loads a TLS library itself.
    void* crypto = dlopen("libcrypto.so.3", RTLD_NOW | RTLD_NOLOAD);
    void* ssl = dlopen("libssl.so.3", RTLD_NOW | RTLD_NOLOAD);
    return crypto && ssl && find(crypto, "EVP_PKEY_Q_keygen", c.keygen) &&
           find(crypto, "EVP_PKEY_free", c.pkey_free) && find(crypto, "X509_new", c.x509_new) &&
           find(crypto, "X509_free", c.x509_free) &&
           find(crypto, "X509_set_version", c.x509_set_version) &&
           find(crypto, "X509_get_serialNumber", c.x509_serial) &&
           find(crypto, "ASN1_INTEGER_set", c.asn1_integer_set) &&
           find(crypto, "X509_gmtime_adj", c.gmtime_adj) &&
           find(crypto, "X509_getm_notBefore", c.not_before) &&
           find(crypto, "X509_getm_notAfter", c.not_after) &&
           find(crypto, "X509_set_pubkey", c.set_pubkey) &&
           find(crypto, "X509_get_subject_name", c.subject_name) &&
           find(crypto, "X509_NAME_add_entry_by_txt", c.name_add_entry) &&
           find(crypto, "X509_set_issuer_name", c.set_issuer_name) &&
           find(crypto, "X509_sign", c.x509_sign) && find(crypto, "EVP_sha256", c.sha256) &&
           find(crypto, "X509_STORE_add_cert", c.store_add_cert) &&
           find(crypto, "BIO_new_bio_pair", c.bio_pair) &&
           find(ssl, "TLS_client_method", c.client_method) &&
           find(ssl, "TLS_server_method", c.server_method) && find(ssl, "SSL_CTX_new", c.ctx_new) &&
           find(ssl, "SSL_CTX_free", c.ctx_free) &&
           find(ssl, "SSL_CTX_use_certificate", c.use_certificate) &&
           find(ssl, "SSL_CTX_use_PrivateKey", c.use_private_key) &&
           find(ssl, "SSL_CTX_get_cert_store", c.cert_store) &&
           find(ssl, "SSL_CTX_set_verify", c.set_verify) &&
           find(ssl, "SSL_CTX_set_security_level", c.set_security_level) &&
           find(ssl, "SSL_new", c.ssl_new) && find(ssl, "SSL_free", c.ssl_free) &&
           find(ssl, "SSL_set_bio", c.set_bio) &&
           find(ssl, "SSL_set_connect_state", c.connect_state) &&
           find(ssl, "SSL_set_accept_state", c.accept_state) &&
           find(ssl, "SSL_do_handshake", c.handshake) &&
           find(ssl, "SSL_is_init_finished", c.is_init_finished);
}

// A self-signed certificate for `key`, valid for an hour.
Ptr certificate_for(const TlsCalls& c, Ptr key) {
    Ptr cert = c.x509_new();
    if (!cert) return nullptr;
    Ptr name = c.subject_name(cert);
    const auto* common_name = reinterpret_cast<const unsigned char*>("localhost");
    if (c.x509_set_version(cert, 2) != 1 || c.asn1_integer_set(c.x509_serial(cert), 1) != 1 ||
        !c.gmtime_adj(c.not_before(cert), -60) || !c.gmtime_adj(c.not_after(cert), 3600) ||
        c.set_pubkey(cert, key) != 1 ||
        c.name_add_entry(name, "CN", MBSTRING_ASC, common_name, -1, -1, 0) != 1 ||
        c.set_issuer_name(cert, name) != 1 || c.x509_sign(cert, key, c.sha256()) <= 0) {
        c.x509_free(cert);
        return nullptr;
    }
    return cert;
}

// One handshake between a client that verifies the server against the certificate and
// the server, over a pair of memory buffers.
bool handshake_with(const TlsCalls& c, Ptr key) {
    bool done = false;
    Ptr cert = certificate_for(c, key);
    Ptr server_ctx = c.ctx_new(c.server_method());
    Ptr client_ctx = c.ctx_new(c.client_method());
    Ptr server = nullptr;
    Ptr client = nullptr;
    Ptr server_end = nullptr;
    Ptr client_end = nullptr;
    if (server_ctx && client_ctx) {
        // The small RSA key is below the default level; the algorithms are the same.
        c.set_security_level(server_ctx, 1);
        c.set_security_level(client_ctx, 1);
    }
    if (cert && server_ctx && client_ctx && c.use_certificate(server_ctx, cert) == 1 &&
        c.use_private_key(server_ctx, key) == 1 &&
        c.store_add_cert(c.cert_store(client_ctx), cert) == 1 && (server = c.ssl_new(server_ctx)) &&
        (client = c.ssl_new(client_ctx)) && c.bio_pair(&client_end, 0, &server_end, 0) == 1) {
        c.set_verify(client_ctx, SSL_VERIFY_PEER, nullptr);
        c.set_bio(client, client_end, client_end);
        c.set_bio(server, server_end, server_end);
        c.connect_state(client);
        c.accept_state(server);
        for (int round = 0; round < 10; ++round) {
            c.handshake(client);
            c.handshake(server);
            done = c.is_init_finished(client) && c.is_init_finished(server);
            if (done) break;
        }
    }
    if (client) c.ssl_free(client);
    if (server) c.ssl_free(server);
    if (client_ctx) c.ctx_free(client_ctx);
    if (server_ctx) c.ctx_free(server_ctx);
    if (cert) c.x509_free(cert);
    return done;
}

}  // namespace

int warm_up_tls_library() {
    TlsCalls c;
    if (!load(c)) return 0;
    int completed = 0;
    // Sites sign with RSA or with ECDSA: one handshake with each. A small RSA key is made
    // quickly, and the algorithms are the same at any size.
    for (Ptr key : {c.keygen(nullptr, nullptr, "EC", "P-256"),
                    c.keygen(nullptr, nullptr, "RSA", static_cast<std::size_t>(1024))}) {
        if (!key) continue;
        completed += handshake_with(c, key) ? 1 : 0;
        c.pkey_free(key);
    }
    return completed;
}

#else

// Elsewhere the TLS library is the system's own, under other names.
int warm_up_tls_library() { return 0; }

#endif

}  // namespace lirvanto::http
