#include "core/utils/crypto_library_lifetime.h"

#include <openssl/crypto.h>

namespace shelvora {

void keepCryptoLibraryUntilExit() { OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr); }

}  // namespace shelvora
