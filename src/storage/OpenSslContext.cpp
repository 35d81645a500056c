#include "storage/OpenSslContext.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/provider.h>

namespace {

struct Context {
    OSSL_LIB_CTX* libCtx = nullptr;
    std::string error;

    Context() {
        OSSL_LIB_CTX* made = OSSL_LIB_CTX_new();
        if (!made) {
            error = "cannot create an OpenSSL library context";
            return;
        }
        if (!OSSL_PROVIDER_load(made, "legacy")) {
            error = "the OpenSSL legacy provider (needed for DES) is unavailable";
            ERR_clear_error();
            return;
        }
        if (!OSSL_PROVIDER_load(made, "default")) {
            error = "the OpenSSL default provider is unavailable";
            ERR_clear_error();
            return;
        }
        libCtx = made;
    }
};

const Context& TheContext() {
    static const Context context; // thread-safe one-time initialisation
    return context;
}

} // namespace

namespace OpenSslContext {

OSSL_LIB_CTX* Get() {
    return TheContext().libCtx;
}

const std::string& Error() {
    return TheContext().error;
}

} // namespace OpenSslContext
