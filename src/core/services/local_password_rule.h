#pragma once

#include <cstddef>
#include <string_view>

namespace shelvora {

// The length rule of every password set in local mode (sign-in service and staff accounts):
// 6 to 128 characters, counted as Unicode characters of the UTF-8 text, never trimmed.
struct LocalPasswordRule {
    static constexpr const char* kMessage = "Password must be 6 to 128 characters.";
    static constexpr std::size_t kMinLength = 6;
    static constexpr std::size_t kMaxLength = 128;

    static bool accepts(std::string_view password) {
        std::size_t characters = 0;
        for (const char c : password) {
            // Continuation bytes (10xxxxxx) belong to the character before them.
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
        }
        return characters >= kMinLength && characters <= kMaxLength;
    }
};

}  // namespace shelvora
