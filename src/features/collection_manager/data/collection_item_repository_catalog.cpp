// Catalogue records of the collection repository: create, catalogue update (with the cloud image
// upload) and the exact read of one item, plus the local contribution to the shared catalogue.
#include <fcntl.h>
#include <unistd.h>

#include <random>
#include <set>

#include <nlohmann/json.hpp>

#include "core/api/secure_api_client.h"
#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/catalog_record_update.h"
#include "core/database/sqlite/modules/collection_items/collection_list_query.h"
#include "core/database/sqlite/modules/collection_items/contribution_suggestions.h"
#include "core/database/sqlite/modules/collection_items/copy_search_index.h"
#include "core/database/sqlite/modules/collection_items/item_creation.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/services/implementations/cloud/cloud_request.h"
#include "core/utils/background_executor.h"
#include "core/utils/base64.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {

using namespace collection_repository;

namespace {

constexpr const char* kCatalogSource = "CollectionItemRepository";
const std::vector<const char*> kCatalogImageKeys = {"coverImage", "itemImage", "primaryImage", "artworkImage"};
const std::set<std::string> kAcceptedImageExtensions = {"jpg", "jpeg", "png", "webp", "gif", "bmp"};

// Keys of the local copy and holding side that never go to the shared catalogue.
const std::set<std::string>& localOnlyContributionKeys() {
    static const std::set<std::string> keys = {
        "accession",  "accessionnumber", "accessionsettings", "acquisitiondate", "acquisitionsource",
        "barcode",    "barcodeqrcode",   "branch",            "category",        "collection",
        "condition",  "copycount",       "copyfields",        "copyrows",        "lendingrestriction",
        "library",    "libraryaccess",   "libraryid",         "libraryids",      "localpath",
        "localclassification", "price",  "purchaseprice",     "qrcode",          "qrvalue",
        "remarks",    "rfid",            "rfiduid",           "shelf",           "shelflocation",
        "status",     "storagepath",     "vendor"};
    return keys;
}

std::string contributionKey(const std::string& key) {
    std::string folded;
    for (char c : toLowerAscii(key)) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) folded += c;
    }
    return folded;
}

Json sanitizeContributionValue(const Json& value) {
    if (value.is_array()) {
        Json list = Json::array();
        for (const auto& element : value) list.push_back(sanitizeContributionValue(element));
        return list;
    }
    if (!value.is_object()) return value;
    Json map = Json::object();
    for (const auto& [key, entry] : value.items()) {
        const std::string folded = contributionKey(key);
        if (!folded.empty() && localOnlyContributionKeys().count(folded) > 0) continue;
        map[key] = sanitizeContributionValue(entry);
    }
    return map;
}

Json copyRowMaps(const Json& rows) {
    Json maps = Json::array();
    if (!rows.is_array()) return maps;
    for (const auto& row : rows) {
        if (row.is_object()) maps.push_back(row);
    }
    return maps;
}

std::optional<std::string> catalogImageBytes(const Json& image) {
    const Json& bytes = field(image, "bytes");
    if (bytes.is_binary() && !bytes.get_binary().empty()) {
        return std::string(bytes.get_binary().begin(), bytes.get_binary().end());
    }
    if (bytes.is_array() && !bytes.empty()) {
        std::string out;
        for (const auto& value : bytes) {
            if (!value.is_number_integer()) return std::nullopt;
            out += static_cast<char>(value.get<int>() & 0xFF);
        }
        return out;
    }
    const std::string dataUrl = textOf(field(image, "dataUrl"));
    const auto marker = dataUrl.find(";base64,");
    if (!startsWith(dataUrl, "data:image/") || marker == std::string::npos) return std::nullopt;
    auto decoded = base64Decode(dataUrl.substr(marker + 8));
    if (!decoded || decoded->empty()) return std::nullopt;
    return decoded;
}

std::string catalogImageExtension(const Json& image) {
    const std::string extension = toLowerAscii(textOf(field(image, "extension")));
    if (kAcceptedImageExtensions.count(extension) > 0) return extension;
    const std::string name = toLowerAscii(textOf(field(image, "name")));
    if (const auto dot = name.rfind('.'); dot != std::string::npos) {
        const std::string fromName = trim(name.substr(dot + 1));
        if (kAcceptedImageExtensions.count(fromName) > 0) return fromName;
    }
    const std::string dataUrl = toLowerAscii(textOf(field(image, "dataUrl")));
    for (const char* type : {"png", "webp", "gif", "bmp"}) {
        if (startsWith(dataUrl, std::string("data:image/") + type + ";")) return type;
    }
    return "jpg";
}

// A new owner-only file in `folder` that no other process can have created or guessed; removed
// when this goes out of scope.
class PrivateTemporaryFile {
public:
    PrivateTemporaryFile(const std::filesystem::path& folder, const std::string& extension, const std::string& bytes) {
        std::random_device random;
        for (int attempt = 0; attempt < 8 && _path.empty(); ++attempt) {
            const std::string name = "shelvora-catalog-" + std::to_string(random()) + std::to_string(random()) + "." +
                                     extension;
            const std::filesystem::path candidate = folder / name;
            const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd < 0) continue;
            _path = candidate;
            const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
            ::close(fd);
            if (!written) throw refusalError(RefusalCode::catalog_image_upload_failed);
        }
        if (_path.empty()) throw refusalError(RefusalCode::catalog_image_upload_failed);
    }
    ~PrivateTemporaryFile() {
        std::error_code ignored;
        std::filesystem::remove(_path, ignored);
    }
    PrivateTemporaryFile(const PrivateTemporaryFile&) = delete;
    PrivateTemporaryFile& operator=(const PrivateTemporaryFile&) = delete;
    const std::filesystem::path& path() const { return _path; }

private:
    static bool writeAll(int fd, const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const auto wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (wrote <= 0) return false;
            done += static_cast<std::size_t>(wrote);
        }
        return true;
    }
    std::filesystem::path _path;
};

}  // namespace

Json CollectionItemRepository::create(const Json& payload) {
    try {
        const Json safe = jsonSafeItem(payload);
        const Json& rows = field(safe, "copyRows");
        const std::size_t rowCount = rows.is_array() ? rows.size() : 0;
        if (rowCount > 1000) throw refusalError(RefusalCode::copy_table_rows_limit);
        const std::string tenant = organizationId();
        const Json& libraryIds = field(safe, "libraryIds");
        SupportLogger::action(kCatalogSource, "create",
                              "mode=" + std::string(modeName()) + " tenant=" + tenant +
                                  " material=" + textOf(field(safe, "materialTypeKey")) +
                                  " libraries=" + std::to_string(libraryIds.is_array() ? libraryIds.size() : 0) +
                                  " copyRows=" + std::to_string(rowCount));
        Json body = safe;
        body["tenant_id"] = tenant;
        if (isCloud()) {
            auto result = cloud().post<Json>("/collection/items", ApiPostOptions{.body = body},
                                             [](const Json& answer) { return answer; });
            if (!result.success) {
                const std::string message = cloud::failureMessage(result, "Unable to save collection item.");
                auto failure = copyValidationException(message, copyRowMaps(rows), result.fieldErrors);
                if (!failure.fieldErrors.empty() || failure.field) throw failure;
                throw cloud::CloudServiceError(message, result.errorCode, result.statusCode);
            }
            const Json answer = result.data ? *result.data : Json::object();
            Json item = field(answer, "item").is_object() ? field(answer, "item") : Json::object();
            if (field(answer, "duplicate") == true) item["duplicate"] = true;
            return item;
        }
        normalizeLocalTenantIfNeeded();
        Json saved = store().collectionItems().creation().createCollectionItemRow(body);
        SupportLogger::log("CollectionItemRepository: local create SUCCESS id=" + textOf(field(saved, "id")) +
                           " title=" + diagnosticText(field(saved, "title")));
        queueCommonCatalogContribution(safe);
        queueLocalCoverCaching(Json::array({saved}));
        return saved;
    } catch (const CollectionCopyValidationException& error) {
        SupportLogger::log(std::string("Collection item save failed: ") + error.what());
        throw;
    } catch (const std::exception& error) {
        SupportLogger::log(std::string("Collection item save failed: ") + error.what());
        auto failure = copyValidationException(error.what(), copyRowMaps(field(payload, "copyRows")));
        if (failure.field) throw failure;
        throw;
    }
}

void CollectionItemRepository::queueCommonCatalogContribution(const Json& payload) {
    const Json& dataFields = field(payload, "dataFields");
    Json basic = field(dataFields, "basic").is_object() ? field(dataFields, "basic") : Json::object();
    const collection::IsbnPair isbns = collection::catalogIsbns(basic);
    if (!isbns.isbn10 && !isbns.isbn13) {
        SupportLogger::log("Common catalog contribution skipped: no ISBN available for title=" +
                           diagnosticText(field(payload, "title")));
        return;
    }
    // The contribution carries the ISBNs as read, whichever key the form or import wrote them in.
    if (isbns.isbn10) basic["isbn10"] = *isbns.isbn10;
    if (isbns.isbn13) basic["isbn13"] = *isbns.isbn13;
    const Json& coverValue = basic.contains("coverImage") ? field(basic, "coverImage") : field(basic, "image");
    const Json& address = coverValue.is_object()
                              ? (coverValue.contains("url") ? field(coverValue, "url") : field(coverValue, "previewUrl"))
                              : coverValue;
    const std::string cover = textOf(address);
    if (startsWith(cover, "http://") || startsWith(cover, "https://")) {
        basic["coverImage"] = cover;
    } else {
        basic.erase("coverImage");
    }
    basic.erase("image");

    Json contribution = Json::object();
    contribution["tenant_id"] = organizationId();
    std::vector<std::string> libraries;
    for (const auto& id : field(payload, "libraryIds").is_array() ? field(payload, "libraryIds") : Json::array()) {
        const std::string text = textOf(id);
        if (!text.empty()) libraries.push_back(text);
    }
    if (!libraries.empty()) {
        contribution["library_id"] = libraries.front();
        contribution["libraryIds"] = libraries;
    }
    contribution["materialTypeKey"] = field(payload, "materialTypeKey");
    contribution["materialTypeName"] = field(payload, "materialTypeName");
    Json groups = Json::object();
    groups["basic"] = sanitizeContributionValue(basic);
    for (const char* group : {"publication", "classification"}) {
        const Json& value = field(dataFields, group);
        groups[group] = sanitizeContributionValue(value.is_object() ? value : Json::object());
    }
    contribution["dataFields"] = groups;
    const Json& cleanBasic = groups["basic"];
    SupportLogger::log("Common catalog contribution queued: material=" +
                       diagnosticText(field(payload, "materialTypeKey")) +
                       " isbn10=" + diagnosticText(field(cleanBasic, "isbn10")) +
                       " isbn13=" + diagnosticText(field(cleanBasic, "isbn13")) +
                       " title=" + diagnosticText(field(cleanBasic, "title")));
    if (!_backend.background) return;
    auto databaseOf = _backend.localDatabase;
    _backend.background->post([databaseOf, contribution] {
        try {
            collection::queueCatalogContributionSuggestion(databaseOf(), contribution);
        } catch (const std::exception& error) {
            SupportLogger::log(std::string("Common catalog contribution local queue failed: ") + error.what());
        }
    });
}

Json CollectionItemRepository::updateCatalog(const std::string& itemId, const std::string& materialTypeKey,
                                             const std::optional<std::string>& materialTypeName,
                                             const Json& dataFields) {
    const std::string id = trim(itemId);
    if (id.empty()) throw refusalError(RefusalCode::collection_item_required);
    const std::string tenant = organizationId();
    SupportLogger::action(kCatalogSource, "updateCatalog",
                          "mode=" + std::string(modeName()) + " tenant=" + tenant + " item=" + id +
                              " material=" + materialTypeKey);
    if (!isCloud()) {
        normalizeLocalTenantIfNeeded();
        Json saved = store().collectionItems().recordUpdate().updateCollectionItemCatalogRow(
            tenant, id, jsonSafeItem(dataFields), materialTypeKey, materialTypeName);
        queueLocalCoverCaching(Json::array({saved}));
        return saved;
    }
    const Json fields = jsonSafeItem(uploadCloudCatalogImages(id, materialTypeKey, dataFields));
    Json body = Json::object();
    body["tenant_id"] = tenant;
    body["materialTypeKey"] = materialTypeKey;
    body["materialTypeName"] = materialTypeName ? Json(*materialTypeName) : Json(nullptr);
    body["dataFields"] = fields;
    auto result = cloud().put<Json>(cloud::CloudPath("/collection/items").segment(id).literal("/catalog").str(), body,
                                    [](const Json& answer) { return answer; });
    cloud::requireSuccess(result, "Unable to update collection catalog.");
    // The item is read from the answer itself: a reference into a temporary copy would dangle.
    if (!result.data) return Json::object();
    const Json& item = field(*result.data, "item");
    return item.is_object() ? item : Json::object();
}

Json CollectionItemRepository::uploadCloudCatalogImages(const std::string& itemId, const std::string& materialTypeKey,
                                                        const Json& dataFields) {
    if (!dataFields.is_object()) return dataFields;
    Json result = Json::object();
    for (const auto& [groupKey, group] : dataFields.items()) {
        if (!group.is_object()) {
            result[groupKey] = group;
            continue;
        }
        Json copy = group;
        for (const char* key : kCatalogImageKeys) {
            const Json& image = field(copy, key);
            if (!image.is_object()) continue;
            Json record = uploadCatalogImage(itemId, materialTypeKey, image);
            if (!record.is_null()) copy[key] = std::move(record);
        }
        result[groupKey] = std::move(copy);
    }
    return result;
}

Json CollectionItemRepository::uploadCatalogImage(const std::string& itemId, const std::string& materialTypeKey,
                                                  const Json& image) {
    const auto bytes = catalogImageBytes(image);
    if (!bytes || bytes->empty()) return nullptr;
    const auto folder = _backend.temporaryDirectory ? _backend.temporaryDirectory()
                                                    : std::filesystem::temp_directory_path();
    const PrivateTemporaryFile file(folder, catalogImageExtension(image), *bytes);
    SecureApiClient::FormFields fields = {{"tenant_id", organizationId()}};
    if (!trim(materialTypeKey).empty()) fields.emplace_back("material_type_key", trim(materialTypeKey));
    auto result = cloud().postMultipart<Json>(
        cloud::CloudPath("/collection/items").segment(itemId).literal("/catalog-image").str(), fields,
        {{"file", file.path().string()}}, [](const Json& answer) { return answer; });
    cloud::requireSuccess(result, "Unable to upload collection catalog image.");
    const Json answer = result.data ? *result.data : Json::object();
    const Json record = field(answer, "data").is_object() ? field(answer, "data") : answer;
    if (textOf(field(record, "storagePath")).empty()) throw refusalError(RefusalCode::catalog_image_upload_failed);
    return record;
}

Json CollectionItemRepository::fetchExactCatalog(const std::string& libraryCatalogId, const std::string& libraryId) {
    const std::string requested = trim(libraryCatalogId);
    Json rows;
    if (isCloud()) {
        const std::string path = cloud::CloudQuery()
                                     .add("tenant_id", organizationId())
                                     .add("library_id", libraryId)
                                     .add("library_catalog_id", requested)
                                     .add("limit", "1")
                                     .add("offset", "0")
                                     .add("include_copy_rows", "0")
                                     .appendTo("/collection/items");
        rows = resolveCloudCovers(pageItems(cloudGet(path, "Unable to load catalog.")));
    } else {
        normalizeLocalTenantIfNeeded();
        collection::CollectionItemPageRequest request;
        request.tenantId = organizationId();
        request.limit = 1;
        request.libraryCatalogId = requested;
        if (!trim(libraryId).empty()) request.filter.libraryId = trim(libraryId);
        rows = store().collectionItems().itemList().getCollectionItemRows(request);
    }
    if (rows.is_array() && rows.size() == 1) {
        const Json& row = rows[0];
        Json id = field(row, "id");
        if (id.is_null()) id = field(row, "libraryCatalogId");
        if (id.is_null()) id = field(row, "library_catalog_id");
        if (!requested.empty() && textOf(id) == requested) return row;
    }
    throw refusalError(RefusalCode::catalog_unavailable);
}

}  // namespace shelvora
