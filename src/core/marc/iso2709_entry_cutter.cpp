#include "core/marc/iso2709_entry_cutter.h"

#include <algorithm>

#include "core/errors/errors.h"
#include "core/marc/iso2709_record.h"
#include "core/utils/text_shape.h"

namespace shelvora {
namespace {

constexpr std::size_t kIsoLeaderLength = 24;
constexpr std::size_t kMinimumRecordLength = 26;

// What exporters and text tools leave after the last record: line breaks, blanks, Ctrl-Z.
bool isTrailingFiller(char c) { return c == 0x0A || c == 0x0D || c == 0x20 || c == 0x1A; }

std::string_view encodingOfBytes(std::string_view bytes) {
    return bytes.size() >= 10 && bytes[9] == ' ' ? kMarcEncodingMarc8 : kMarcEncodingUtf8;
}

}  // namespace

void Iso2709EntryCutter::feed(std::string_view bytes) {
    if (_offset > 0) {
        _buffer.erase(0, _offset);
        _consumed += static_cast<long long>(_offset);
        _offset = 0;
    }
    _buffer.append(bytes);
}

MarcRecordEntry Iso2709EntryCutter::finalEntry(std::string_view raw, std::string_view error, std::string_view encoding) {
    _done = true;
    return marcEntryWithoutRecord(++_entries, raw, kMarcFormatIso2709, encoding, {std::string(error)},
                                  _consumed + static_cast<long long>(_offset));
}

std::optional<MarcRecordEntry> Iso2709EntryCutter::take() {
    if (_done) {
        return std::nullopt;
    }
    const std::string_view pending = std::string_view(_buffer).substr(_offset);
    if (std::all_of(pending.begin(), pending.end(), isTrailingFiller)) {
        if (!_ended) {
            // Only filler so far: keep what a record start error would show, and wait.
            if (pending.size() > kIsoLeaderLength) {
                _buffer.resize(_offset + kIsoLeaderLength);
            }
            return std::nullopt;
        }
        _done = true;
        if (_entries == 0) {
            // Nothing but line breaks or blanks: no record at all.
            return marcEntryWithoutRecord(1, {}, kMarcFormatIso2709, kMarcEncodingUtf8, {"marc_empty_file"});
        }
        return std::nullopt;
    }
    if (pending.size() < kIsoLeaderLength) {
        if (!_ended) {
            return std::nullopt;
        }
        // Five length digits and then the end of the file: a record cut off, not a bad start.
        const bool cutOff = pending.size() >= 5 && text_shape::isDigits(pending.substr(0, 5));
        return finalEntry(pending, cutOff ? kMarcRecordCutOff : "marc_invalid_leader", encodingOfBytes(pending));
    }
    if (!text_shape::isDigits(pending.substr(0, 5))) {
        return finalEntry(pending.substr(0, kIsoLeaderLength), "marc_invalid_leader", kMarcEncodingUtf8);
    }
    const std::size_t length = static_cast<std::size_t>(std::stoul(std::string(pending.substr(0, 5))));
    if (length < kMinimumRecordLength) {
        return finalEntry(pending.substr(0, kIsoLeaderLength), "marc_invalid_record_length", kMarcEncodingUtf8);
    }
    if (pending.size() < length) {
        if (!_ended) {
            return std::nullopt;
        }
        return finalEntry(pending, kMarcRecordCutOff, encodingOfBytes(pending));
    }

    const std::string_view raw = pending.substr(0, length);
    const long long offset = _consumed + static_cast<long long>(_offset);
    _offset += length;
    if (raw.back() != 0x1D) {
        _done = true;
    }
    MarcRecordEntry entry;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    try {
        entry = isoRecord(raw, &warnings);
    } catch (const FormatError& error) {
        errors.emplace_back(error.what());
        warnings.clear();
        entry = MarcRecordEntry();
        entry.setRaw(raw);
    }
    entry.recordIndex = ++_entries;
    entry.format = kMarcFormatIso2709;
    entry.encoding = encodingOfBytes(raw);
    entry.offset = offset;
    settleMarcRecordEntry(entry, std::move(errors), std::move(warnings));
    return entry;
}

}  // namespace shelvora
