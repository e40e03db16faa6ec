#pragma once

#include <utility>
#include <vector>

#include "features/collection_manager/domain/collection_import_conflict_index.h"
#include "features/collection_manager/domain/collection_import_plan_tally.h"
#include "features/collection_manager/domain/collection_import_row_payload.h"
#include "features/collection_manager/domain/collection_import_validation.h"

// What the import dialog keeps beside its checked rows so that a fix reads only the rows it
// changes: the plan summary, the file's accessions and the attachment columns in use, entry i for
// the row at position i.
namespace shelvora {

std::vector<CollectionImportPlannedRow> collectionImportPlannedRows(const std::vector<CollectionImportPreviewRow>& rows);
std::vector<CollectionImportConflictRow> collectionImportConflictRows(const std::vector<CollectionImportPreviewRow>& rows);

// How many source rows fill a cover or a digital-file cell, row by row.
class CollectionImportAttachmentTally {
public:
    CollectionImportAttachmentTally() = default;
    explicit CollectionImportAttachmentTally(const std::vector<CollectionImportPreviewRow>& rows);

    // The row at `position` (below the row count) now holds `sourceRow`.
    void set(std::size_t position, const nlohmann::ordered_json& sourceRow);
    CollectionImportAttachmentNeeds needs() const { return {_covers > 0, _digitalFiles > 0}; }

private:
    CollectionImportAttachmentColumns _columns;
    std::vector<CollectionImportAttachmentNeeds> _rows;
    std::size_t _covers = 0;
    std::size_t _digitalFiles = 0;
};

struct CollectionImportPreviewIndex {
    CollectionImportPreviewIndex(CollectionImportPlanTally plans, CollectionImportConflictIndex conflicts,
                                 CollectionImportAttachmentTally attachments)
        : plans(std::move(plans)), conflicts(std::move(conflicts)), attachments(std::move(attachments)) {}
    // Rows whose file conflicts are already set.
    explicit CollectionImportPreviewIndex(const std::vector<CollectionImportPreviewRow>& rows);

    CollectionImportPlanTally plans;
    CollectionImportConflictIndex conflicts;
    CollectionImportAttachmentTally attachments;
};

}  // namespace shelvora
