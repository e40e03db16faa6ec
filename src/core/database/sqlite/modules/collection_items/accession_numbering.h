#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/sqlite/modules/collection_items/accession_settings.h"
#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {
class SqliteDatabase;
}

// Automatic accession numbers and barcodes: their text, the per-library numbering series in
// catalog_identifier_sequences and the allocation inside the caller's transaction. Numbers are
// never reused: a number handed out stays behind its series, and numbers that live copies already
// hold are skipped and consumed. Copy rows are CollectionCopyRow maps in a JSON list; entries
// that are not maps are dropped from the results.
namespace shelvora::collection {

// The first value (in key order) of the payload's dataFields.category group whose text is not
// blank; else "".
std::string accessionCategorySource(const Json& payload);
// The source without characters outside [A-Za-z0-9], upper-cased, cut to length; may be empty.
std::string categoryCode(std::string_view source, std::int64_t length);

// prefix, code, number zero-padded to totalDigits, postfix (empty parts left out) joined by
// separator: ACC00007, ACC-SCI-00007. A longer number is written in full.
std::string formatAutoAccession(const Json& settings, std::int64_t number, std::string_view code,
                                std::string_view separator);
// prefix, padded number, postfix joined by the settings' separator: BC-000012.
std::string formatAutoBarcode(const Json& settings, std::int64_t number);

// Whether the text is taken as an accession number of the library under the identifier rule
// (the same normalised comparison as the uniqueness checks, so "acc 7" takes "ACC7"); false for
// blank text.
bool copyAccessionExists(sqlite::Connection& executor, const std::string& tenantId, const std::string& libraryId,
                         const std::string& text);
// The same for a barcode / QR code.
bool copyBarcodeQrExists(sqlite::Connection& executor, const std::string& tenantId, const std::string& libraryId,
                         const std::string& text);

// A copy of the row with "barcode" and "barcodeQrCode" (and "qrCode" when the row has that key)
// set to value; the row unchanged when value is none or blank.
Json barcodeQrWithValue(const Json& row, const std::optional<std::string>& value);

// Gives rows (all, or with fillMissingOnly those without an accession number) the next free
// numbers of the library's accession series, when the organization's mode is "auto", and writes
// the series. payload supplies "accessionSettings" and "dataFields". Answers a new list.
Json applyAutoAccessions(sqlite::Connection& executor, const std::string& tenantId, const std::string& libraryId,
                         const Json& rows, const Json& payload, bool fillMissingOnly = false);
// Gives rows barcodes when the barcode settings' own mode is "auto": from their accession
// number (source "accession") or from the library's barcode series. Runs after
// applyAutoAccessions, on its result.
Json applyAutoBarcodeQr(sqlite::Connection& executor, const std::string& tenantId, const std::string& libraryId,
                        const Json& rows, const Json& payload, bool fillMissingOnly = false);

// The next accession numbers that a save would hand out, without writing anything. request:
// {"tenant_id", "library_id", "accessionSettings", "dataFields", "copyCount", "copyRows"}.
// Empty when the organization or library is blank or the mode is not "auto". Needs
// "collections.view" and access to the library.
std::vector<std::string> previewCollectionAccessionNumbers(SqliteDatabase& database, const Json& request);

}  // namespace shelvora::collection
