#pragma once

#include <cstdint>
#include <span>

namespace shelvora {

// One character of a MARC-8 graphic set: its byte value (three bytes, first byte highest, for the
// East Asian set), its Unicode code point and whether it is a combining mark.
struct Marc8TableEntry {
    std::uint32_t code;
    char32_t codePoint;
    bool combining;
};

// The code table of the set named by the final character of its designation ("1", "2", "3", "4",
// "B", "E", "N", "Q", "S", "b", "g", "p"), sorted by code; empty for any other character.
std::span<const Marc8TableEntry> marc8Table(char finalCharacter);

}  // namespace shelvora
