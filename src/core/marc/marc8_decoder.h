#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace shelvora {

// Turns the MARC-8 bytes of one field value into UTF-8 text. The working G0 and G1 sets that
// escape sequences leave behind carry over to the next value, so one decoder serves the values of
// one record in order. Failures are FormatError whose message is the "marc8_" code.
class Marc8Decoder {
public:
    Marc8Decoder();

    // Sets the working G1 set (g1) or G0 set to the set a designation of field 066 names
    // ("(N", ")!E", "$1", ...); "marc8_invalid_character_set" for any other text.
    void setDefault(std::string_view designation, bool g1);

    std::string decode(std::string_view bytes);
    // The same, appended to `out` (which then holds a part of the text when it fails).
    void decodeInto(std::string_view bytes, std::string& out);

    char workingG0() const { return _g0; }
    char workingG1() const { return _g1; }

private:
    std::size_t readEscape(std::string_view bytes, std::size_t at);

    char _g0 = 'B';
    char _g1 = 'E';
    std::vector<char32_t> _heldMarks;
};

}  // namespace shelvora
