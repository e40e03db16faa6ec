#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora {

inline constexpr std::string_view kMarcFormatIso2709 = "iso2709";
inline constexpr std::string_view kMarcFormatMarcXml = "marcxml";
inline constexpr std::string_view kMarcEncodingMarc8 = "marc-8";
inline constexpr std::string_view kMarcEncodingUtf8 = "utf-8";

// The error of a record the file ends inside of: it fails alone, the records before it import.
inline constexpr std::string_view kMarcRecordCutOff = "marc_record_cut_off";
// The warning of a record holding local fields (tags with letters), kept but not mapped.
inline constexpr std::string_view kMarcLocalFieldsKept = "marc_local_fields_kept";
// The warning of a record whose malformed local field was dropped.
inline constexpr std::string_view kMarcLocalFieldDropped = "marc_local_field_dropped";

// Where a piece of a record's text lies: in the entry's raw bytes (a value that needed no decoding)
// or in the text the reader decoded from them. Offsets, not pointers, so an entry moves freely.
struct MarcTextSpan {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    bool inRaw = false;
};

struct MarcSubfield {
    char code = 0;
    MarcTextSpan value;
};

struct MarcField {
    MarcTextSpan tag;
    bool control = false;
    char ind1 = ' ';
    char ind2 = ' ';
    MarcTextSpan value;  // a control field's value
    std::uint32_t firstSubfield = 0;
    std::uint32_t subfieldCount = 0;
};

// One record of a MARC file as the reader yields it: its index, raw bytes, format and encoding,
// where it starts in the file, its warning and error codes, and (when it could be read) its leader
// and fields as spans over its bytes. Nothing is copied per field or subfield; JSON, the hash and
// Base64 are made only by those who store the entry (marcEntryJson).
class MarcRecordEntry {
public:
    int recordIndex = 0;
    std::string_view format = kMarcFormatIso2709;
    std::string_view encoding = kMarcEncodingUtf8;
    long long offset = -1;  // negative: not known (no record was found)
    std::vector<std::string> warnings;
    std::vector<std::string> errors;

    std::string_view raw() const { return _raw; }
    void setRaw(std::string_view bytes) { _raw.assign(bytes.data(), bytes.size()); }
    void setRaw(std::string&& bytes) { _raw = std::move(bytes); }

    bool hasRecord() const { return _hasRecord; }
    std::string_view leader() const { return text(_leader); }
    const std::vector<MarcField>& fields() const { return _fields; }
    std::span<const MarcSubfield> subfields(const MarcField& field) const {
        return std::span<const MarcSubfield>(_subfields).subspan(field.firstSubfield, field.subfieldCount);
    }
    std::string_view tag(const MarcField& field) const { return text(field.tag); }
    std::string_view text(MarcTextSpan span) const {
        return std::string_view(span.inRaw ? _raw : _text).substr(span.offset, span.length);
    }

    // Building, for the readers.
    MarcTextSpan rawSpan(std::size_t at, std::size_t length) const {
        return {static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(length), true};
    }
    MarcTextSpan rawSpanOf(std::string_view inRaw) const { return rawSpan(inRaw.data() - _raw.data(), inRaw.size()); }
    MarcTextSpan addText(std::string_view text);
    void setLeader(MarcTextSpan leader) { _leader = leader; }
    void addControlField(MarcTextSpan tag, MarcTextSpan value);
    // Subfields added after it belong to it.
    void addDataField(MarcTextSpan tag, char ind1, char ind2);
    void addSubfield(char code, MarcTextSpan value);
    struct Mark {
        std::size_t fields = 0;
        std::size_t subfields = 0;
        std::size_t text = 0;
    };
    Mark mark() const { return {_fields.size(), _subfields.size(), _text.size()}; }
    // Forgets every field, subfield and text added since the mark.
    void rollBack(const Mark& mark);
    void markRecordRead() { _hasRecord = true; }
    void reserveFields(std::size_t fields) { _fields.reserve(fields); }
    // Forgets the record read so far, keeping the raw bytes.
    void dropRecord();

private:
    MarcField& pushField(MarcTextSpan tag);

    std::string _raw;
    std::string _text;
    bool _hasRecord = false;
    MarcTextSpan _leader;
    std::vector<MarcField> _fields;
    std::vector<MarcSubfield> _subfields;
};

// A tag of three ASCII letters or digits other than "000".
bool isMarcFieldTag(std::string_view tag);
// A field tag holding a letter: a local field, which is always a data field.
bool isMarcLocalTag(std::string_view tag);

// Settles every entry of both formats: checks the record's leader (type of record, deleted
// records), warns of a missing title field or of local fields, then adds the reader's own
// warnings, and keeps each warning and error once, in the order first raised.
void settleMarcRecordEntry(MarcRecordEntry& entry, std::vector<std::string> errors,
                           std::vector<std::string> extraWarnings = {});

// An entry without a record: a problem of the file, or a record that could not be read.
MarcRecordEntry marcEntryWithoutRecord(int recordIndex, std::string_view rawBytes, std::string_view format,
                                       std::string_view encoding, std::vector<std::string> errors,
                                       long long offset = -1);

// The entry as it is stored: "recordIndex", "record" (leader and fields, or null), "source"
// (format, encoding, raw bytes in Base64, their SHA-256, mapping version, offset when known),
// "warnings" and "errors", in that order.
nlohmann::ordered_json marcEntryJson(const MarcRecordEntry& entry);
// {"leader", "fields"}, or null when the entry has no record.
nlohmann::ordered_json marcRecordJson(const MarcRecordEntry& entry);

}  // namespace shelvora
