#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/domain/collection/collection_material_type_preset.h"
#include "features/collection_manager/domain/copy_row_helpers.h"
#include "features/collection_manager/domain/entry_form_schema.h"
#include "features/collection_manager/domain/entry_numbering_settings.h"

// What "Save Item" of the add-item dialog hands the store: the payload of one new item, built from
// the dialog's values, and the sentence shown when the store refuses it.
namespace shelvora {

struct AddItemDialogTexts;

struct AddItemSaveRequest {
    CollectionMaterialTypePreset type{};
    std::string typeName{};  // display name of the type
    const EntrySections* sections = nullptr;
    // The values to store ("dataFields", "copyFields", "copyCount", "copyRows").
    nlohmann::ordered_json values{};
    std::vector<CopyLibraryOption> libraries{};
    std::string defaultLibraryId{};
    EntryAccessionSettings accession{};
    EntryBarcodeSettings barcode{};
};

// The copy rows a save checks for libraries: none for a count-only type, one row of the shared
// values over the default library for a digital type, else every row over the default library.
nlohmann::ordered_json addItemCheckedCopyRows(const AddItemSaveRequest& request);
// The libraries of a save (distinct, in row order); empty means the save must stop.
std::vector<std::string> addItemLibraryIds(const AddItemSaveRequest& request);
// The payload in its fixed key order; the values are made JSON-safe first.
nlohmann::ordered_json buildAddItemPayload(const AddItemSaveRequest& request);

// JSON-safe values: an image map's "bytes" (a binary value) become its "dataUrl" when it has none,
// and are dropped either way.
nlohmann::ordered_json sanitizeItemValuesForSave(const nlohmann::ordered_json& values);
std::string entryImageMimeType(std::string_view extension);

// The sentence shown for a failed save that carried no field feedback: the store's own sentence
// when it is plain, the duplicate-accession sentence, else the generic one (never SQL, statements
// or stack traces).
std::string collectionSaveFailureMessage(std::string_view errorText, const AddItemDialogTexts& texts);
// A store failure's own sentence without its "Exception:" or "Bad state:" prefix; none when it is
// blank, technical (SQL, statements, stack traces) or the store's generic save failure.
std::optional<std::string> plainCollectionFailureText(std::string_view errorText);

}  // namespace shelvora
