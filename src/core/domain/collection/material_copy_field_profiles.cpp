#include "core/domain/collection/material_copy_field_profiles.h"

#include <functional>
#include <map>

#include "core/utils/text.h"
#include "core/domain/collection/collection_material_type_preset.h"
#include "core/domain/collection/material_field_builder.h"
#include "core/domain/collection/material_json_values.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using Columns = std::vector<Json>;
using material_fields::copyField;

Json copySet(const Columns& standard) {
    Json list = Json::array();
    for (const auto& column : standard) list.push_back(column);
    return Json{{"standard", list}, {"custom", Json::array()}};
}

Columns physicalColumns() {
    return {copyField("accessionNumber", "Accession Number", 1, "Text", "R S"),
            copyField("barcode", "Barcode / QR Code", 2, "Text", "S"),
            copyField("rfidUid", "RFID UID", 4, "Text", "S H"),
            copyField("language", "Language", 7, "Text", "S"),
            copyField("shelfLocation", "Shelf Location", 8, "Text", "S"),
            copyField("acquisitionDate", "Acquisition Date", 9, "Date"),
            copyField("acquisitionSource", "Acquisition Source", 10, "Dropdown"),
            copyField("purchasePrice", "Purchase Price", 11, "Number"),
            copyField("vendor", "Vendor", 12, "Text", "S"),
            copyField("condition", "Condition", 13, "Dropdown", "", "Good"),
            copyField("status", "Status", 14, "Dropdown", "R", "Available"),
            copyField("lendingRestriction", "Lending Restriction", 15, "Dropdown", "", "No Restriction"),
            copyField("remarks", "Remarks", 16, "Long Text")};
}

Columns serialColumns() {
    return {copyField("issueDate", "Issue Date", 1, "Date", "LV"),
            copyField("shelfLocation", "Shelf Location", 2, "Text", "R S LV LR"),
            copyField("publicationDate", "Publication Date", 3, "Date", "LV"),
            copyField("volumeNumber", "Volume Number", 4, "Text", "S LV"),
            copyField("issueNumber", "Issue Number", 5, "Text", "S LV"),
            copyField("numberOfPages", "Number of Pages", 6, "Number"),
            copyField("lendingRestriction", "Lending Restriction", 7, "Dropdown", "", "No Restriction"),
            copyField("acquisitionSource", "Acquisition Source", 8, "Dropdown"),
            copyField("vendor", "Vendor", 9, "Text", "S"),
            copyField("pricePerCopy", "Price Per Copy", 10, "Number"),
            copyField("remarks", "Remarks", 11, "Long Text"),
            copyField("accessionNumber", "Accession Number", 12, "Text", "S H"),
            copyField("barcode", "Barcode / QR Code", 13, "Text", "S H"),
            copyField("rfidUid", "RFID UID", 14, "Text", "S H")};
}

const std::vector<std::string>& blockedExtensions() {
    static const std::vector<std::string> blocked = {".exe", ".msi", ".bat", ".cmd", ".com",  ".scr", ".ps1", ".vbs",
                                                     ".js",  ".ts",  ".jsx", ".tsx", ".php",  ".py",  ".rb",  ".java",
                                                     ".cs",  ".cpp", ".c",   ".h",   ".html", ".css", ".sh"};
    return blocked;
}

Columns digitalAccessColumns(const std::string& key) {
    const auto extensions = digitalFileExtensionsFor(key);
    const Json fileSettings = {{"accept", join(extensions, ",")},
                               {"acceptedExtensions", extensions},
                               {"blockedExtensions", blockedExtensions()}};
    const bool pages = key == "ebook";
    const int shift = pages ? 1 : 0;
    Columns columns = {copyField("chooseFile", "Choose File", 1, "File", "S", nullptr, nullptr, fileSettings),
                       copyField("accessionNumber", "Accession Number", 2, "Text", "R S"),
                       copyField("acquisitionDate", "Acquisition Date", 3, "Date"),
                       copyField("acquisitionSource", "Acquisition Source", 4, "Dropdown"),
                       copyField("vendor", "Vendor", 5, "Text", "S"),
                       copyField("licenseType", "License Type", 6, "Dropdown", "", "Multi User"),
                       copyField("purchasePrice", "Purchase Price", 7, "Number")};
    if (pages) columns.push_back(copyField("numberOfPages", "Number of Pages", 8, "Number"));
    columns.push_back(copyField("allowDownload", "Allow Download", 8 + shift, "Checkbox", "", false));
    columns.push_back(copyField("digitalAccessPolicy", "Access Policy", 9 + shift, "Dropdown", "", "Checkout required",
                                Json{"Checkout required", "Open to all members"}));
    columns.push_back(copyField("allowStreaming", "Allow Reading / Streaming", 10 + shift, "Checkbox", "", true));
    columns.push_back(copyField("remarks", "Remarks", 11 + shift, "Long Text"));
    return columns;
}

// A periodical's three own columns, then the shelf location and the acquisition columns.
Json periodicalCopyFields(Json first, Json third, Json fourth) {
    return copySet({std::move(first), copyField("shelfLocation", "Shelf Location", 2, "Text", "R S LV LR"),
                    std::move(third), std::move(fourth),
                    copyField("lendingRestriction", "Lending Restriction", 12, "Dropdown", "", "No Restriction"),
                    copyField("acquisitionSource", "Acquisition Source", 13, "Dropdown"),
                    copyField("vendor", "Vendor", 14, "Text", "S"),
                    copyField("pricePerCopy", "Price Per Copy", 15, "Number"),
                    copyField("numberOfPages", "Number of Pages", 16, "Number"),
                    copyField("remarks", "Remarks", 17, "Long Text"),
                    copyField("accessionNumber", "Accession Number", 18, "Text", "S H"),
                    copyField("barcode", "Barcode / QR Code", 19, "Text", "S H"),
                    copyField("rfidUid", "RFID UID", 20, "Text", "S H")});
}

Json assetCopyFields(bool includePieces) {
    Columns columns = {copyField("accessionNumber", "Accession Number", 1, "Text", "R S"),
                       copyField("assetTag", "Asset Tag", 2, "Text", "S"),
                       copyField("barcode", "Barcode / QR Code", 3, "Text", "S"),
                       copyField("rfidUid", "RFID UID", 5, "Text", "S H"),
                       copyField("language", "Language", 8, "Text", "S"),
                       copyField("storageLocation", "Storage Location", 9, "Text", "S")};
    if (includePieces) columns.push_back(copyField("piecesIncluded", "Pieces Included", 10, "Number"));
    for (auto column : {copyField("acquisitionDate", "Acquisition Date", 11, "Date"),
                        copyField("acquisitionSource", "Acquisition Source", 12, "Dropdown"),
                        copyField("replacementCost", "Replacement Cost", 13, "Number"),
                        copyField("condition", "Condition", 14, "Dropdown", "R", "Good"),
                        copyField("status", "Status", 15, "Dropdown", "R", "Available"),
                        copyField("lendingRestriction", "Lending Restriction", 16, "Dropdown", "", "No Restriction"),
                        copyField("remarks", "Remarks", 17, "Long Text")}) {
        columns.push_back(column);
    }
    return copySet(columns);
}

Json archiveCopyFields(bool container, bool includePrice, bool requireShelfLocation) {
    const int s = requireShelfLocation ? 1 : 0;
    Columns columns = {
        copyField("accessionNumber", container ? "Container Accession" : "Accession Number", 1, "Text", "R S")};
    if (requireShelfLocation) columns.push_back(copyField("shelfLocation", "Shelf Location", 2, "Text", "R S"));
    columns.push_back(copyField("archiveId", "Archive ID", 2 + s, "Text", "S"));
    columns.push_back(copyField("barcode", "Barcode / QR Code", 3 + s, "Text", "S"));
    columns.push_back(copyField("location", "Archive Location", 4 + s, "Text", "S"));
    columns.push_back(copyField("language", "Language", 5 + s, "Text", "S"));
    columns.push_back(copyField("acquisitionDate", "Acquisition Date", 6 + s, "Date"));
    if (includePrice) columns.push_back(copyField("purchasePrice", "Purchase Price", 7 + s, "Number"));
    columns.push_back(copyField("condition", "Condition", 8 + s, "Dropdown", "R", "Preserved"));
    columns.push_back(copyField("status", "Status", 9 + s, "Dropdown", "R", "Archived"));
    columns.push_back(copyField("preservationNote", "Preservation Note", 10 + s, "Long Text"));
    columns.push_back(copyField("remarks", "Remarks", 11 + s, "Long Text"));
    return copySet(columns);
}

// The physical columns with the shelf location required second and the barcode third, then the
// page count after them all.
Json bookCopyFields() {
    Columns columns = physicalColumns();
    for (auto& column : columns) {
        if (column["key"] == "shelfLocation") {
            column["required"] = true;
            column["order"] = 2;
        } else if (column["key"] == "barcode") {
            column["order"] = 3;
        }
    }
    material_json::sortByOrder(columns);
    columns.push_back(copyField("numberOfPages", "Number of Pages", static_cast<int>(columns.size()) + 1, "Number"));
    return copySet(columns);
}

using Builder = std::function<Json()>;

const std::map<std::string, Builder>& copyFieldProfiles() {
    static const std::map<std::string, Builder> profiles = {
        {"book", bookCopyFields},
        {"ebook", [] { return copySet(digitalAccessColumns("ebook")); }},
        {"audiobook", [] { return copySet(digitalAccessColumns("audiobook")); }},
        {"audio", [] { return copySet(digitalAccessColumns("audio")); }},
        {"video", [] { return copySet(digitalAccessColumns("video")); }},
        {"journal",
         [] {
             return periodicalCopyFields(copyField("publicationDate", "Publication Date", 1, "Date", "LV"),
                                         copyField("volumeNumber", "Volume Number", 3, "Text", "S LV"),
                                         copyField("issueNumber", "Issue Number", 4, "Text", "S LV"));
         }},
        {"magazine",
         [] {
             return periodicalCopyFields(copyField("coverDate", "Cover Date", 1, "Date", "LV"),
                                         copyField("issueNumber", "Issue Number", 3, "Text", "S LV"),
                                         copyField("specialIssue", "Special Issue / Theme", 4, "Text", "S"));
         }},
        {"newspaper",
         [] {
             return periodicalCopyFields(copyField("issueDate", "Issue Date", 1, "Date", "LV"),
                                         copyField("edition", "Edition", 3, "Text", "S"),
                                         copyField("section", "Section / Supplement", 4, "Text", "S"));
         }},
        {"equipment", [] { return assetCopyFields(false); }},
        {"toy", [] { return assetCopyFields(true); }},
        {"learning_kit", [] { return assetCopyFields(true); }},
        {"manuscript", [] { return archiveCopyFields(false, false, false); }},
        {"archive_box", [] { return archiveCopyFields(true, false, false); }},
        {"photograph", [] { return archiveCopyFields(false, false, false); }},
        {"rare_book", [] { return archiveCopyFields(false, true, true); }},
        {"map", [] { return archiveCopyFields(false, true, false); }},
    };
    return profiles;
}

}  // namespace

std::vector<std::string> digitalFileExtensionsFor(const std::string& key) {
    if (key == "ebook") return {".pdf", ".epub", ".mobi", ".azw", ".azw3", ".fb2", ".djvu", ".docx", ".odt"};
    if (key == "audiobook" || key == "audio") return {".mp3", ".wav", ".m4a", ".aac", ".ogg", ".flac"};
    if (key == "video") return {".mp4", ".mkv", ".webm"};
    return {".pdf", ".docx", ".xlsx", ".pptx", ".odt", ".ods", ".odp", ".rtf", ".txt", ".csv"};
}

Json genericMaterialTypeCopyFields(const std::string& recordFlow, const std::string& nature) {
    if (nature == "Digital") return copySet(digitalAccessColumns("digital"));
    if (recordFlow == kPeriodicalRecordFlow || nature == "Serial") return copySet(serialColumns());
    return copySet(physicalColumns());
}

Json defaultMaterialTypeCopyFields(const std::string& recordFlow, const std::string& nature, const std::string& key) {
    const auto& profiles = copyFieldProfiles();
    const auto profile = profiles.find(key);
    return profile != profiles.end() ? profile->second() : genericMaterialTypeCopyFields(recordFlow, nature);
}

}  // namespace shelvora
