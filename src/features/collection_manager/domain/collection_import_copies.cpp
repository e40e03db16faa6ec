#include "features/collection_manager/domain/collection_import_copies.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "core/utils/text.h"
#include "features/collection_manager/domain/collection_import_columns.h"
#include "features/collection_manager/domain/collection_import_conflict_index.h"
#include "features/collection_manager/domain/collection_import_header_plan.h"
#include "features/collection_manager/domain/collection_import_plan_tally.h"
#include "features/collection_manager/domain/collection_import_row_payload.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

constexpr unsigned long long kCopiesMaxExactCount = 9007199254740991ull;  // 2^53 - 1

bool copiesHasControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

// Digits, optionally "." and zeros, from 1 to 2^53 - 1; none otherwise.
std::optional<unsigned long long> copiesValidCopyCount(std::string_view text) {
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    if (digits == 0) return std::nullopt;
    if (digits < text.size()) {
        if (text[digits] != '.' || digits + 1 == text.size()) return std::nullopt;
        for (std::size_t i = digits + 1; i < text.size(); ++i) {
            if (text[i] != '0') return std::nullopt;
        }
    }
    std::string_view whole = text.substr(0, digits);
    while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);
    if (whole.size() > 16) return std::nullopt;
    const unsigned long long value = std::stoull(std::string(whole));
    if (value < 1 || value > kCopiesMaxExactCount) return std::nullopt;
    return value;
}

std::string copiesJoined(const std::vector<std::string>& parts) { return join(parts, ", "); }

}  // namespace

std::optional<unsigned long long> parseCollectionImportCopyCount(std::string_view text) {
    return copiesValidCopyCount(text);
}

const std::vector<std::string>* CollectionImportCopyInspection::columnsOf(const std::string& field) const {
    for (const auto& [key, headers] : *columnsByField) {
        if (key == field) return &headers;
    }
    return nullptr;
}

bool isCollectionImportPeriodicalMaterialType(const std::string& key) {
    const std::string normal = toLowerAscii(trimUnicodeSpace(key));
    return normal == "journal" || normal == "magazine" || normal == "newspaper" || normal == "periodical";
}

CollectionImportCopyInspection inspectCollectionImportCopies(const Json& sourceRow, bool autoAccessions, bool periodical,
                                                             const std::string& policy) {
    return inspectCollectionImportRowCopies(CollectionImportLookup(sourceRow), autoAccessions, periodical, policy);
}

CollectionImportCopyInspection inspectCollectionImportRowCopies(const CollectionImportLookup& row, bool autoAccessions,
                                                             bool periodical, const std::string& policy) {
    // Which columns hold the copies follows from the headers alone, worked out once per header list.
    const CollectionImportCopyColumns& columns = row.plan().copyColumns();
    CollectionImportCopyInspection result;
    result.columnsByField = columns.byField;
    result.issues = columns.ambiguities;
    if (periodical && policy == "master") {
        result.strategy = "periodical_master";
        return result;
    }

    const auto trimmedCell = [&row](std::size_t column) {
        return std::string(trimUnicodeSpace(collectionImportCellText(row.cell(column))));
    };
    if (columns.listedAndNumbered) result.issues.push_back(*columns.listedAndNumbered);
    std::vector<std::string> cells;
    if (!columns.numbered.empty()) {
        for (const std::size_t column : columns.numbered) cells.push_back(trimmedCell(column));
    } else {
        cells.push_back(columns.accessionColumn ? trimmedCell(*columns.accessionColumn) : std::string());
    }
    std::unordered_set<std::string> seen;
    for (const std::string& cell : cells) {
        if (cell.empty()) continue;
        std::string text;
        for (std::size_t i = 0; i < cell.size(); ++i) {
            if (cell[i] == '\r' && i + 1 < cell.size() && cell[i + 1] == '\n') continue;
            text += cell[i];
        }
        std::vector<std::string> entries;
        std::size_t start = 0;
        for (std::size_t i = 0; i <= text.size(); ++i) {
            if (i < text.size() && text[i] != ',' && text[i] != ';' && text[i] != '|' && text[i] != '\r' &&
                text[i] != '\n') {
                continue;
            }
            entries.emplace_back(trimUnicodeSpace(std::string_view(text).substr(start, i - start)));
            start = i + 1;
        }
        if (std::any_of(entries.begin(), entries.end(), [](const auto& e) { return e.empty(); })) {
            result.issues.push_back({"empty_accession_entry", "accessions", cell});
        }
        for (auto& entry : entries) {
            if (entry.empty()) continue;
            if (copiesHasControlCharacter(entry)) result.issues.push_back({"malformed_accession", "accessions", entry});
            if (!seen.insert(normalizeCollectionImportIdentifier(entry)).second) {
                result.issues.push_back({"duplicate_accessions_in_row", "accessions", entry});
            }
            result.accessions.push_back(std::move(entry));
        }
    }

    const bool countColumns = columns.countColumn.has_value();
    const std::string countCell = countColumns ? trimmedCell(*columns.countColumn) : std::string();
    const std::optional<unsigned long long> validCount =
        countColumns ? copiesValidCopyCount(countCell) : std::optional<unsigned long long>{};
    if (countColumns && !validCount) result.issues.push_back({"invalid_copy_count", "copyCount", countCell});

    const bool periodicalManual = periodical && policy == "manual";
    const bool periodicalOptional = periodical && policy == "optional";
    const auto supplied = static_cast<long long>(result.accessions.size());
    const long long inForce = periodicalManual ? supplied
                              : validCount     ? static_cast<long long>(*validCount)
                                               : std::max<long long>(supplied, 1);
    if (inForce > kCollectionImportMaxCopies || supplied > kCollectionImportMaxCopies) {
        result.issues.push_back(
            {"copy_count_too_large", "copyCount", countCell.empty() ? std::to_string(supplied) : countCell});
    }
    if (!autoAccessions && !periodicalOptional && supplied == 0) {
        const bool hasColumn = columns.accessionColumn || !columns.numbered.empty();
        result.issues.push_back(
            {hasColumn ? "manual_accession_required" : "manual_accession_column_required", "accessions", ""});
    }
    if (!periodicalManual && countColumns && supplied > 0) {
        const bool strict = !autoAccessions && !periodicalOptional;
        if (strict ? inForce != supplied : inForce < supplied) {
            result.issues.push_back({"copy_count_accession_mismatch", "copyCount", countCell, inForce, supplied});
        }
    }
    result.strategy = autoAccessions       ? "auto_preserve_supplied"
                      : periodicalOptional ? "periodical_optional"
                                           : "explicit_accessions";
    result.copyCount = std::min(inForce, kCollectionImportMaxCopies);
    return result;
}

std::optional<Json> collectionImportAutoAccessionSettings(const std::optional<Json>& accessionSettings,
                                                          const std::string& accessionMode) {
    if (accessionMode != "auto") return std::nullopt;
    // Asked for on every row: the built-in defaults are made once.
    static const Json kDefaults = [] {
        Json defaults = collectionImportObject(8);
        appendCollectionImportKey(defaults, "mode", "auto");
        appendCollectionImportKey(defaults, "startingNumber", 1);
        appendCollectionImportKey(defaults, "totalDigits", 5);
        appendCollectionImportKey(defaults, "prefix", "");
        appendCollectionImportKey(defaults, "postfix", "");
        appendCollectionImportKey(defaults, "useCategoryCode", false);
        appendCollectionImportKey(defaults, "categoryCodeCharacters", 4);
        appendCollectionImportKey(defaults, "separator", "-");
        return defaults;
    }();
    if (!accessionSettings || !accessionSettings->is_object()) return kDefaults;
    Json settings = *accessionSettings;
    reserveCollectionImportKeys(settings, 1);
    settings["mode"] = "auto";
    return settings;
}

Json applyCollectionImportColumnUpdates(const Json& sourceRow, const Json& updates, const Json& mappings) {
    Json row = sourceRow.is_object() ? sourceRow : Json::object();
    if (!updates.is_object()) return row;
    for (const auto& [key, value] : updates.items()) {
        const std::string normal = normalizeCollectionImportColumn(key);
        std::set<std::string> candidates;
        bool aliased = false;
        // The aliases' own field names in normal form, made once.
        static const std::vector<std::string> kAliasFields = [] {
            std::vector<std::string> fields;
            for (const auto& alias : collectionImportColumnAliases()) fields.push_back(normalizeCollectionImportColumn(alias.field));
            return fields;
        }();
        for (std::size_t a = 0; a < collectionImportColumnAliases().size(); ++a) {
            const auto& alias = collectionImportColumnAliases()[a];
            if (kAliasFields[a] == normal ||
                std::find(alias.headers.begin(), alias.headers.end(), normal) != alias.headers.end()) {
                candidates.insert(alias.headers.begin(), alias.headers.end());
                aliased = true;
                break;
            }
        }
        if (!aliased) candidates.insert(normal);
        if (mappings.is_array()) {
            for (const auto& mapping : mappings) {
                if (!mapping.is_object()) continue;
                if (normalizeCollectionImportColumn(collectionImportCellText(mapping.value("field", Json()))) == normal) {
                    candidates.insert(normalizeCollectionImportColumn(collectionImportCellText(mapping.value("column", Json()))));
                }
            }
        }
        std::vector<std::string> existing;
        for (const auto& [header, cell] : row.items()) {
            if (candidates.contains(normalizeCollectionImportColumn(header))) existing.push_back(header);
        }
        if (existing.empty()) {
            reserveCollectionImportKeys(row, 1);
            row[key] = value;
            continue;
        }
        row[existing.front()] = value;
        for (std::size_t i = 1; i < existing.size(); ++i) row.erase(existing[i]);
    }
    return row;
}

Json collectionImportRowPlan(const CollectionImportCopyInspection& inspection, const Json& payload,
                             Json extraMappings) {
    const std::string mode = inspection.strategy == "periodical_master"      ? "master"
                             : inspection.strategy == "auto_preserve_supplied" ? "auto"
                                                                               : "manual";
    long long copies = 0;
    if (payload.is_object()) {
        const auto rows = payload.find("copyRows");
        const long long copyRows = rows != payload.end() && rows->is_array() ? static_cast<long long>(rows->size()) : 0;
        std::set<std::string> libraries;
        const auto ids = payload.find("libraryIds");
        if (ids != payload.end() && ids->is_array()) {
            for (const auto& id : *ids) libraries.insert(collectionImportCellText(id));
        }
        copies = copyRows * static_cast<long long>(libraries.size());
    }
    Json mappings = Json::array();
    for (const auto& [field, headers] : *inspection.columnsByField) {
        for (const auto& header : headers) {
            Json mapping = collectionImportObject(2);
            appendCollectionImportKey(mapping, "column", header);
            appendCollectionImportKey(mapping, "field", field);
            mappings.push_back(std::move(mapping));
        }
    }
    if (extraMappings.is_array()) {
        for (auto& mapping : extraMappings) mappings.push_back(std::move(mapping));
    }
    Json plan = collectionImportObject(3);
    appendCollectionImportKey(plan, "mode", mode);
    appendCollectionImportKey(plan, "copies", copies);
    appendCollectionImportKey(plan, "mappings", std::move(mappings));
    return plan;
}

Json collectionImportPreviewSummary(const std::vector<Json>& rows) {
    std::vector<CollectionImportPlannedRow> planned;
    planned.reserve(rows.size());
    for (const Json& row : rows) {
        if (!row.is_object()) {
            planned.push_back({});
            continue;
        }
        const auto plan = row.find("plan");
        planned.push_back({row.value("valid", false) == true, plan == row.end() ? nullptr : &*plan});
    }
    return collectionImportPreviewSummary(planned);
}

Json collectionImportPreviewSummary(const std::vector<CollectionImportPlannedRow>& rows) {
    return CollectionImportPlanTally(rows).summary();
}

std::map<long long, std::vector<CollectionImportFileConflict>> collectionImportFileConflicts(
    const std::vector<CollectionImportConflictRow>& rows) {
    const CollectionImportConflictIndex index(rows);
    std::map<long long, std::vector<CollectionImportFileConflict>> conflicts;
    for (std::size_t i = 0; i < index.size(); ++i) {
        auto found = index.conflictsOf(i);
        if (!found.empty()) conflicts[index.rowNumberAt(i)] = std::move(found);
    }
    return conflicts;
}

}  // namespace shelvora
