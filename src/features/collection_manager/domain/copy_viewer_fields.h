#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/localization/app_language.h"
#include "features/collection_manager/domain/copy_row_helpers.h"

// The columns and cell texts of the "Copy Information" table.
namespace shelvora {

struct CopiesDialogTexts;

// The columns: "Library" when there are libraries or a row names one; every visible dialog field
// except the copy ids and "qrCode"; "createdAt"/"updatedAt" when a row holds them; then every other
// key found in the rows, so values stored outside the material type still show.
std::vector<nlohmann::ordered_json> copyViewerFields(const std::vector<nlohmann::ordered_json>& dialogFields,
                                                     const nlohmann::ordered_json& rows,
                                                     const std::vector<CopyLibraryOption>& libraries,
                                                     std::string_view libraryLabel);

// Whether the view table offers a clipboard button for the field's cells: its key and label mention
// an accession number, a shelf, a barcode or a QR code (letter case ignored).
bool isCopyInformationCopyableField(const nlohmann::ordered_json& field);

// "acquisitionDate" -> "Acquisition Date", "shelf_location" -> "Shelf Location".
std::string copyLabelFromKey(std::string_view key);

// The shown text of a cell: the library's name for "libraryId", `notSet` for an empty value, a
// file's name for a file field, a date field's real calendar date in `dateFormat` (none: as
// stored), "createdAt"/"updatedAt" in local time as yyyy-MM-dd HH:mm; otherwise the value's text,
// trimmed.
std::string copyCellText(const nlohmann::ordered_json& row, const nlohmann::ordered_json& field,
                         std::string_view notSet, std::string_view dateFormat = {});

// A cell as the table shows it in the user's language: copyCellText, with a built-in choice of a
// choice field (status, condition...) by its name in the language, and the status of a copy on loan
// read from its open loan ("On loan to <borrower> · due <date>").
std::string copyInformationCellText(const nlohmann::ordered_json& row, const nlohmann::ordered_json& field,
                                    const CopiesDialogTexts& texts, std::string_view dateFormat = {});

// A stored choice by its built-in name in the language ("available" and "Available" alike); none
// for any other text.
std::optional<std::string> copyChoiceName(std::string_view value, AppLanguage language);

// A date text shown in the user's pattern when it starts with a real yyyy-MM-dd date; any other
// text (2024-13-05, 2024-02-30, 05/03/2024) trimmed and unchanged.
std::string collectionCopyDateDisplay(std::string_view text, std::string_view dateFormat);

}  // namespace shelvora
