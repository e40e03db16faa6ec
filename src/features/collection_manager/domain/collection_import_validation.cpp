#include "features/collection_manager/domain/collection_import_validation.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "core/database/sqlite/modules/collection_items/catalog_field_bounds.h"
#include "core/localization/app_localizations.h"
#include "core/utils/text.h"
#include "features/collection_manager/domain/collection_import_columns.h"
#include "features/collection_manager/domain/collection_import_copies.h"
#include "features/collection_manager/domain/collection_import_field_mapping.h"
#include "features/collection_manager/domain/collection_import_header_plan.h"
#include "features/collection_manager/domain/collection_import_preview_index.h"
#include "features/collection_manager/domain/collection_import_row_payload.h"
#include "features/collection_manager/domain/collection_import_rules.h"
#include "features/collection_manager/domain/collection_import_run.h"
#include "features/collection_manager/domain/collection_import_conflict_index.h"
#include "core/localization/plural_forms.h"
#include "features/collection_manager/domain/collection_import_texts.h"
#include "features/collection_manager/domain/collections_page_texts.h"
#include "features/collection_manager/domain/entry_field_vocabulary.h"
#include "features/collection_manager/domain/entry_form_schema.h"
#include "features/collection_manager/domain/entry_preferences.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
namespace alias = collection_import_alias;

CollectionImportIssue validationError(std::string code, std::string field, std::string value, std::string message,
                                      std::string fixType = "text") {
    return {std::move(code), "error", std::move(field), std::move(value), std::move(message), std::move(fixType), false};
}

CollectionImportIssue validationWarning(std::string code, std::string field, std::string value, std::string message,
                                        std::string fixType) {
    return {std::move(code), "warning", std::move(field), std::move(value), std::move(message), std::move(fixType), true};
}

void validationSplitMessages(CollectionImportPreviewRow& row) {
    row.errors.clear();
    row.warnings.clear();
    for (const auto& issue : row.issues) {
        (issue.severity == "warning" ? row.warnings : row.errors).push_back(issue.message);
    }
}

// Works through [0, count) in groups: the first half of each group here, the second half on one
// helper thread that serves every group in turn (rows are independent), and `afterGroup(end)`
// here once both halves of the group are done. The helper is started once, not per group: a
// group of 75 rows takes about a millisecond, as long as starting a thread can on a busy machine.
// A failure on either side is rethrown.
void inGroupsOnTwoThreads(std::size_t count, std::size_t group,
                          const std::function<void(std::size_t, std::size_t)>& work,
                          const std::function<void(std::size_t end)>& afterGroup) {
    group = std::max<std::size_t>(group, 1);
    const std::size_t groups = (count + group - 1) / group;
    const auto startOf = [&](std::size_t g) { return g * group; };
    const auto endOf = [&](std::size_t g) { return std::min(count, (g + 1) * group); };
    const auto middleOf = [&](std::size_t g) { return startOf(g) + (endOf(g) - startOf(g)) / 2; };
    if (count <= 1) {
        for (std::size_t g = 0; g < groups; ++g) {
            work(startOf(g), endOf(g));
            if (afterGroup) afterGroup(endOf(g));
        }
        return;
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t helped = 0;  // groups whose second half is done
    bool helperFailed = false;
    std::atomic<bool> stop = false;
    std::exception_ptr failure;
    std::thread helper([&] {
        try {
            for (std::size_t g = 0; g < groups && !stop; ++g) {
                work(middleOf(g), endOf(g));
                std::lock_guard lock(mutex);
                helped = g + 1;
                changed.notify_one();
            }
        } catch (...) {
            failure = std::current_exception();
            std::lock_guard lock(mutex);
            helperFailed = true;
            changed.notify_one();
        }
    });
    try {
        for (std::size_t g = 0; g < groups; ++g) {
            work(startOf(g), middleOf(g));
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return helped > g || helperFailed; });
                if (helperFailed) break;
            }
            if (afterGroup) afterGroup(endOf(g));
        }
    } catch (...) {
        stop = true;
        helper.join();
        throw;
    }
    helper.join();
    if (failure) std::rethrow_exception(failure);
}

std::string validationCopyFieldLabel(const CollectionImportTexts& texts, const std::string& field) {
    if (field == "accessions") return std::string(texts.accessionNumberLabel);
    if (field == "copyCount") return std::string(texts.copyCountLabel);
    if (field == "shelfLocation") return std::string(texts.shelfLocationLabel);
    return field;
}

std::string validationCopyIssueMessage(const CollectionImportTexts& texts, const CollectionImportCopyIssue& issue) {
    const auto fill = [&](std::string_view pattern) { return fillCollectionsText(pattern, {{"value", issue.value}}); };
    if (issue.code == "ambiguous_import_columns") {
        return fillCollectionsText(texts.ambiguousColumns,
                                   {{"label", validationCopyFieldLabel(texts, issue.field)}, {"value", issue.value}});
    }
    if (issue.code == "empty_accession_entry") return std::string(texts.emptyAccessionEntry);
    if (issue.code == "malformed_accession") return fill(texts.malformedAccession);
    if (issue.code == "duplicate_accessions_in_row") return fill(texts.duplicateAccessionInRow);
    if (issue.code == "invalid_copy_count") return std::string(texts.invalidCopyCount);
    if (issue.code == "copy_count_too_large") return std::string(texts.copyCountTooLarge);
    if (issue.code == "manual_accession_required") return std::string(texts.manualAccessionRequired);
    if (issue.code == "manual_accession_column_required") return std::string(texts.manualAccessionColumnRequired);
    if (issue.code == "copy_count_accession_mismatch") {
        return fillCollectionsText(texts.copyCountAccessionMismatch,
                                   {{"count", std::to_string(issue.count.value_or(0))},
                                    {"accessionCount", std::to_string(issue.accessionCount.value_or(0))}});
    }
    return std::string(texts.payloadUnmapped);
}

}  // namespace

std::shared_ptr<const CollectionImportRows> collectionImportRowsAfterFixes(
    const std::vector<CollectionImportPreviewRow>& rows, std::shared_ptr<const CollectionImportRows> parsedRows) {
    if (rows.empty()) return parsedRows;
    if (!parsedRows || parsedRows->size() != rows.size()) {
        std::vector<Json> sources;
        sources.reserve(rows.size());
        for (const auto& row : rows) sources.push_back(row.sourceRow.json());
        return std::make_shared<const CollectionImportRows>(std::move(sources));
    }
    std::map<std::size_t, Json> changed;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].sourceRow.readsRow(parsedRows.get(), i)) changed.emplace(i, rows[i].sourceRow.json());
    }
    if (changed.empty()) return parsedRows;
    return std::make_shared<const CollectionImportRows>(std::move(parsedRows), std::move(changed));
}

std::size_t collectionImportValidationChunkSize(std::size_t rows) {
    const std::size_t share = (rows + 39) / 40;
    return std::clamp<std::size_t>(share, 500, 5000);
}

struct CollectionImportValidator::RowNeeds {
    CollectionImportAttachmentNeeds attachments;
    CollectionImportHeaderPlans headerPlans;
    // The entry fields of each material type, read once per pass.
    mutable std::mutex mutex;
    mutable std::map<std::string, CollectionImportFieldPlan> fieldsByType;
    // The plans of the pass, one per kind of row.
    mutable CollectionImportSharedPlans plans;

    const CollectionImportFieldPlan& fieldsOf(const CollectionMaterialTypePreset& type) const {
        std::lock_guard lock(mutex);
        auto found = fieldsByType.find(type.key);
        if (found != fieldsByType.end()) return found->second;
        const EntrySections sections = buildAddItemSections(type);
        CollectionImportFieldGroups groups;
        for (const auto& section : sections.sections) groups.emplace_back(section.key, section.fields);
        std::vector<Json> copyFields = sections.standardCopyFields;
        if (type.copyFields && type.copyFields->is_object()) {
            const auto custom = type.copyFields->find("custom");
            if (custom != type.copyFields->end() && custom->is_array()) {
                for (const auto& field : *custom) {
                    if (field.is_object()) copyFields.push_back(field);
                }
            }
        }
        return fieldsByType.emplace(type.key, CollectionImportFieldPlan(copyFields, groups)).first->second;
    }
};

CollectionImportValidator::CollectionImportValidator(CollectionImportValidationInputs inputs,
                                                     const AppLocalizations& localizations)
    : _inputs(std::move(inputs)), _localizations(localizations) {
    _selectedType = selectedMaterialType();
    for (const auto& type : _inputs.materialTypes) _typeNames.emplace_back(toLowerUnicode(type.key), toLowerUnicode(type.name));
}

CollectionMaterialTypePreset CollectionImportValidator::selectedMaterialType() const {
    for (const auto& type : _inputs.materialTypes) {
        if (type.key == _inputs.materialTypeKey) return type;
    }
    if (!_inputs.materialTypes.empty()) return _inputs.materialTypes.front();
    for (const auto& type : builtInCollectionMaterialTypes()) {
        if (type.key == "book") return type;
    }
    CollectionMaterialTypePreset book;
    book.key = "book";
    book.name = "Book";
    book.nature = "Physical";
    book.format = "Print";
    return book;
}

std::optional<CollectionMaterialTypePreset> CollectionImportValidator::materialTypeForRow(const Json& row) const {
    const CollectionMaterialTypePreset* type = rowMaterialType(CollectionImportLookup(row));
    if (!type) return std::nullopt;
    return *type;
}

const CollectionMaterialTypePreset* CollectionImportValidator::rowMaterialType(const CollectionImportLookup& lookup) const {
    const std::string cell = lookup.value(alias::kMaterialType);
    if (cell.empty()) return &_selectedType;
    const std::string lowered = toLowerUnicode(cell);
    for (std::size_t i = 0; i < _typeNames.size(); ++i) {
        if (_typeNames[i].first == lowered || _typeNames[i].second == lowered) return &_inputs.materialTypes[i];
    }
    return nullptr;
}

CollectionImportPreviewRow CollectionImportValidator::previewRow(Json source, long long rowNumber,
                                                                 const RowNeeds& needs, bool rebuilt,
                                                                 std::optional<Json>* payloadOut,
                                                                 const CollectionImportSourceRow* keptAs) const {
    const CollectionImportTexts& texts = collectionImportTexts(_localizations);
    // Everything below reads the row through the plan of its headers; the preview keeps it at the end.
    CollectionImportPreviewRow preview;
    const Json& row = source;
    const CollectionImportLookup lookup(needs.headerPlans.of(row), row);
    const CollectionMaterialTypePreset* materialType = rowMaterialType(lookup);
    const std::string key = materialType ? materialType->key : _inputs.materialTypeKey;
    std::optional<Json> accessionSettings;
    if (const auto stored = materialEntryPreference(_inputs.entryPreferences, key).accessionSettings) {
        accessionSettings = stored->toMap();
    }

    preview.rowNumber = rowNumber;
    preview.title = lookup.value(alias::kTitle);
    const std::string isbnCell = lookup.value(alias::kIsbn);
    preview.isbn = isbnCell.empty() ? "" : normalizeCollectionImportIsbn(isbnCell);
    preview.issn = lookup.value(alias::kIssn);
    preview.coverName = collectionImportBasename(lookup.value(alias::kCover));
    preview.digitalFileName = collectionImportBasename(lookup.value(alias::kDigitalFile));
    const std::string librariesCell = lookup.value(alias::kLibraries);
    const bool supportsDigitalFiles =
        collectionMaterialTypeSupportsDigitalFiles(materialType ? *materialType : _selectedType);

    CollectionImportRowInputs rowInputs{accessionSettings,
                                        supportsDigitalFiles,
                                        _inputs.datePattern,
                                        _inputs.globalAccessionMode,
                                        &_inputs.libraries,
                                        materialType,
                                        key,
                                        _inputs.periodicalMode,
                                        _inputs.today};
    std::optional<Json> payload = collectionImportPayloadFromRow(row, lookup, rowInputs);
    Json mappings = Json::array();
    const auto modeOf = [](const std::optional<Json>& settings) {
        return settings && settings->is_object() && settings->value("mode", Json()) == "auto";
    };
    const bool autoNumbering =
        modeOf(accessionSettings) || (payload && modeOf(payload->value("accessionSettings", Json())));
    const std::string policy = periodicalImportAccessionPolicy(materialType, autoNumbering,
                                                               _inputs.periodicalMode);
    const std::string payloadKey = payload ? collectionImportCellText(payload->value("materialTypeKey", Json())) : key;
    const bool periodical = isCollectionImportPeriodicalMaterialType(payloadKey);

    const auto attach = [&] {
        if (!payload) return;
        const auto reference = _inputs.coverImageReferences.find(preview.coverName);
        const bool matched = !preview.digitalFileName.empty() && _inputs.digitalFileNames.contains(preview.digitalFileName);
        attachCollectionImportAssets(*payload,
                                     reference == _inputs.coverImageReferences.end() ? nullptr : &reference->second,
                                     preview.coverName, preview.digitalFileName, matched);
    };
    if (rebuilt) attach();

    auto& issues = preview.issues;
    const std::string typeCell = lookup.value(alias::kMaterialType);
    if (!typeCell.empty() && !materialType) {
        issues.push_back(validationError("invalid_import_material_type", "materialtype", typeCell,
                                         fillCollectionsText(texts.invalidMaterialType, {{"value", typeCell}})));
    }
    if (payload && materialType) {
        CollectionImportFieldMapping mapping = mapCollectionImportRowFields(
            lookup, std::move(*payload), lookup.plan().mappingFor(needs.fieldsOf(*materialType)));
        *payload = std::move(mapping.payload);
        for (auto& entry : mapping.mappings) mappings.push_back(std::move(entry));
        for (const auto& issue : mapping.issues) {
            const std::string label = collectionFieldLabel(_localizations, Json{{"key", issue.fieldKey}, {"label", issue.label}});
            const std::string message =
                issue.code == "required_import_field"
                    ? fillCollectionsText(texts.requiredField, {{"label", label}})
                    : fillCollectionsText(texts.ambiguousColumns, {{"label", label}, {"value", issue.value}});
            issues.push_back(validationError(issue.code, issue.fieldKey, issue.value, message));
        }
    }
    const bool untitled = preview.title.empty() && preview.isbn.empty() && preview.issn.empty();
    if (untitled) {
        issues.push_back(validationError("missing_title_or_isbn", "title", "", std::string(texts.missingTitleOrIsbn)));
    }
    if (!preview.isbn.empty() && !isValidCollectionImportIsbn(preview.isbn)) {
        issues.push_back(validationError("invalid_isbn", "isbn", preview.isbn, std::string(texts.invalidIsbn)));
    }
    if (!librariesCell.empty() && matchCollectionImportLibraryIds(librariesCell, _inputs.libraries).empty()) {
        issues.push_back(validationError("library_unmatched", "library", librariesCell, std::string(texts.libraryUnmatched),
                                         "library"));
    }
    const bool checkedAuto = policy == "optional" ? false : autoNumbering;
    const CollectionImportCopyInspection copies = inspectCollectionImportRowCopies(lookup, checkedAuto, periodical, policy);
    for (const auto& issue : copies.issues) {
        issues.push_back(validationError(issue.code, issue.field, issue.value, validationCopyIssueMessage(texts, issue)));
    }
    if (needs.attachments.covers && !_inputs.coverZipName) {
        issues.push_back(validationWarning("cover_zip_missing", "coverImage", preview.coverName,
                                           std::string(texts.coverZipMissing), "cover"));
    } else if (!preview.coverName.empty() && !_inputs.coverImageReferences.empty() &&
               !_inputs.coverImageReferences.contains(preview.coverName)) {
        issues.push_back(validationWarning("cover_file_missing", "coverImage", preview.coverName,
                                           fillCollectionsText(texts.coverFileMissing, {{"value", preview.coverName}}),
                                           "cover"));
    }
    if (needs.attachments.digitalFiles && !supportsDigitalFiles) {
        issues.push_back(validationWarning("digital_ignored", "digitalFile", preview.digitalFileName,
                                           std::string(texts.digitalIgnored), "digital"));
    } else if (needs.attachments.digitalFiles && !_inputs.digitalZipName) {
        issues.push_back(validationWarning("digital_zip_missing", "digitalFile", preview.digitalFileName,
                                           std::string(texts.digitalZipMissing), "digital"));
    } else if (!preview.digitalFileName.empty() && !_inputs.digitalFileNames.empty() &&
               !_inputs.digitalFileNames.contains(preview.digitalFileName)) {
        issues.push_back(validationWarning("digital_file_missing", "digitalFile", preview.digitalFileName,
                                           fillCollectionsText(texts.digitalFileMissing, {{"value", preview.digitalFileName}}),
                                           "digital"));
    }
    if (payload) {
        // The bounds every write of the record checks, so the preview says what the import would.
        const auto groups = payload->find("dataFields");
        const auto refusal = groups != payload->end() ? collection::catalogFieldRefusal(*groups) : std::nullopt;
        if (refusal) issues.push_back(validationError("field_too_long", refusal->fieldKey, "", refusal->sentence));
    }
    // A row with nothing to name it by has already been told so.
    if (!payload && !untitled) {
        issues.push_back(validationError("payload_unmapped", "title", preview.title.empty() ? preview.isbn : preview.title,
                                         std::string(texts.payloadUnmapped)));
    }
    if (!periodical && collectionImportRequestedCopyCount(lookup) > kCollectionImportMaxCopies) {
        issues.push_back(validationError("copy_count_too_large", "copyCount", lookup.value(alias::kCopyCount),
                                         std::string(texts.requestedCopiesTooLarge)));
    }
    if (!rebuilt && payload && !hasCollectionImportTargetLibrary(*payload) && librariesCell.empty()) {
        issues.push_back(validationError("library_required", "library", "", std::string(texts.libraryRequired), "library"));
    }
    validationSplitMessages(preview);
    if (!rebuilt) attach();

    const bool payloadAuto = payload && modeOf(payload->value("accessionSettings", Json()));
    // The plan reads the copies as the payload numbers them; the policy only counts for periodicals,
    // so the inspection above serves whenever the numbering agrees.
    std::optional<CollectionImportCopyInspection> plannedCopies;
    if (payloadAuto != checkedAuto || (periodical && policy != "master")) {
        plannedCopies = inspectCollectionImportRowCopies(lookup, payloadAuto, periodical);
    }
    static const Json kNoPayload;
    preview.plan = needs.plans.share(collectionImportRowPlan(plannedCopies ? *plannedCopies : copies,
                                                             payload ? *payload : kNoPayload, std::move(mappings)));
    preview.libraryText = librariesCell;
    if (!rebuilt && librariesCell.empty() && payload) {
        preview.libraryText = collectionImportLibraryDisplay(*payload, _inputs.libraries);
    }
    if (payload) {
        // The job numbers its rows by position; messages name the row of the sheet.
        (*payload)["sourceRowNumber"] = rowNumber;
        preview.hasPayload = true;
        preview.coverAsset = collectionImportPayloadHasCoverAsset(*payload);
        const auto type = payload->find("materialTypeKey");
        preview.periodicalPayload = type != payload->end() && type->is_string() &&
                                    isCollectionImportPeriodicalMaterialType(type->get_ref<const std::string&>());
        preview.accessions = collectionImportConflictPart(*payload);
    }
    preview.rebuilt = rebuilt;
    static std::atomic<std::uint64_t> lastKey = 0;
    preview.key = ++lastKey;
    if (payloadOut) *payloadOut = std::move(payload);
    preview.sourceRow = keptAs ? *keptAs : CollectionImportSourceRow(std::move(source));
    return preview;
}

CollectionImportValidationResult CollectionImportValidator::validate(const CollectionImportRows& rows,
                                                                     const Progress& progress) const {
    return validateRows(
        rows.size(), [&rows](std::size_t i) { return rows[i]; }, collectionImportAttachmentNeeds(rows), progress);
}

CollectionImportValidationResult CollectionImportValidator::validate(std::shared_ptr<const CollectionImportRows> rows,
                                                                     const Progress& progress) const {
    const CollectionImportRows& read = *rows;
    return validateRows(
        read.size(), [&read](std::size_t i) { return read[i]; }, collectionImportAttachmentNeeds(read), progress,
        [&rows](std::size_t i) { return CollectionImportSourceRow(rows, i); });
}

CollectionImportValidationResult CollectionImportValidator::validate(const std::vector<Json>& rows,
                                                                     const Progress& progress) const {
    return validateRows(
        rows.size(), [&rows](std::size_t i) { return rows[i]; }, collectionImportAttachmentNeeds(rows), progress);
}

CollectionImportValidationResult CollectionImportValidator::validateRows(std::size_t count,
                                                                         const std::function<Json(std::size_t)>& rowAt,
                                                                         const CollectionImportAttachmentNeeds& attachments,
                                                                         const Progress& progress,
                                                                         const std::function<CollectionImportSourceRow(std::size_t)>& keptAt) const {
    RowNeeds needs;
    needs.attachments = attachments;
    const std::size_t total = std::max<std::size_t>(count, 1);
    const std::size_t chunk = collectionImportValidationChunkSize(count);
    CollectionImportValidationResult result;
    result.previewRows.resize(count);
    // Rows are independent: the second half of each chunk is checked on a second thread.
    const auto checkRange = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            if (keptAt) {
                const CollectionImportSourceRow kept = keptAt(i);
                result.previewRows[i] = previewRow(rowAt(i), static_cast<long long>(i) + 2, needs, false, nullptr, &kept);
            } else {
                result.previewRows[i] = previewRow(rowAt(i), static_cast<long long>(i) + 2, needs, false);
            }
        }
    };
    inGroupsOnTwoThreads(count, chunk, checkRange, [&](std::size_t end) {
        if (progress) progress(end, total);
    });
    CollectionImportConflictIndex conflicts(collectionImportConflictRows(result.previewRows));
    for (std::size_t i = 0; i < result.previewRows.size(); ++i) {
        replaceFileConflicts(result.previewRows[i], conflicts.conflictsOf(i));
    }
    CollectionImportPlanTally plans(collectionImportPlannedRows(result.previewRows));
    result.summary = plans.summary();
    result.index = std::make_shared<CollectionImportPreviewIndex>(std::move(plans), std::move(conflicts),
                                                                  CollectionImportAttachmentTally(result.previewRows));
    std::size_t valid = 0;
    for (const auto& row : result.previewRows) {
        if (row.valid()) ++valid;
    }
    result.infoMessage = fillCollectionsText(pluralText(_localizations.language(), collectionImportTexts(_localizations).rowsChecked,
                                                        static_cast<long long>(result.previewRows.size())),
                                             {{"valid", std::to_string(valid)}});
    return result;
}

CollectionImportPreviewRow CollectionImportValidator::rebuiltRow(const CollectionImportPreviewRow& row,
                                                             const Json& columnUpdates, const RowNeeds& needs) const {
    // The updates follow the row's own mappings ({"column", "field"} objects, as its plan holds them).
    static const Json kNoMappings = Json::array();
    static const Json kNoPlan = Json::object();
    const Json& plan = row.plan ? *row.plan : kNoPlan;
    const auto planned = plan.find("mappings");
    const Json& mappings = planned != plan.end() && planned->is_array() ? *planned : kNoMappings;
    Json source = applyCollectionImportColumnUpdates(row.sourceRow.json(), columnUpdates, mappings);
    return previewRow(std::move(source), row.rowNumber, needs, true);
}

CollectionImportPreviewRow CollectionImportValidator::buildPreviewRow(
    const CollectionImportPreviewRow& row, const Json& columnUpdates,
    const std::vector<CollectionImportPreviewRow>& currentRows) const {
    RowNeeds needs;
    needs.attachments = collectionImportAttachmentNeeds(
        currentRows.size(), [&currentRows, read = Json()](std::size_t i) mutable -> const Json& {
            read = currentRows[i].sourceRow.json();
            return read;
        });
    return rebuiltRow(row, columnUpdates, needs);
}

std::vector<CollectionImportPreviewRow> CollectionImportValidator::rebuiltPreviewRows(
    const std::vector<CollectionImportPreviewRow>& rows, const std::vector<std::size_t>& positions,
    const Json& columnUpdates, std::size_t group, const std::function<void(std::size_t done)>& afterGroup,
    const CollectionImportAttachmentNeeds* attachments) const {
    RowNeeds needs;
    needs.attachments = attachments ? *attachments
                                    : collectionImportAttachmentNeeds(rows.size(), [&rows, read = Json()](std::size_t i) mutable -> const Json& {
                                          read = rows[i].sourceRow.json();
                                          return read;
                                      });
    group = std::max<std::size_t>(group, 1);
    std::vector<CollectionImportPreviewRow> rebuilt(positions.size());
    // As in validation, the second half of each group is rebuilt on a second thread.
    const auto rebuildRange = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) rebuilt[i] = rebuiltRow(rows[positions[i]], columnUpdates, needs);
    };
    inGroupsOnTwoThreads(positions.size(), group, rebuildRange, afterGroup);
    return rebuilt;
}

namespace {

bool sameFileConflictIssue(const CollectionImportIssue& a, const CollectionImportIssue& b) {
    return a.value == b.value && a.message == b.message && a.field == b.field && a.severity == b.severity;
}

}  // namespace

bool CollectionImportValidator::replaceFileConflicts(CollectionImportPreviewRow& row,
                                                     const std::vector<CollectionImportFileConflict>& conflicts) const {
    const auto isConflict = [](const CollectionImportIssue& issue) { return issue.code == "file_accession_conflict"; };
    std::vector<CollectionImportIssue> found;
    if (!conflicts.empty()) {
        const CollectionImportTexts& texts = collectionImportTexts(_localizations);
        for (const auto& conflict : conflicts) {
            std::vector<std::string> numbers;
            for (const long long other : conflict.rows) numbers.push_back(std::to_string(other));
            found.push_back(validationError(
                "file_accession_conflict", "accessions", conflict.accession,
                fillCollectionsText(texts.fileAccessionConflict, {{"value", conflict.accession}, {"rows", join(numbers, ", ")}})));
        }
    }
    // A row whose conflicts are the ones it already names is left as it is.
    std::vector<const CollectionImportIssue*> held;
    for (const auto& issue : row.issues) {
        if (isConflict(issue)) held.push_back(&issue);
    }
    const bool same = held.size() == found.size() &&
                      std::equal(found.begin(), found.end(), held.begin(),
                                 [](const CollectionImportIssue& a, const CollectionImportIssue* b) {
                                     return sameFileConflictIssue(a, *b);
                                 });
    if (same) return false;
    std::erase_if(row.issues, isConflict);
    for (auto& issue : found) row.issues.push_back(std::move(issue));
    // Warnings stay as they were; only the errors follow the new issues.
    row.errors.clear();
    for (const auto& issue : row.issues) {
        if (issue.severity != "warning") row.errors.push_back(issue.message);
    }
    return true;
}

std::vector<Json> CollectionImportValidator::payloadsOf(const std::vector<const CollectionImportPreviewRow*>& rows) const {
    RowNeeds needs;
    std::vector<Json> payloads(rows.size());
    // The same steps as the row's check, the second half on a second thread.
    const auto makeRange = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            const CollectionImportPreviewRow& row = *rows[i];
            std::optional<Json> payload;
            previewRow(row.sourceRow.json(), row.rowNumber, needs, row.rebuilt, &payload, &row.sourceRow);
            if (payload) payloads[i] = std::move(*payload);
        }
    };
    inGroupsOnTwoThreads(rows.size(), rows.size(), makeRange, {});
    return payloads;
}

void CollectionImportValidator::applyFileConflicts(std::vector<CollectionImportPreviewRow>& rows) const {
    const CollectionImportConflictIndex conflicts(collectionImportConflictRows(rows));
    for (std::size_t i = 0; i < rows.size(); ++i) replaceFileConflicts(rows[i], conflicts.conflictsOf(i));
}

}  // namespace shelvora
