#pragma once

// How this part is built (the map of the whole is docs/architecture.md):
// Copy rows and numbering: the collection row model (session_collection_row), the copy-row helpers
// with the reconciliation of saved rows (copy_row_helpers), the numbering builders (copy_numbering
// over entry_numbering_settings), the copy cell values, the digital files of copy rows with their
// storing step (digital_resource_files, digital_resource_storage: every chosen file gets its own
// key, local files land in the data folder under a temporary name first, cloud uploads need the
// organization) and the add-item copy-row operations with the accession preview state
// (add_item_copy_rows) are Qt-free in features/collection_manager/domain, with their texts
// (copy_rows_texts_*). presentation/copy_rows holds the copy cell editor, the numbering dialogs
// and the copy rows card, whose table makes widgets only for the rows in view;
// tests/tools/copy_rows_gallery shows them for screenshots.

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/domain/collection/collection_material_type_preset.h"

// Stateless rules every screen that edits copy rows shares: which copy fields an item shows,
// what a new row inherits and in which library it lands, when two rows are the same copy, and how
// the rows the store answers after a save are laid back over the rows the user edited.
namespace shelvora {

struct SessionCollectionRow;

// A selectable library: its id and shown name.
struct CopyLibraryOption {
    std::string id;
    std::string name;
};

// Whether a "copyId" is a client-made temporary id ("copy-" digits, optionally "-" and letters or
// digits, in any letter case).
bool isTemporaryCopyId(std::string_view id);

// The identity of a stored copy: the first non-empty trimmed "copyId", "copy_id", "copyUuid",
// "copy_uuid", "id", "uuid" (a temporary id under the first two is passed over); "" when none.
std::string copyRowIdentity(const nlohmann::ordered_json& row);

// The fixed date keys and every field key whose type is "date" or "date picker".
std::set<std::string> copyDateFieldKeys(const std::vector<nlohmann::ordered_json>& fields);

// The copy fields to show for the item: the visible standard copy fields of its material type
// (found by key, then by name, in `materialTypes`, then among the built-ins, else "book"); when
// there are none, one text field per saved shared copy value.
std::vector<nlohmann::ordered_json> copyDialogFields(const SessionCollectionRow& row,
                                                     const std::vector<CollectionMaterialTypePreset>& materialTypes);

// A copy of the row or shared values without the per-copy ids, identifiers and times.
nlohmann::ordered_json copyDefaultsForNewRow(const nlohmann::ordered_json& row);
// The defaults with a blank "numberOfPages" filled from the catalogue record's basic group.
nlohmann::ordered_json copyDefaultsWithCatalogPageNumber(const nlohmann::ordered_json& defaults,
                                                         const nlohmann::ordered_json& dataFields);

std::set<std::string> libraryOptionIds(const std::vector<CopyLibraryOption>& libraries);
// The trimmed id when it is selectable (any non-empty id without selectable libraries); else "".
std::string normalizeSelectableLibraryId(std::string_view id, const std::vector<CopyLibraryOption>& libraries);
// The library of a new row: the latest row with a selectable library, then the defaults, then the
// item's libraries, then the first selectable library; "" when none fits.
std::string selectCopyLibraryId(const nlohmann::ordered_json& defaults, const std::vector<CopyLibraryOption>& libraries,
                                const std::vector<std::string>& itemLibraryIds, const nlohmann::ordered_json& rows);
// The row with "libraryId" settled: its own selectable library, else the chosen one; unchanged
// when neither is selectable.
nlohmann::ordered_json withCopyLibraryDefault(nlohmann::ordered_json row, std::string_view chosenLibraryId,
                                              const std::vector<CopyLibraryOption>& libraries);

// The rows to show after a save: each submitted row, in the user's order, with its saved row (by
// identity first, else by position when one of the two has no identity, else a new row takes the
// next unclaimed saved row) written over it, dates the store left blank kept from the submission;
// then the saved rows nothing matched, without repeating an identity already shown.
nlohmann::ordered_json reconcileSavedCopyRows(const nlohmann::ordered_json& submitted,
                                              const nlohmann::ordered_json& saved,
                                              const std::set<std::string>& dateKeys);

}  // namespace shelvora
