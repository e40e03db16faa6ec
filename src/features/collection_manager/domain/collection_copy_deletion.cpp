#include "features/collection_manager/domain/collection_copy_deletion.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include <openssl/rand.h>

#include "core/utils/text.h"
#include "core/domain/collection/material_json_values.h"

namespace shelvora {

using Json = nlohmann::ordered_json;

std::string copyDeletionRowId(const Json& row) {
    if (!row.is_object()) return "";
    for (const char* key : {"copyId", "copyUuid", "id"}) {
        const auto found = row.find(key);
        if (found == row.end() || found->is_null()) continue;
        return trim(material_json::textForm(*found).value_or(""));
    }
    return "";
}

CopyDeletionPlan planCopyDeletion(const std::set<std::size_t>& ticked, const Json& rows, const Json& baselineRows) {
    CopyDeletionPlan plan;
    const std::size_t count = rows.is_array() ? rows.size() : 0;
    for (const std::size_t index : ticked) {
        if (index < count) plan.indexes.push_back(index);
    }
    std::set<std::string> stored;
    if (baselineRows.is_array()) {
        for (const Json& row : baselineRows) {
            std::string id = copyDeletionRowId(row);
            if (!id.empty()) stored.insert(std::move(id));
        }
    }
    for (const std::size_t index : plan.indexes) {
        const std::string id = copyDeletionRowId(rows[index]);
        if (id.empty() || !stored.count(id)) continue;
        if (std::find(plan.copyIds.begin(), plan.copyIds.end(), id) == plan.copyIds.end()) plan.copyIds.push_back(id);
    }
    for (std::size_t index = 0; index < count; ++index) {
        if (!std::binary_search(plan.indexes.begin(), plan.indexes.end(), index)) plan.rowsToKeep.push_back(rows[index]);
    }
    return plan;
}

bool copyDeletionPreviewAllows(const Json& preview, std::size_t requested) {
    if (!preview.is_object()) return false;
    long long affected = 0;
    if (const auto text = material_json::textForm(material_json::member(preview, "affected"))) {
        try {
            std::size_t used = 0;
            const std::string trimmed = trim(*text);
            affected = std::stoll(trimmed, &used);
            if (used != trimmed.size()) affected = 0;
        } catch (const std::exception&) {
            affected = 0;
        }
    }
    const Json& skipped = material_json::member(preview, "skippedCopyIds");
    if (skipped.is_array()) {
        for (const Json& id : skipped) {
            if (!trim(material_json::textForm(id).value_or("")).empty()) return false;
        }
    }
    return affected == static_cast<long long>(requested);
}

std::string drawCopyDeletionCode() {
    // Rejection sampling keeps the 9,000 codes equally likely.
    constexpr std::uint32_t kRange = 9000;
    constexpr std::uint32_t kLimit = UINT32_MAX - UINT32_MAX % kRange;
    for (;;) {
        std::uint32_t value = 0;
        if (RAND_bytes(reinterpret_cast<unsigned char*>(&value), sizeof value) != 1) {
            throw std::runtime_error("The secure random source is not available.");
        }
        if (value < kLimit) return std::to_string(1000 + value % kRange);
    }
}

bool copyDeletionCanConfirm(const std::string& reason, const std::string& typedCode, const std::string& code) {
    return !trim(reason).empty() && trim(typedCode) == code;
}

}  // namespace shelvora
