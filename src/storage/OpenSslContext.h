#pragma once
// The OpenSSL library context of the client's ciphers and digests: the legacy provider (DES) and
// the default one, loaded once per process. The digests are fetched from it too rather than from the
// process's default context: building a context's providers is most of the cost of the first cipher
// or digest, and start-up needs both.
#include <string>

typedef struct ossl_lib_ctx_st OSSL_LIB_CTX;

namespace OpenSslContext {

// nullptr when the context or one of its providers cannot be had; Error() then says which.
OSSL_LIB_CTX* Get();
const std::string& Error();

} // namespace OpenSslContext
