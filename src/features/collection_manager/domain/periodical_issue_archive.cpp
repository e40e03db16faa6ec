#include "features/collection_manager/domain/periodical_issue_archive.h"

#include "core/utils/text.h"
#include "core/domain/collection/material_json_values.h"

namespace shelvora::periodicals {

namespace {

using material_json::trimmedText;

std::string firstFilled(const Json& copy, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        std::string value = trimmedText(copy, key);
        if (!value.empty()) return value;
    }
    return {};
}

bool flaggedArchived(const Json& copy) {
    const Json& flag = material_json::member(copy, "archived");
    return flag.is_boolean() && flag.get<bool>();
}

}  // namespace

std::string periodicalCopyKey(const Json& copy, std::size_t index) {
    std::string key = firstFilled(copy, {"id", "copyId", "accessionNumber"});
    return key.empty() ? "row-" + std::to_string(index) : key;
}

bool isArchivedIssueCopy(const Json& copy) {
    return flaggedArchived(copy) || toLowerUnicode(material_json::textForm(material_json::member(copy, "status")).value_or("")) == "archived";
}

std::vector<std::size_t> archivableIssueCopyIndexes(const Json& rows) {
    std::vector<std::size_t> indexes;
    if (!rows.is_array()) return indexes;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!isArchivedIssueCopy(rows[i])) indexes.push_back(i);
    }
    return indexes;
}

Json archivePeriodicalCopies(const Json& rows, const std::set<std::string>& keys, const std::string& location,
                             const std::string& remarks) {
    Json result = Json::array();
    if (!rows.is_array()) return result;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Json row = rows[i];
        if (row.is_object() && keys.count(periodicalCopyKey(row, i))) {
            row["archived"] = true;
            row["archiveLocation"] = trim(location);
            row["archiveRemarks"] = trim(remarks);
            row["status"] = "archived";
        }
        result.push_back(std::move(row));
    }
    return result;
}

std::string issueCopyLabel(const Json& copy, std::size_t index) {
    std::vector<std::string> parts;
    if (auto volume = trimmedText(copy, "volumeNumber"); !volume.empty()) parts.push_back("Volume " + volume);
    if (auto issue = trimmedText(copy, "issueNumber"); !issue.empty()) parts.push_back("Issue " + issue);
    if (auto date = firstFilled(copy, {"issueDate", "publicationDate"}); !date.empty()) parts.push_back(date);
    if (!parts.empty()) return join(parts, " / ");
    std::string accession = trimmedText(copy, "accessionNumber");
    return accession.empty() ? periodicalCopyKey(copy, index) : accession;
}

std::string issueCopyStatus(const Json& copy) {
    std::string status = trimmedText(copy, "status");
    if (!status.empty()) return status;
    return flaggedArchived(copy) ? "archived" : "available";
}

std::vector<std::pair<std::string, std::string>> issueCopyFacts(const Json& copy, const std::string& libraryText) {
    std::vector<std::pair<std::string, std::string>> facts;
    auto add = [&](const char* label, std::string value) {
        value = trim(value);
        if (!value.empty()) facts.emplace_back(label, std::move(value));
    };
    add("Shelf Location", trimmedText(copy, "shelfLocation"));
    std::string library = firstFilled(copy, {"libraryName", "libraryId"});
    add("Library", library.empty() ? libraryText : library);
    add("Issue Date", trimmedText(copy, "issueDate"));
    add("Publication Date", trimmedText(copy, "publicationDate"));
    add("Volume", trimmedText(copy, "volumeNumber"));
    add("Issue", trimmedText(copy, "issueNumber"));
    add("Lending Restriction", trimmedText(copy, "lendingRestriction"));
    add("Source", trimmedText(copy, "acquisitionSource"));
    add("Vendor", trimmedText(copy, "vendor"));
    add("Price", trimmedText(copy, "pricePerCopy"));
    add("Accession", trimmedText(copy, "accessionNumber"));
    add("Barcode", firstFilled(copy, {"barcode", "barcodeQrCode"}));
    add("RFID", trimmedText(copy, "rfidUid"));
    add("Status", issueCopyStatus(copy));
    add("Remarks", firstFilled(copy, {"remarks", "archiveRemarks"}));
    return facts;
}

}  // namespace shelvora::periodicals
