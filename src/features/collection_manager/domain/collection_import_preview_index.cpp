#include "features/collection_manager/domain/collection_import_preview_index.h"

namespace shelvora {

std::vector<CollectionImportPlannedRow> collectionImportPlannedRows(const std::vector<CollectionImportPreviewRow>& rows) {
    std::vector<CollectionImportPlannedRow> planned;
    planned.reserve(rows.size());
    for (const auto& row : rows) planned.push_back({row.valid(), row.plan.get()});
    return planned;
}

std::vector<CollectionImportConflictRow> collectionImportConflictRows(const std::vector<CollectionImportPreviewRow>& rows) {
    std::vector<CollectionImportConflictRow> conflictRows;
    conflictRows.reserve(rows.size());
    for (const auto& row : rows) conflictRows.push_back({row.rowNumber, &row.accessions});
    return conflictRows;
}

CollectionImportPreviewIndex::CollectionImportPreviewIndex(const std::vector<CollectionImportPreviewRow>& rows)
    : plans(collectionImportPlannedRows(rows)), conflicts(collectionImportConflictRows(rows)), attachments(rows) {}

CollectionImportAttachmentTally::CollectionImportAttachmentTally(const std::vector<CollectionImportPreviewRow>& rows) {
    _rows.reserve(rows.size());
    for (const auto& row : rows) {
        _rows.push_back(_columns.of(row.sourceRow.json()));
        _covers += _rows.back().covers ? 1 : 0;
        _digitalFiles += _rows.back().digitalFiles ? 1 : 0;
    }
}

void CollectionImportAttachmentTally::set(std::size_t position, const nlohmann::ordered_json& sourceRow) {
    if (position >= _rows.size()) return;
    auto& row = _rows[position];
    _covers -= row.covers ? 1 : 0;
    _digitalFiles -= row.digitalFiles ? 1 : 0;
    row = _columns.of(sourceRow);
    _covers += row.covers ? 1 : 0;
    _digitalFiles += row.digitalFiles ? 1 : 0;
}

}  // namespace shelvora
