#include "core/marc/marc_record_entry.h"

#include <algorithm>

#include "core/utils/base64.h"
#include "core/utils/sha256_stream.h"

namespace shelvora {
namespace {

constexpr std::string_view kBibliographicRecordTypes = "acdefgijkmoprt";

bool isPrintableMarcLeader(const std::string& leader) {
    return leader.size() == 24 && std::all_of(leader.begin(), leader.end(), [](char c) {
               return c >= 0x20 && c <= 0x7E;
           });
}

void checkEntryLeader(const nlohmann::ordered_json& record, std::vector<std::string>& errors) {
    const auto leaderField = record.find("leader");
    const std::string leader =
        leaderField != record.end() && leaderField->is_string() ? leaderField->get<std::string>() : std::string();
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

bool hasMarcTitleField(const nlohmann::ordered_json& record) {
    const auto fields = record.find("fields");
    if (fields == record.end() || !fields->is_array()) {
        return false;
    }
    return std::any_of(fields->begin(), fields->end(), [](const nlohmann::ordered_json& field) {
        const auto tag = field.find("tag");
        return tag != field.end() && tag->is_string() && tag->get_ref<const std::string&>() == "245";
    });
}

bool isMarcTagCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool hasMarcLocalField(const nlohmann::ordered_json& record) {
    const auto fields = record.find("fields");
    if (fields == record.end() || !fields->is_array()) {
        return false;
    }
    return std::any_of(fields->begin(), fields->end(), [](const nlohmann::ordered_json& field) {
        const auto tag = field.find("tag");
        return tag != field.end() && tag->is_string() && isMarcLocalTag(tag->get_ref<const std::string&>());
    });
}

}  // namespace

bool isMarcFieldTag(std::string_view tag) {
    return tag.size() == 3 && std::all_of(tag.begin(), tag.end(), isMarcTagCharacter) && tag != "000";
}

bool isMarcLocalTag(std::string_view tag) {
    return isMarcFieldTag(tag) && std::any_of(tag.begin(), tag.end(), [](char c) { return c < '0' || c > '9'; });
}

MarcRecordEntry buildMarcRecordEntry(int recordIndex, std::optional<nlohmann::ordered_json> record,
                                     std::string_view rawBytes, std::string_view format,
                                     std::string_view encoding, std::vector<std::string> errors,
                                     long long offset, std::vector<std::string> extraWarnings) {
    auto warnings = nlohmann::ordered_json::array();
    if (record) {
        checkEntryLeader(*record, errors);
        if (!hasMarcTitleField(*record)) {
            warnings.push_back("marc_title_missing");
        }
        if (hasMarcLocalField(*record)) {
            warnings.push_back(kMarcLocalFieldsKept);
        }
    }
    for (auto& warning : extraWarnings) {
        if (std::find(warnings.begin(), warnings.end(), warning) == warnings.end()) {
            warnings.push_back(std::move(warning));
        }
    }
    auto uniqueErrors = nlohmann::ordered_json::array();
    std::vector<std::string_view> seen;
    for (const auto& error : errors) {
        if (std::find(seen.begin(), seen.end(), error) == seen.end()) {
            seen.push_back(error);
            uniqueErrors.push_back(error);
        }
    }

    Sha256Stream digest;
    digest.update(rawBytes);
    nlohmann::ordered_json source;
    source["format"] = format;
    source["encoding"] = encoding;
    source["rawBase64"] = base64Encode(rawBytes);
    source["sha256"] = digest.hexDigest();
    source["mappingVersion"] = 1;
    if (offset >= 0) {
        source["offset"] = offset;
    }

    MarcRecordEntry entry;
    entry["recordIndex"] = recordIndex;
    entry["record"] = record ? std::move(*record) : nlohmann::ordered_json(nullptr);
    entry["source"] = std::move(source);
    entry["warnings"] = std::move(warnings);
    entry["errors"] = std::move(uniqueErrors);
    return entry;
}

}  // namespace shelvora
