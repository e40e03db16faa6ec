#include "core/marc/marc8_decoder.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/errors/errors.h"
#include "core/marc/marc8_tables.h"
#include "core/marc/marc_text.h"

namespace shelvora {
namespace {

constexpr char kMarc8Escape = 0x1B;
constexpr std::string_view kMarc8Finals = "1234BENQSbgp";

// A byte's character in a one-byte set, packed for a branch-light lookup: bit 31 present,
// bit 30 combining, the code point below.
constexpr std::uint32_t kPresent = 0x80000000u;
constexpr std::uint32_t kCombining = 0x40000000u;
constexpr std::uint32_t kCodePointMask = 0x001FFFFFu;

using ByteTable = std::array<std::uint32_t, 256>;

struct Marc8LookupTables {
    // Indexed by final character; the East Asian set is searched in its sorted table instead.
    std::array<ByteTable, 128> bytes{};
    std::span<const Marc8TableEntry> eastAsian;

    Marc8LookupTables() {
        for (char final : kMarc8Finals) {
            if (final == '1') {
                eastAsian = marc8Table(final);
                continue;
            }
            auto& table = bytes[static_cast<unsigned char>(final)];
            for (const auto& entry : marc8Table(final)) {
                if (entry.code < 256) {
                    table[entry.code] = kPresent | (entry.combining ? kCombining : 0u) |
                                        (static_cast<std::uint32_t>(entry.codePoint) & kCodePointMask);
                }
            }
        }
    }
};

const Marc8LookupTables& marc8Lookups() {
    static const Marc8LookupTables instance;
    return instance;
}

bool isMarc8Final(char c) { return c != '\0' && kMarc8Finals.find(c) != std::string_view::npos; }

// Bytes below 0x20 and 0x80 to 0x9F that stand for a character whatever the working sets.
char32_t marc8ControlCharacter(unsigned char byte) {
    switch (byte) {
    case 0x88: return 0x0098;
    case 0x89: return 0x009C;
    case 0x8D: return 0x200D;
    case 0x8E: return 0x200C;
    default: return 0;
    }
}

[[noreturn]] void failMarc8(const char* code) { throw FormatError(code); }

}  // namespace

Marc8Decoder::Marc8Decoder() { marc8Lookups(); }

void Marc8Decoder::setDefault(std::string_view designation, bool g1) {
    std::string_view rest = designation;
    // Optional intermediate part: "(", ")", ",", "-", or "$" alone or followed by ",", "(" or "-".
    if (!rest.empty() && rest.front() == '$') {
        rest.remove_prefix(1);
        if (!rest.empty() && (rest.front() == ',' || rest.front() == '(' || rest.front() == '-')) {
            rest.remove_prefix(1);
        }
    } else if (!rest.empty() && (rest.front() == '(' || rest.front() == ')' || rest.front() == ',' ||
                                 rest.front() == '-')) {
        rest.remove_prefix(1);
    }
    static constexpr std::string_view kDefaultFinals = "134BNQS";
    const bool accepted = rest == "!E" || (rest.size() == 1 && kDefaultFinals.find(rest.front()) != std::string_view::npos);
    if (!accepted) {
        failMarc8("marc8_invalid_character_set");
    }
    (g1 ? _g1 : _g0) = rest.back();
}

std::size_t Marc8Decoder::readEscape(std::string_view bytes, std::size_t at) {
    // `at` is the position of ESC; answers the length of the sequence.
    auto byteAt = [&](std::size_t i) -> char { return i < bytes.size() ? bytes[i] : '\0'; };
    const char first = byteAt(at + 1);
    switch (first) {
    case 's':
        _g0 = 'B';
        return 2;
    case 'g':
    case 'b':
    case 'p':
        _g0 = first;
        return 2;
    case '(':
    case ',':
    case ')':
    case '-': {
        char& target = (first == '(' || first == ',') ? _g0 : _g1;
        const char final = byteAt(at + 2);
        if (final == '!') {
            if (byteAt(at + 3) != 'E') {
                failMarc8("marc8_invalid_escape");
            }
            target = 'E';
            return 4;
        }
        if (!isMarc8Final(final) || final == '1') {
            failMarc8("marc8_invalid_escape");
        }
        target = final;
        return 3;
    }
    case '$': {
        const char second = byteAt(at + 2);
        if (second == '(' || second == ',' || second == ')' || second == '-') {
            if (byteAt(at + 3) != '1') {
                failMarc8("marc8_invalid_escape");
            }
            ((second == '(' || second == ',') ? _g0 : _g1) = '1';
            return 4;
        }
        if (second != '1') {
            failMarc8("marc8_invalid_escape");
        }
        _g0 = '1';
        return 3;
    }
    default:
        failMarc8("marc8_invalid_escape");
    }
}

std::string Marc8Decoder::decode(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    decodeInto(bytes, out);
    return out;
}

void Marc8Decoder::decodeInto(std::string_view bytes, std::string& out) {
    const Marc8LookupTables& tables = marc8Lookups();
    _heldMarks.clear();

    auto writeBase = [&](char32_t codePoint) {
        appendUtf8(out, codePoint);
        for (char32_t mark : _heldMarks) {
            appendUtf8(out, mark);
        }
        _heldMarks.clear();
    };

    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // Plain ASCII needs no table while G0 is Basic Latin.
        if (_g0 == 'B' && byte > 0x20 && byte < 0x7F && _heldMarks.empty()) {
            out.push_back(static_cast<char>(byte));
            ++i;
            continue;
        }
        if (byte == kMarc8Escape) {
            i += readEscape(bytes, i);
            continue;
        }
        if (byte == 0x20) {
            writeBase(U' ');
            ++i;
            continue;
        }
        if (byte < 0x20 || (byte >= 0x80 && byte <= 0x9F)) {
            const char32_t control = (byte >= 0x1D && byte <= 0x1F) ? 0 : marc8ControlCharacter(byte);
            if (control == 0) {
                failMarc8("marc8_invalid_character");
            }
            appendUtf8(out, control);
            ++i;
            continue;
        }
        const char set = byte < 0x80 ? _g0 : _g1;
        char32_t codePoint = 0;
        bool combining = false;
        if (set == '1') {
            if (bytes.size() - i < 3) {
                failMarc8("marc8_truncated_character");
            }
            const std::uint32_t code = (static_cast<std::uint32_t>(byte) << 16) |
                                       (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8) |
                                       static_cast<unsigned char>(bytes[i + 2]);
            const auto& table = tables.eastAsian;
            const auto found = std::lower_bound(table.begin(), table.end(), code,
                                                [](const Marc8TableEntry& entry, std::uint32_t value) {
                                                    return entry.code < value;
                                                });
            if (found == table.end() || found->code != code) {
                failMarc8("marc8_unmapped_character");
            }
            codePoint = found->codePoint;
            combining = found->combining;
            i += 3;
        } else {
            const std::uint32_t packed = tables.bytes[static_cast<unsigned char>(set)][byte];
            if ((packed & kPresent) == 0) {
                failMarc8("marc8_unmapped_character");
            }
            codePoint = static_cast<char32_t>(packed & kCodePointMask);
            combining = (packed & kCombining) != 0;
            ++i;
        }
        if (combining) {
            _heldMarks.push_back(codePoint);
        } else {
            writeBase(codePoint);
        }
    }
    if (!_heldMarks.empty()) {
        _heldMarks.clear();
        failMarc8("marc8_dangling_combining_mark");
    }
}

}  // namespace shelvora
