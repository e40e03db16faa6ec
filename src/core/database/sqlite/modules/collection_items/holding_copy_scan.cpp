#include "core/database/sqlite/modules/collection_items/holding_copy_scan.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "core/database/sqlite/modules/collection_items/copy_summary.h"
#include "core/database/sqlite/modules/collection_items/derived_row_support.h"

namespace shelvora::collection {

namespace {

// Distinct texts in first-seen order. The set holds positions in the list, so that each text is
// stored (and hashed) once however large the holding is.
class DistinctList {
public:
    explicit DistinctList(std::vector<std::string>& list)
        : _list(list), _seen(16, ByText{&list}, SameText{&list}) {}
    void add(std::string_view value) {
        if (_seen.find(value) != _seen.end()) return;
        _list.emplace_back(value);
        _seen.insert(_list.size() - 1);
    }

private:
    struct ByText {
        using is_transparent = void;
        const std::vector<std::string>* list;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
        std::size_t operator()(std::size_t at) const { return (*this)(std::string_view((*list)[at])); }
    };
    struct SameText {
        using is_transparent = void;
        const std::vector<std::string>* list;
        std::string_view text(std::size_t at) const { return (*list)[at]; }
        bool operator()(std::size_t a, std::size_t b) const { return a == b || text(a) == text(b); }
        bool operator()(std::string_view a, std::size_t b) const { return a == text(b); }
        bool operator()(std::size_t a, std::string_view b) const { return text(a) == b; }
    };

    std::vector<std::string>& _list;
    std::unordered_set<std::size_t, ByText, SameText> _seen;
};

// Column positions of the row pass below.
enum Column { Id, Accession, Barcode, QrCode, Rfid, Shelf, Status, Metadata, Word, Restricted };

std::string rowPassSql() {
    return std::string(
               "SELECT id, accession_number, barcode, qr_code, rfid_uid, shelf_location, status, copy_metadata_json, "
               "LOWER(TRIM(status, ' ' || char(9) || char(10) || char(11) || char(12) || char(13))), ") +
           derived::kRestrictedCopyCondition +
           " FROM copies WHERE library_catalog_id = ? AND deleted_at IS NULL ORDER BY rowid";
}

bool hasNonSpace(std::string_view text) { return text.find_first_not_of(' ') != std::string_view::npos; }

}  // namespace

HoldingCopyScan HoldingCopyScan::read(sqlite::Connection& executor, const std::string& libraryCatalogId) {
    HoldingCopyScan scan;
    DistinctList statuses(scan.statuses), statusTexts(scan.statusTexts), shelves(scan.shelfLocations),
        accessions(scan.accessionNumbers), barcodes(scan.barcodes), qrCodes(scan.qrCodes), rfids(scan.rfidUids),
        metadata(scan.metadataTexts);
    const auto& attention = attentionStatuses();
    std::unordered_set<std::string> identified;

    // Column texts are read in place and copied only when a list meets a new value: a holding of
    // thousands of copies repeats most of its statuses, shelves and metadata.
    // Kept prepared while the caller's statement cache is open: a batch scans a holding per item.
    sqlite::Statement copies = executor.prepare(rowPassSql());
    copies.bind({libraryCatalogId});
    while (copies.step()) {
        ++scan.total;
        const std::string_view word = copies.columnTextView(Word);
        if (word == "available") ++scan.available;
        if (word == "lost") ++scan.lost;
        if (word == "damaged") ++scan.damaged;
        if (word == "withdrawn") ++scan.withdrawn;
        if (std::find(attention.begin(), attention.end(), word) != attention.end()) ++scan.attention;
        if (!copies.isNull(Restricted) && copies.columnInt(Restricted) != 0) ++scan.restricted;

        bool hasIdentifier = false;
        const std::pair<int, DistinctList*> identifierColumns[] = {
            {Accession, &accessions}, {Barcode, &barcodes}, {QrCode, &qrCodes}, {Rfid, &rfids}};
        for (const auto& [column, list] : identifierColumns) {
            const std::string_view value = copies.columnTextView(column);
            hasIdentifier = hasIdentifier || hasNonSpace(value);
            if (!value.empty()) list->add(value);
        }
        if (hasIdentifier && !copies.isNull(Id)) identified.emplace(copies.columnTextView(Id));

        const std::string_view status = copies.columnTextView(Status);
        if (!status.empty()) statusTexts.add(status);
        statuses.add(status);
        if (const auto shelf = copies.columnTextView(Shelf); !shelf.empty()) shelves.add(shelf);
        if (const auto json = copies.columnTextView(Metadata); !json.empty()) metadata.add(json);
    }

    DistinctList values(scan.currentIdentifierValues);
    sqlite::Statement current =
        executor.prepare("SELECT copy_id, value, normalized_value FROM copy_identifiers WHERE library_catalog_id = ? "
                         "AND is_current = 1 AND removed_at IS NULL");
    current.bind({libraryCatalogId});
    while (current.step()) {
        if (!current.isNull(2) && !current.columnText(2).empty() && !current.isNull(0)) {
            identified.insert(current.columnText(0));
        }
        if (const auto value = current.columnTextView(1); !value.empty()) values.add(value);
    }
    scan.identified = static_cast<std::int64_t>(identified.size());
    return scan;
}

}  // namespace shelvora::collection
