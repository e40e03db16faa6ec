#include "features/cloud_backup/crypto/secure_bytes.h"

#include <openssl/crypto.h>

namespace shelvora {

SecureBytes::SecureBytes(SecureBytes&& other) noexcept : _bytes(other._bytes) {
    other.wipe();
    other._bytes.clear();
}

SecureBytes& SecureBytes::operator=(const SecureBytes& other) {
    if (this != &other) {
        wipe();
        _bytes = other._bytes;
    }
    return *this;
}

SecureBytes& SecureBytes::operator=(SecureBytes&& other) noexcept {
    if (this != &other) {
        wipe();
        _bytes = other._bytes;
        other.wipe();
        other._bytes.clear();
    }
    return *this;
}

void SecureBytes::wipe() noexcept {
    wipeString(_bytes);
}

bool SecureBytes::isAllZero() const {
    for (const char c : _bytes) {
        if (c != '\0') return false;
    }
    return true;
}

void wipeString(std::string& text) noexcept {
    // The whole capacity: a shorter string may still hold older secret bytes beyond its size.
    if (text.capacity() > 0) OPENSSL_cleanse(text.data(), text.capacity());
}

}  // namespace shelvora
