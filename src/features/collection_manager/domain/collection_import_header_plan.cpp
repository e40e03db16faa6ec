#include "features/collection_manager/domain/collection_import_header_plan.h"

#include <algorithm>

#include "core/utils/text.h"
#include "features/collection_manager/domain/collection_import_columns.h"
#include "features/collection_manager/domain/collection_import_row_payload.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

std::vector<std::string> headerPlanHeadersOf(const Json& row) {
    std::vector<std::string> headers;
    if (!row.is_object()) return headers;
    headers.reserve(row.size());
    for (auto it = row.begin(); it != row.end(); ++it) headers.push_back(it.key());
    return headers;
}

CollectionImportCopyColumns headerPlanCopyColumns(const std::vector<std::string>& headers) {
    CollectionImportCopyColumns columns;
    CollectionImportCopyInspection::ColumnsByField byField;
    std::vector<std::size_t> firstColumn;  // of each field in byField
    const auto& aliases = collectionImportColumnAliases();
    for (std::size_t c = 0; c < headers.size(); ++c) {
        const std::string normal = normalizeCollectionImportColumn(headers[c]);
        for (const auto& alias : aliases) {
            if (std::find(alias.headers.begin(), alias.headers.end(), normal) == alias.headers.end()) continue;
            auto field = std::find_if(byField.begin(), byField.end(),
                                      [&](const auto& entry) { return entry.first == alias.field; });
            if (field == byField.end()) {
                byField.push_back({std::string(alias.field), {}});
                firstColumn.push_back(c);
                field = std::prev(byField.end());
            }
            field->second.push_back(headers[c]);
        }
    }
    for (std::size_t f = 0; f < byField.size(); ++f) {
        const auto& [field, names] = byField[f];
        if (names.size() > 1) columns.ambiguities.push_back({"ambiguous_import_columns", field, join(names, ", ")});
        if (field == "accessions") columns.accessionColumn = firstColumn[f];
        if (field == "copyCount") columns.countColumn = firstColumn[f];
    }
    columns.numbered = numberedAccessionColumnPositions(headers);
    if (!columns.numbered.empty() && columns.accessionColumn) {
        const auto listed = std::find_if(byField.begin(), byField.end(), [](const auto& entry) { return entry.first == "accessions"; });
        std::vector<std::string> names = listed->second;
        for (const std::size_t c : columns.numbered) names.push_back(headers[c]);
        columns.listedAndNumbered = CollectionImportCopyIssue{"ambiguous_import_columns", "accessions", join(names, ", ")};
    }
    columns.byField = std::make_shared<const CollectionImportCopyInspection::ColumnsByField>(std::move(byField));
    return columns;
}

}  // namespace

CollectionImportColumnMapping::CollectionImportColumnMapping(const CollectionImportFieldPlan& plan,
                                                             const std::vector<std::string>& headers) {
    std::vector<std::string> normals;
    normals.reserve(headers.size());
    for (const auto& header : headers) normals.push_back(normalizeCollectionImportColumn(header));
    std::unordered_map<std::string, std::size_t> slotOf;   // key and label -> slot
    std::unordered_map<std::string, std::string> claimed;  // header -> the field it fills
    const auto use = [&](const CollectionImportFieldPlan::Field& field, Json& mappings) {
        Use entry;
        entry.field = &field;
        const auto [known, added] = slotOf.try_emplace(field.identity, slotCount);
        entry.slot = known->second;
        entry.first = added;
        if (!added) return entry;
        ++slotCount;
        std::vector<std::size_t> matches;
        for (std::size_t c = 0; c < normals.size(); ++c) {
            if ((!field.keyNormal.empty() && normals[c] == field.keyNormal) ||
                (!field.labelNormal.empty() && normals[c] == field.labelNormal)) {
                matches.push_back(c);
            }
        }
        if (matches.size() > 1) {
            std::vector<std::string> names;
            for (const std::size_t c : matches) names.push_back(headers[c]);
            entry.issues.push_back({"ambiguous_import_columns", field.key, field.label, join(names, ", ")});
        }
        if (!matches.empty()) {
            const std::string& header = headers[matches.front()];
            const auto taken = claimed.find(header);
            if (taken != claimed.end() && taken->second != field.key) {
                entry.issues.push_back({"ambiguous_import_columns", field.key, field.label, header});
            }
            claimed[header] = field.key;
            Json mapping = collectionImportObject(2);
            appendCollectionImportKey(mapping, "column", header);
            appendCollectionImportKey(mapping, "field", field.key);
            mappings.push_back(std::move(mapping));
            entry.column = matches.front();
        }
        return entry;
    };
    for (const auto& [groupKey, fields] : plan.groups) {
        groups.emplace_back(groupKey, fields.size());
        for (const auto& field : fields) dataUses.push_back(use(field, dataMappings));
    }
    for (const auto& field : plan.copyFields) copyUses.push_back(use(field, copyMappings));
    std::vector<bool> readLater(slotCount, false);
    for (auto* uses : {&copyUses, &dataUses}) {
        for (auto it = uses->rbegin(); it != uses->rend(); ++it) {
            it->last = !readLater[it->slot];
            readLater[it->slot] = true;
        }
    }
}

CollectionImportHeaderPlan::CollectionImportHeaderPlan(std::vector<std::string> headers) : _headers(std::move(headers)) {
    for (std::size_t c = 0; c < _headers.size(); ++c) {
        std::string key = normalizeCollectionImportKey(_headers[c]);
        const auto [known, added] = _columnOfKey.try_emplace(key, c);
        if (added) _keys.push_back(std::move(key));
        else known->second = c;
    }
    std::vector<std::string> numbered;
    for (const auto& key : _keys) {
        if (isNumberedAccessionColumn(key)) numbered.push_back(key);
    }
    std::sort(numbered.begin(), numbered.end());
    for (const auto& key : numbered) _numberedKeyColumns.push_back(_columnOfKey.find(key)->second);
    _copyColumns = headerPlanCopyColumns(_headers);
}

std::shared_ptr<const CollectionImportHeaderPlan> CollectionImportHeaderPlan::of(const Json& row) {
    return std::make_shared<const CollectionImportHeaderPlan>(headerPlanHeadersOf(row));
}

bool CollectionImportHeaderPlan::fits(const Json& row) const {
    if (!row.is_object()) return _headers.empty();
    if (row.size() != _headers.size()) return false;
    std::size_t c = 0;
    for (auto it = row.begin(); it != row.end(); ++it, ++c) {
        if (it.key() != _headers[c]) return false;
    }
    return true;
}

std::optional<std::size_t> CollectionImportHeaderPlan::columnOfKey(std::string_view key) const {
    const auto found = _columnOfKey.find(key);
    if (found == _columnOfKey.end()) return std::nullopt;
    return found->second;
}

const CollectionImportColumnMapping& CollectionImportHeaderPlan::mappingFor(const CollectionImportFieldPlan& fields) const {
    std::lock_guard lock(_mutex);
    auto& mapping = _mappings[&fields];
    if (!mapping) mapping = std::make_unique<CollectionImportColumnMapping>(fields, _headers);
    return *mapping;
}

std::shared_ptr<const CollectionImportHeaderPlan> CollectionImportHeaderPlans::of(const Json& row) const {
    {
        std::lock_guard lock(_mutex);
        for (const auto& plan : _plans) {
            if (plan->fits(row)) return plan;
        }
    }
    auto plan = CollectionImportHeaderPlan::of(row);
    std::lock_guard lock(_mutex);
    if (_plans.size() < kKept) _plans.push_back(plan);
    return plan;
}

}  // namespace shelvora
