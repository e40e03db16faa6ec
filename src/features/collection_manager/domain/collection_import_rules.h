#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/library.h"
#include "features/collection_manager/domain/collection_import_rows.h"

// Small rules the spreadsheet import shares between reading rows, validating them and fixing
// issues: library cells, ISBN cells (spreadsheet number notation included), the signature that
// recognises one fixed issue in other rows, and which rows a repeated validation checks.
namespace shelvora {

// The ids of the libraries a cell names (split at ";", "," and "|"; each token an id, or a name in
// any letter case), in cell order without repeats; empty when any token names no library.
std::vector<std::string> matchCollectionImportLibraryIds(std::string_view cell, const std::vector<Library>& libraries);

// The cell's libraries; for a blank cell the only library offered, else none.
std::vector<std::string> resolveCollectionImportLibraryIds(std::string_view cell, const std::vector<Library>& libraries);

// The names of the payload's libraries joined by ", ".
std::string collectionImportLibraryDisplay(const nlohmann::ordered_json& payload, const std::vector<Library>& libraries);

bool hasCollectionImportTargetLibrary(const nlohmann::ordered_json& payload);

// A 10- or 13-digit whole number a spreadsheet wrote in number notation ("9.780000000002E+12",
// "9780000000002.0"); none when the text is no such number or the spreadsheet rounded digits away.
std::optional<std::string> expandSpreadsheetIsbnNumber(std::string_view text);

// The ISBN cell as the payload keeps it: a valid ISBN without spaces and hyphens, upper case;
// anything else as written (expanded from number notation where possible), trimmed.
std::string normalizeCollectionImportIsbn(std::string_view cell);

// Whether an ISBN (spaces and hyphens ignored, any case) has a correct ISBN-10 or ISBN-13 check.
bool isValidCollectionImportIsbn(std::string_view text);

// The trimmed value, else the first fallback that is not blank (trimmed), else "".
std::string collectionImportMatchValue(std::string_view value, const std::vector<std::string>& fallbacks);

struct CollectionImportIssueFixSignature {
    std::string code;
    std::string field;
    std::string value;
};

// The three texts trimmed and lower-cased.
CollectionImportIssueFixSignature collectionImportIssueFixSignature(std::string_view code, std::string_view field,
                                                                    std::string_view value);
// Never for a signature without code or field; otherwise all three equal.
bool collectionImportIssueFixMatches(const CollectionImportIssueFixSignature& signature,
                                     const CollectionImportIssueFixSignature& other);

// After fixes the edited source rows of the preview (when there are any), else the rows read.
std::shared_ptr<const CollectionImportRows> collectionImportRowsForValidation(
    std::vector<nlohmann::ordered_json> previewSourceRows, bool needsRevalidation,
    std::shared_ptr<const CollectionImportRows> parsedRows);

}  // namespace shelvora
