#include "features/collection_manager/domain/copy_row_helpers.h"

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>
#include <re2/re2.h>

#include "core/utils/text.h"
#include "features/collection_manager/domain/entry_form_schema.h"
#include "core/domain/collection/material_json_values.h"
#include "features/collection_manager/domain/session_collection_row.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using material_json::member;

std::string copyRowText(const Json& row, const char* key) { return material_json::trimmedText(row, key); }

// Absent, null or a blank text; numbers, booleans, lists and maps are never blank.
bool isBlankCopyValue(const Json& value) {
    return value.is_null() || (value.is_string() && trim(value.get<std::string>()).empty());
}

const CollectionMaterialTypePreset* findCopyMaterialType(const std::vector<CollectionMaterialTypePreset>& types,
                                                         const SessionCollectionRow& row) {
    for (const auto& type : types) {
        if (type.key == row.typeKey || type.name == row.type) return &type;
    }
    return nullptr;
}

}  // namespace

bool isTemporaryCopyId(std::string_view id) {
    static const re2::RE2 pattern(R"((?i)copy-\d+(?:-[a-z0-9]+)?)");
    return id.size() <= 255 && re2::RE2::FullMatch(re2::StringPiece(id.data(), id.size()), pattern);
}

std::string copyRowIdentity(const Json& row) {
    for (const char* key : {"copyId", "copy_id", "copyUuid", "copy_uuid", "id", "uuid"}) {
        const std::string text = copyRowText(row, key);
        if (text.empty()) continue;
        const bool temporaryKey = std::string_view(key) == "copyId" || std::string_view(key) == "copy_id";
        if (temporaryKey && isTemporaryCopyId(text)) continue;
        return text;
    }
    return "";
}

std::set<std::string> copyDateFieldKeys(const std::vector<Json>& fields) {
    std::set<std::string> keys{"date", "issueDate", "coverDate", "publicationDate", "publishedDate"};
    for (const Json& field : fields) {
        const std::string type = toLowerAscii(copyRowText(field, "type"));
        const std::string key = copyRowText(field, "key");
        if ((type == "date" || type == "date picker") && !key.empty()) keys.insert(key);
    }
    return keys;
}

std::vector<Json> copyDialogFields(const SessionCollectionRow& row,
                                   const std::vector<CollectionMaterialTypePreset>& materialTypes) {
    const CollectionMaterialTypePreset* type = findCopyMaterialType(materialTypes, row);
    const auto& builtIns = builtInCollectionMaterialTypes();
    if (!type) type = findCopyMaterialType(builtIns, row);
    if (!type) {
        const auto book = std::find_if(builtIns.begin(), builtIns.end(), [](const auto& t) { return t.key == "book"; });
        type = &*book;
    }
    std::vector<Json> fields;
    for (const Json& field : buildEntrySections(*type).standardCopyFields) {
        if (member(field, "visible") != Json(false)) fields.push_back(field);
    }
    if (!fields.empty()) return fields;
    const Json& shared = member(row.copyFields, "standard");
    if (!shared.is_object()) return fields;
    for (const auto& entry : shared.items()) {
        fields.push_back(Json{{"key", entry.key()}, {"label", entry.key()}, {"type", "Text"}, {"visible", true}});
    }
    return fields;
}

Json copyDefaultsForNewRow(const Json& row) {
    static constexpr std::array<const char*, 16> kPerCopyKeys = {
        "copyId",  "copyUuid", "id",      "uuid",    "accessionNumber", "accession_number", "barcode",   "barcodeQrCode",
        "qrCode",  "qr_code",  "rfidUid", "rfid_uid", "createdAt",      "created_at",       "updatedAt", "updated_at"};
    Json defaults = row.is_object() ? row : Json::object();
    for (const char* key : kPerCopyKeys) defaults.erase(key);
    return defaults;
}

Json copyDefaultsWithCatalogPageNumber(const Json& defaults, const Json& dataFields) {
    Json filled = defaults.is_object() ? defaults : Json::object();
    const Json& pages = member(member(dataFields, "basic"), "numberOfPages");
    if (isBlankCopyValue(member(filled, "numberOfPages")) && !isBlankCopyValue(pages)) filled["numberOfPages"] = pages;
    return filled;
}

std::set<std::string> libraryOptionIds(const std::vector<CopyLibraryOption>& libraries) {
    std::set<std::string> ids;
    for (const auto& library : libraries) {
        std::string id = trim(library.id);
        if (!id.empty()) ids.insert(std::move(id));
    }
    return ids;
}

std::string normalizeSelectableLibraryId(std::string_view id, const std::vector<CopyLibraryOption>& libraries) {
    std::string trimmed = trim(id);
    if (trimmed.empty()) return "";
    const auto options = libraryOptionIds(libraries);
    if (!options.empty() && !options.count(trimmed)) return "";
    return trimmed;
}

std::string selectCopyLibraryId(const Json& defaults, const std::vector<CopyLibraryOption>& libraries,
                                const std::vector<std::string>& itemLibraryIds, const Json& rows) {
    std::vector<std::string> candidates;
    if (rows.is_array()) {
        for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
            candidates.push_back(copyRowText(*row, "libraryId"));
            candidates.push_back(copyRowText(*row, "library_id"));
        }
    }
    candidates.push_back(copyRowText(defaults, "libraryId"));
    candidates.push_back(copyRowText(defaults, "library_id"));
    candidates.insert(candidates.end(), itemLibraryIds.begin(), itemLibraryIds.end());
    if (!libraries.empty()) candidates.push_back(libraries.front().id);
    for (const auto& candidate : candidates) {
        std::string accepted = normalizeSelectableLibraryId(candidate, libraries);
        if (!accepted.empty()) return accepted;
    }
    return "";
}

Json withCopyLibraryDefault(Json row, std::string_view chosenLibraryId, const std::vector<CopyLibraryOption>& libraries) {
    if (!row.is_object()) row = Json::object();
    std::string own = copyRowText(row, "libraryId");
    if (own.empty()) own = copyRowText(row, "library_id");
    own = normalizeSelectableLibraryId(own, libraries);
    const std::string chosen = normalizeSelectableLibraryId(chosenLibraryId, libraries);
    if (own.empty() && chosen.empty()) return row;
    row["libraryId"] = own.empty() ? chosen : own;
    return row;
}

Json reconcileSavedCopyRows(const Json& submitted, const Json& saved, const std::set<std::string>& dateKeys) {
    Json result = Json::array();
    const std::size_t savedCount = saved.is_array() ? saved.size() : 0;
    std::vector<bool> used(savedCount, false);
    std::vector<std::string> savedIdentities(savedCount);
    // Unused saved rows by identity, lowest index first, so matching is one look-up per row.
    std::unordered_map<std::string, std::vector<std::size_t>> byIdentity;
    for (std::size_t j = savedCount; j-- > 0;) {
        savedIdentities[j] = copyRowIdentity(saved[j]);
        if (!savedIdentities[j].empty()) byIdentity[savedIdentities[j]].push_back(j);
    }
    const std::size_t submittedCount = submitted.is_array() ? submitted.size() : 0;
    // Identities first, so a row without one never takes the saved row of a stored copy that the
    // store answered at another position.
    std::vector<std::optional<std::size_t>> matches(submittedCount);
    std::vector<std::string> identities(submittedCount);
    for (std::size_t i = 0; i < submittedCount; ++i) {
        identities[i] = copyRowIdentity(submitted[i]);
        auto found = identities[i].empty() ? byIdentity.end() : byIdentity.find(identities[i]);
        if (found == byIdentity.end()) continue;
        auto& candidates = found->second;
        while (!candidates.empty() && used[candidates.back()]) candidates.pop_back();
        if (candidates.empty()) continue;
        matches[i] = candidates.back();
        used[candidates.back()] = true;
    }
    for (std::size_t i = 0; i < submittedCount; ++i) {
        if (!matches[i] && i < savedCount && !used[i] && (identities[i].empty() || savedIdentities[i].empty())) {
            matches[i] = i;
            used[i] = true;
        }
    }
    // A new row whose position was taken pairs with the next saved row nobody claimed, rather than
    // being shown twice (once unsaved, once as an appended saved row).
    std::size_t nextFree = 0;
    for (std::size_t i = 0; i < submittedCount; ++i) {
        if (matches[i] || !identities[i].empty()) continue;
        while (nextFree < savedCount && used[nextFree]) ++nextFree;
        if (nextFree == savedCount) break;
        matches[i] = nextFree;
        used[nextFree] = true;
    }
    for (std::size_t i = 0; i < submittedCount; ++i) {
        const Json row = submitted[i].is_object() ? submitted[i] : Json::object();
        if (!matches[i]) {
            result.push_back(row);
            continue;
        }
        const Json& stored = saved[*matches[i]];
        Json merged = row;
        if (stored.is_object()) {
            for (const auto& entry : stored.items()) merged[entry.key()] = entry.value();
        }
        for (const auto& key : dateKeys) {
            if (!isBlankCopyValue(member(row, key)) && stored.is_object() && stored.contains(key) &&
                isBlankCopyValue(stored.at(key))) {
                merged[key] = row.at(key);
            }
        }
        result.push_back(std::move(merged));
    }
    std::set<std::string> shown;
    for (const Json& row : result) {
        std::string identity = copyRowIdentity(row);
        if (!identity.empty()) shown.insert(std::move(identity));
    }
    for (std::size_t j = 0; j < savedCount; ++j) {
        if (used[j]) continue;
        const std::string& identity = savedIdentities[j];
        if (!identity.empty() && !shown.insert(identity).second) continue;
        result.push_back(saved[j]);
    }
    return result;
}

}  // namespace shelvora
