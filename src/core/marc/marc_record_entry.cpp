#include "core/marc/marc_record_entry.h"

#include <algorithm>

#include "core/utils/base64.h"
#include "core/utils/sha256_stream.h"

namespace shelvora {
namespace {

constexpr std::string_view kBibliographicRecordTypes = "acdefgijkmoprt";

bool isPrintableMarcLeader(std::string_view leader) {
    return leader.size() == 24 && std::all_of(leader.begin(), leader.end(), [](char c) {
               return c >= 0x20 && c <= 0x7E;
           });
}

void checkEntryLeader(std::string_view leader, std::vector<std::string>& errors) {
    if (!isPrintableMarcLeader(leader)) {
        errors.emplace_back("marc_invalid_leader");
        return;
    }
    if (kBibliographicRecordTypes.find(leader[6]) == std::string_view::npos) {
        errors.emplace_back("marc_unsupported_record_type");
    } else if (leader[5] == 'd') {
        errors.emplace_back("marc_deleted_record_unsupported");
    }
}

bool isMarcTagCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

void addMarcCodeOnce(std::vector<std::string>& codes, std::string code) {
    if (std::find(codes.begin(), codes.end(), code) == codes.end()) {
        codes.push_back(std::move(code));
    }
}

nlohmann::ordered_json marcFieldJson(const MarcRecordEntry& entry, const MarcField& field) {
    nlohmann::ordered_json json;
    json["tag"] = entry.tag(field);
    if (field.control) {
        json["value"] = entry.text(field.value);
        return json;
    }
    json["ind1"] = std::string(1, field.ind1);
    json["ind2"] = std::string(1, field.ind2);
    auto subfields = nlohmann::ordered_json::array();
    for (const MarcSubfield& subfield : entry.subfields(field)) {
        nlohmann::ordered_json item;
        item["code"] = std::string(1, subfield.code);
        item["value"] = entry.text(subfield.value);
        subfields.push_back(std::move(item));
    }
    json["subfields"] = std::move(subfields);
    return json;
}

}  // namespace

MarcTextSpan MarcRecordEntry::addText(std::string_view text) {
    const MarcTextSpan span{static_cast<std::uint32_t>(_text.size()), static_cast<std::uint32_t>(text.size()), false};
    _text.append(text);
    return span;
}

MarcField& MarcRecordEntry::pushField(MarcTextSpan tag) {
    MarcField& field = _fields.emplace_back();
    field.tag = tag;
    field.firstSubfield = static_cast<std::uint32_t>(_subfields.size());
    return field;
}

void MarcRecordEntry::addControlField(MarcTextSpan tag, MarcTextSpan value) {
    MarcField& field = pushField(tag);
    field.control = true;
    field.value = value;
}

void MarcRecordEntry::addDataField(MarcTextSpan tag, char ind1, char ind2) {
    MarcField& field = pushField(tag);
    field.ind1 = ind1;
    field.ind2 = ind2;
}

void MarcRecordEntry::addSubfield(char code, MarcTextSpan value) {
    _subfields.push_back({code, value});
    ++_fields.back().subfieldCount;
}

void MarcRecordEntry::rollBack(const Mark& mark) {
    _fields.resize(mark.fields);
    _subfields.resize(mark.subfields);
    _text.resize(mark.text);
}

void MarcRecordEntry::dropRecord() {
    _hasRecord = false;
    _leader = {};
    _fields.clear();
    _subfields.clear();
    _text.clear();
}

bool isMarcFieldTag(std::string_view tag) {
    return tag.size() == 3 && std::all_of(tag.begin(), tag.end(), isMarcTagCharacter) && tag != "000";
}

bool isMarcLocalTag(std::string_view tag) {
    return isMarcFieldTag(tag) && std::any_of(tag.begin(), tag.end(), [](char c) { return c < '0' || c > '9'; });
}

void settleMarcRecordEntry(MarcRecordEntry& entry, std::vector<std::string> errors,
                           std::vector<std::string> extraWarnings) {
    std::vector<std::string> warnings;
    if (entry.hasRecord()) {
        checkEntryLeader(entry.leader(), errors);
        const auto& fields = entry.fields();
        if (std::none_of(fields.begin(), fields.end(), [&](const MarcField& f) { return entry.tag(f) == "245"; })) {
            warnings.emplace_back("marc_title_missing");
        }
        if (std::any_of(fields.begin(), fields.end(), [&](const MarcField& f) { return isMarcLocalTag(entry.tag(f)); })) {
            warnings.emplace_back(kMarcLocalFieldsKept);
        }
    }
    for (auto& warning : extraWarnings) {
        addMarcCodeOnce(warnings, std::move(warning));
    }
    std::vector<std::string> uniqueErrors;
    for (auto& error : errors) {
        addMarcCodeOnce(uniqueErrors, std::move(error));
    }
    entry.warnings = std::move(warnings);
    entry.errors = std::move(uniqueErrors);
}

MarcRecordEntry marcEntryWithoutRecord(int recordIndex, std::string_view rawBytes, std::string_view format,
                                       std::string_view encoding, std::vector<std::string> errors, long long offset) {
    MarcRecordEntry entry;
    entry.recordIndex = recordIndex;
    entry.format = format;
    entry.encoding = encoding;
    entry.offset = offset;
    entry.setRaw(rawBytes);
    settleMarcRecordEntry(entry, std::move(errors));
    return entry;
}

nlohmann::ordered_json marcRecordJson(const MarcRecordEntry& entry) {
    if (!entry.hasRecord()) {
        return nullptr;
    }
    auto fields = nlohmann::ordered_json::array();
    for (const MarcField& field : entry.fields()) {
        fields.push_back(marcFieldJson(entry, field));
    }
    nlohmann::ordered_json record;
    record["leader"] = entry.leader();
    record["fields"] = std::move(fields);
    return record;
}

nlohmann::ordered_json marcEntryJson(const MarcRecordEntry& entry) {
    Sha256Stream digest;
    digest.update(entry.raw());
    nlohmann::ordered_json source;
    source["format"] = entry.format;
    source["encoding"] = entry.encoding;
    source["rawBase64"] = base64Encode(entry.raw());
    source["sha256"] = digest.hexDigest();
    source["mappingVersion"] = 1;
    if (entry.offset >= 0) {
        source["offset"] = entry.offset;
    }

    nlohmann::ordered_json json;
    json["recordIndex"] = entry.recordIndex;
    json["record"] = marcRecordJson(entry);
    json["source"] = std::move(source);
    json["warnings"] = entry.warnings;
    json["errors"] = entry.errors;
    return json;
}

}  // namespace shelvora
