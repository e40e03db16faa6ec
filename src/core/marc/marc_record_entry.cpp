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

}  // namespace

MarcRecordEntry buildMarcRecordEntry(int recordIndex, std::optional<nlohmann::ordered_json> record,
                                     std::string_view rawBytes, std::string_view format,
                                     std::string_view encoding, std::vector<std::string> errors) {
    auto warnings = nlohmann::ordered_json::array();
    if (record) {
        checkEntryLeader(*record, errors);
        if (!hasMarcTitleField(*record)) {
            warnings.push_back("marc_title_missing");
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

    MarcRecordEntry entry;
    entry["recordIndex"] = recordIndex;
    entry["record"] = record ? std::move(*record) : nlohmann::ordered_json(nullptr);
    entry["source"] = std::move(source);
    entry["warnings"] = std::move(warnings);
    entry["errors"] = std::move(uniqueErrors);
    return entry;
}

}  // namespace shelvora
