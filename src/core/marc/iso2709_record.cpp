#include "core/marc/iso2709_record.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/errors/errors.h"
#include "core/marc/marc8_decoder.h"
#include "core/marc/marc_record_entry.h"
#include "core/marc/marc_text.h"
#include "core/utils/text_shape.h"

namespace shelvora {
namespace {

constexpr char kIsoFieldTerminator = 0x1E;
constexpr char kIsoRecordTerminator = 0x1D;
constexpr char kIsoSubfieldDelimiter = 0x1F;
constexpr char kIsoEscape = 0x1B;
constexpr std::size_t kIsoRecordLeaderLength = 24;
constexpr std::size_t kIsoDirectoryEntryLength = 12;

[[noreturn]] void failIso(const char* code) { throw FormatError(code); }

bool isMarcPrintable(char c) { return c >= 0x20 && c <= 0x7E; }
bool isMarcSubfieldCode(char c) { return text_shape::isAsciiDigit(c) || (c >= 'a' && c <= 'z'); }

std::size_t isoDigitsValue(std::string_view digits) {
    std::size_t value = 0;
    for (char c : digits) {
        value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    return value;
}

struct IsoDirectoryEntry {
    std::string_view tag;
    std::size_t start = 0;
    std::size_t length = 0;
    std::string_view data;  // without its field terminator
};

std::vector<IsoDirectoryEntry> readIsoDirectory(std::string_view bytes, std::size_t baseAddress) {
    std::vector<IsoDirectoryEntry> entries;
    const std::size_t count = (baseAddress - 1 - kIsoRecordLeaderLength) / kIsoDirectoryEntryLength;
    entries.reserve(count);
    for (std::size_t n = 0; n < count; ++n) {
        const std::string_view raw = bytes.substr(kIsoRecordLeaderLength + n * kIsoDirectoryEntryLength, kIsoDirectoryEntryLength);
        // Local tags may hold letters; the length and start are always digits.
        if (!isMarcFieldTag(raw.substr(0, 3)) && raw.substr(0, 3) != "000") {
            failIso("marc_invalid_directory");
        }
        if (!text_shape::isDigits(raw.substr(3))) {
            failIso("marc_invalid_directory");
        }
        IsoDirectoryEntry entry;
        entry.tag = raw.substr(0, 3);
        entry.length = isoDigitsValue(raw.substr(3, 4));
        entry.start = isoDigitsValue(raw.substr(7, 5));
        const std::size_t end = baseAddress + entry.start + entry.length;
        if (entry.length < 1 || end > bytes.size() - 1 || bytes[end - 1] != kIsoFieldTerminator) {
            failIso("marc_invalid_field_length");
        }
        entry.data = bytes.substr(baseAddress + entry.start, entry.length - 1);
        entries.push_back(entry);
    }
    return entries;
}

void checkIsoFieldOffsets(const std::vector<IsoDirectoryEntry>& entries, std::size_t baseAddress, std::size_t recordLength) {
    std::vector<const IsoDirectoryEntry*> byStart;
    byStart.reserve(entries.size());
    for (const auto& entry : entries) {
        byStart.push_back(&entry);
    }
    std::stable_sort(byStart.begin(), byStart.end(),
                     [](const IsoDirectoryEntry* a, const IsoDirectoryEntry* b) { return a->start < b->start; });
    std::size_t end = 0;
    for (const IsoDirectoryEntry* entry : byStart) {
        if (entry->start != end) {
            failIso("marc_invalid_field_offsets");
        }
        end = entry->start + entry->length;
    }
    if (baseAddress + end + 1 != recordLength) {
        failIso("marc_invalid_field_offsets");
    }
}

// The subfield delimiter of a data field: 0x1F, or "$" when the field is written with "$" and a
// code after its indicators. Nothing when the field has no subfields (only its indicators).
char isoSubfieldDelimiter(std::string_view data) {
    if (data.size() <= 2) {
        return kIsoSubfieldDelimiter;
    }
    if (data[2] == kIsoSubfieldDelimiter) {
        return kIsoSubfieldDelimiter;
    }
    if (data[2] == '$' && data.size() > 3 && isMarcSubfieldCode(data[3])) {
        return '$';
    }
    failIso("marc_invalid_subfield");
}

// Calls visit(code, value bytes) for each subfield after the indicators.
template <typename Visit>
void forEachIsoSubfield(std::string_view data, char delimiter, Visit&& visit) {
    std::size_t at = 2;
    while (at < data.size()) {
        const std::size_t next = data.find(delimiter, at + 1);
        const std::string_view subfield =
            data.substr(at + 1, (next == std::string_view::npos ? data.size() : next) - at - 1);
        visit(subfield);
        at = next == std::string_view::npos ? data.size() : next;
    }
}

class IsoValueDecoder {
public:
    explicit IsoValueDecoder(bool marc8) : _marc8(marc8) {}

    Marc8Decoder& marc8() { return _decoder; }

    // The value's text: its own bytes in UTF-8, decoded text in MARC-8.
    MarcTextSpan decode(MarcRecordEntry& record, std::string_view bytes) {
        for (char c : bytes) {
            if (static_cast<unsigned char>(c) < 0x20 && c != kIsoEscape) {
                failIso("marc_invalid_field_content");
            }
        }
        if (_marc8) {
            _decoded.clear();
            _decoder.decodeInto(bytes, _decoded);
            return record.addText(_decoded);
        }
        if (bytes.find(kIsoEscape) != std::string_view::npos) {
            failIso("marc_invalid_utf8_escape");
        }
        if (!isStrictUtf8(bytes)) {
            failIso("marc_invalid_utf8");
        }
        return record.rawSpanOf(bytes);
    }

private:
    bool _marc8;
    Marc8Decoder _decoder;
    std::string _decoded;
};

void applyIsoCharacterSets(const std::vector<IsoDirectoryEntry>& entries, bool marc8, Marc8Decoder& decoder) {
    for (const auto& entry : entries) {
        if (entry.tag != "066") {
            continue;
        }
        if (!marc8) {
            failIso("marc_invalid_utf8_character_set");
        }
        if (entry.data.size() < 2) {
            failIso("marc_invalid_indicators");
        }
        forEachIsoSubfield(entry.data, isoSubfieldDelimiter(entry.data), [&](std::string_view subfield) {
            if (subfield.empty() || (subfield[0] != 'a' && subfield[0] != 'b')) {
                return;
            }
            decoder.setDefault(latin1ToUtf8(subfield.substr(1)), subfield[0] == 'b');
        });
    }
}

void isoDataField(const IsoDirectoryEntry& entry, IsoValueDecoder& values, MarcRecordEntry& record) {
    const std::string_view data = entry.data;
    if (data.size() < 2 || !isMarcPrintable(data[0]) || !isMarcPrintable(data[1])) {
        failIso("marc_invalid_indicators");
    }
    const char delimiter = isoSubfieldDelimiter(data);
    const bool characterSets = entry.tag == "066";
    record.addDataField(record.rawSpanOf(entry.tag), data[0], data[1]);
    forEachIsoSubfield(data, delimiter, [&](std::string_view subfield) {
        if (subfield.empty() || !isMarcSubfieldCode(subfield[0])) {
            failIso("marc_invalid_subfield");
        }
        const std::string_view bytes = subfield.substr(1);
        MarcTextSpan value;
        if (characterSets) {
            if (!std::all_of(bytes.begin(), bytes.end(), isMarcPrintable)) {
                failIso("marc8_invalid_character_set");
            }
            value = record.rawSpanOf(bytes);
        } else {
            value = values.decode(record, bytes);
        }
        record.addSubfield(subfield[0], value);
    });
}

}  // namespace

MarcRecordEntry isoRecord(std::string_view givenBytes, std::vector<std::string>* warnings) {
    MarcRecordEntry record;
    record.setRaw(givenBytes);
    const std::string_view bytes = record.raw();
    if (bytes.size() < kIsoRecordLeaderLength) {
        failIso("marc_invalid_record_length");
    }
    const std::string_view leader = bytes.substr(0, kIsoRecordLeaderLength);
    if (!std::all_of(leader.begin(), leader.end(), isMarcPrintable)) {
        failIso("marc_invalid_leader");
    }
    if (!text_shape::isDigits(leader.substr(0, 5)) || isoDigitsValue(leader.substr(0, 5)) != bytes.size()) {
        failIso("marc_invalid_record_length");
    }
    if (bytes.back() != kIsoRecordTerminator) {
        failIso("marc_missing_record_terminator");
    }
    if (!text_shape::isDigits(leader.substr(12, 5))) {
        failIso("marc_invalid_base_address");
    }
    const std::size_t baseAddress = isoDigitsValue(leader.substr(12, 5));
    if (baseAddress < kIsoRecordLeaderLength + 1 || baseAddress >= bytes.size() ||
        (baseAddress - kIsoRecordLeaderLength - 1) % kIsoDirectoryEntryLength != 0 || bytes[baseAddress - 1] != kIsoFieldTerminator) {
        failIso("marc_invalid_directory");
    }
    if (leader.substr(10, 2) != "22" || leader.substr(20, 4) != "4500") {
        failIso("marc_unsupported_entry_map");
    }
    if (leader[9] != ' ' && leader[9] != 'a') {
        failIso("marc_unsupported_encoding");
    }
    const bool marc8 = leader[9] == ' ';
    const std::vector<IsoDirectoryEntry> entries = readIsoDirectory(bytes, baseAddress);
    checkIsoFieldOffsets(entries, baseAddress, bytes.size());

    IsoValueDecoder values(marc8);
    applyIsoCharacterSets(entries, marc8, values.marc8());

    record.setLeader(record.rawSpanOf(leader));
    record.reserveFields(entries.size());
    for (const auto& entry : entries) {
        if (entry.tag == "000") {
            failIso("marc_invalid_field_tag");
        }
        if (isMarcLocalTag(entry.tag)) {
            // A local field no mapping reads: a malformed one costs only itself.
            const MarcRecordEntry::Mark before = record.mark();
            try {
                isoDataField(entry, values, record);
            } catch (const FormatError&) {
                record.rollBack(before);
                if (warnings != nullptr) {
                    warnings->emplace_back(kMarcLocalFieldDropped);
                }
            }
        } else if (entry.tag < std::string_view("010")) {
            const MarcTextSpan value = values.decode(record, entry.data);
            record.addControlField(record.rawSpanOf(entry.tag), value);
        } else {
            isoDataField(entry, values, record);
        }
    }
    record.markRecordRead();
    return record;
}

}  // namespace shelvora
