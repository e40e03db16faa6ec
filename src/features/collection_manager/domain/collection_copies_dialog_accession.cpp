#include "features/collection_manager/domain/collection_copies_dialog_rows.h"

#include "features/collection_manager/domain/copy_numbering.h"
#include "core/domain/collection/material_json_values.h"

// The provisional accession numbers of the copies dialog: the rows added since the last load or
// save carry the numbers a save would probably get, until the save blanks them and the store
// assigns the final ones.
namespace shelvora {
namespace {

// The record's category: its own "category", else the one of its "basic" section, where the
// entry form keeps it.
const nlohmann::ordered_json& copiesAccessionCategory(const nlohmann::ordered_json& dataFields) {
    const auto& own = material_json::member(dataFields, "category");
    if (!own.is_null()) return own;
    return material_json::member(material_json::member(dataFields, "basic"), "category");
}

}  // namespace

std::string CollectionCopiesDialogRows::accessionCategorySource() const {
    nlohmann::ordered_json fields = nlohmann::ordered_json::object();
    const auto& category = copiesAccessionCategory(_setup.row.dataFields);
    if (!category.is_null()) fields["category"] = category;
    return copiesDialogCategorySource(fields, _setup.row.type);
}

std::size_t CollectionCopiesDialogRows::addedRowCount() const {
    return _rows.size() > _baselineRows.size() ? _rows.size() - _baselineRows.size() : 0;
}

void CollectionCopiesDialogRows::applyPendingAccessions(const std::vector<std::string>& preview) {
    if (!_accession.autoGenerate || addedRowCount() == 0) return;
    const std::string category = accessionCategorySource();
    for (std::size_t index = _baselineRows.size(); index < _rows.size(); ++index) {
        const std::size_t position = index - _baselineRows.size();
        if (!_rows[index].is_object()) _rows[index] = Json::object();
        _rows[index]["accessionNumber"] = position < preview.size()
                                              ? preview[position]
                                              : buildAccessionNumber(_accession, static_cast<long long>(position), category);
    }
}

std::optional<CollectionCopiesDialogRows::AccessionPreviewRequest> CollectionCopiesDialogRows::accessionPreviewRequest(
    const Json* defaults) const {
    if (!_accession.autoGenerate || addedRowCount() == 0) return std::nullopt;
    Json added = Json::array();
    for (std::size_t index = _baselineRows.size(); index < _rows.size(); ++index) added.push_back(_rows[index]);
    const Json& shared = material_json::member(_copyFields, "standard");
    const Json& chosenDefaults = defaults ? *defaults : shared;
    AccessionPreviewRequest request;
    request.libraryId = selectCopyLibraryId(chosenDefaults.is_object() ? chosenDefaults : Json::object(), _setup.libraries,
                                            _setup.row.libraryIds, added);
    if (request.libraryId.empty()) return std::nullopt;
    request.accessionSettings = _accession.toMap();
    request.values = Json{{"dataFields", _setup.row.dataFields},
                          {"copyFields", _copyFields},
                          {"copyRows", std::move(added)},
                          {"category", copiesAccessionCategory(_setup.row.dataFields)}};
    return request;
}

void CollectionCopiesDialogRows::setAccessionMode(const std::string& mode) {
    _accession = withGlobalAccessionMode(_accession, mode);
}

}  // namespace shelvora
