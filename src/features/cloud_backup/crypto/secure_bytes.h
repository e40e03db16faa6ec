#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace shelvora {

// Secret bytes that are overwritten with zeros when they go away, whether they are moved from,
// cleared or destroyed, so key material never lingers in freed memory.
class SecureBytes {
public:
    SecureBytes() = default;
    explicit SecureBytes(std::size_t size) : _bytes(size, '\0') {}
    explicit SecureBytes(std::string_view bytes) : _bytes(bytes) {}
    SecureBytes(const SecureBytes& other) : _bytes(other._bytes) {}
    SecureBytes(SecureBytes&& other) noexcept;
    SecureBytes& operator=(const SecureBytes& other);
    SecureBytes& operator=(SecureBytes&& other) noexcept;
    ~SecureBytes() { wipe(); }

    // Overwrites every byte with zero; the size stays.
    void wipe() noexcept;

    std::size_t size() const { return _bytes.size(); }
    unsigned char* data() { return reinterpret_cast<unsigned char*>(_bytes.data()); }
    const unsigned char* data() const { return reinterpret_cast<const unsigned char*>(_bytes.data()); }
    std::string_view view() const { return _bytes; }
    bool isAllZero() const;

private:
    std::string _bytes;
};

// Overwrites a plain buffer that held secret bytes.
void wipeString(std::string& text) noexcept;

}  // namespace shelvora
