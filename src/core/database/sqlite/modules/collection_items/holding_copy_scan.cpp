#include "core/database/sqlite/modules/collection_items/holding_copy_scan.h"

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
    void add(std::string value) {
        if (_seen.find(std::string_view(value)) != _seen.end()) return;
        _list.push_back(std::move(value));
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

bool hasNonSpace(const std::string& text) { return text.find_first_not_of(' ') != std::string::npos; }

}  // namespace

HoldingCopyScan HoldingCopyScan::read(sqlite::Connection& executor, const std::string& libraryCatalogId) {
    HoldingCopyScan scan;
    DistinctList statuses(scan.statuses), statusTexts(scan.statusTexts), shelves(scan.shelfLocations),
        accessions(scan.accessionNumbers), barcodes(scan.barcodes), qrCodes(scan.qrCodes), rfids(scan.rfidUids),
        metadata(scan.metadataTexts);
    const auto& attention = attentionStatuses();
    const std::unordered_set<std::string> attentionWords(attention.begin(), attention.end());
    std::unordered_set<std::string> identified;

    sqlite::Statement copies(executor, rowPassSql());
    copies.bind({libraryCatalogId});
    while (copies.step()) {
        auto text = [&](int column) { return copies.isNull(column) ? std::string() : copies.columnText(column); };
        ++scan.total;
        const std::string word = text(Word);
        if (word == "available") ++scan.available;
        if (word == "lost") ++scan.lost;
        if (word == "damaged") ++scan.damaged;
        if (word == "withdrawn") ++scan.withdrawn;
        if (attentionWords.contains(word)) ++scan.attention;
        if (!copies.isNull(Restricted) && copies.columnInt(Restricted) != 0) ++scan.restricted;

        bool hasIdentifier = false;
        const std::pair<int, DistinctList*> identifierColumns[] = {
            {Accession, &accessions}, {Barcode, &barcodes}, {QrCode, &qrCodes}, {Rfid, &rfids}};
        for (const auto& [column, list] : identifierColumns) {
            std::string value = text(column);
            hasIdentifier = hasIdentifier || hasNonSpace(value);
            if (!value.empty()) list->add(std::move(value));
        }
        if (hasIdentifier && !copies.isNull(Id)) identified.insert(copies.columnText(Id));

        std::string status = text(Status);
        if (!status.empty()) statusTexts.add(status);
        statuses.add(std::move(status));
        if (std::string shelf = text(Shelf); !shelf.empty()) shelves.add(std::move(shelf));
        if (std::string json = text(Metadata); !json.empty()) metadata.add(std::move(json));
    }

    DistinctList values(scan.currentIdentifierValues);
    sqlite::Statement current(executor,
                              "SELECT copy_id, value, normalized_value FROM copy_identifiers WHERE library_catalog_id = ? "
                              "AND is_current = 1 AND removed_at IS NULL");
    current.bind({libraryCatalogId});
    while (current.step()) {
        if (!current.isNull(2) && !current.columnText(2).empty() && !current.isNull(0)) {
            identified.insert(current.columnText(0));
        }
        if (!current.isNull(1)) {
            if (std::string value = current.columnText(1); !value.empty()) values.add(std::move(value));
        }
    }
    scan.identified = static_cast<std::int64_t>(identified.size());
    return scan;
}

}  // namespace shelvora::collection
