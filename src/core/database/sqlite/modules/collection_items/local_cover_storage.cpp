#include "core/database/sqlite/modules/collection_items/local_cover_storage.h"

#include <algorithm>
#include <cctype>
#include <random>

#include "core/api/http_client.h"
#include "core/database/sqlite/modules/collection_items/catalog_cover_values.h"
#include "core/database/sqlite/modules/collection_items/collection_schema.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/services/image_codec.h"
#include "core/utils/atomic_file.h"
#include "core/utils/base64.h"
#include "core/utils/text.h"
#include "core/utils/sha256_digest.h"

namespace shelvora::collection {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kCoverStagingPrefix = "import-staging/collection-covers/";
const std::vector<std::string> kBookCoverTypes = {"book", "ebook", "e_book", "audio_book", "audiobook", "rare_book"};

std::string coverPathPart(const std::string& text, const char* fallback) {
    std::string kept;
    for (char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-') kept += c;
    }
    // "." and ".." would name a folder above; they are no name.
    if (kept.empty() || kept.find_first_not_of('.') == std::string::npos) return fallback;
    return kept;
}

bool coverPathHasParentStep(const fs::path& path) {
    return std::any_of(path.begin(), path.end(), [](const fs::path& part) { return part == ".."; });
}

std::string coverSlashes(std::string text) {
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

void setStoredCover(Json& image, const StoredLocalCover& stored) {
    image["name"] = stored.file.filename().string();
    image["mimeType"] = "image/webp";
    image["localPath"] = stored.file.string();
    image["storagePath"] = stored.relativePath;
}

}  // namespace

LocalCoverStorage::LocalCoverStorage(SqliteDatabase& database, CollectionSchema& schema,
                                     std::function<fs::path()> dataDirectory)
    : _database(database), _schema(schema), _dataDirectory(std::move(dataDirectory)) {}

void LocalCoverStorage::setImageCodec(std::shared_ptr<const ImageCodec> codec) {
    std::lock_guard lock(_mutex);
    _codec = std::move(codec);
}

void LocalCoverStorage::setDownloadTimeout(std::chrono::milliseconds timeout) {
    std::lock_guard lock(_mutex);
    _downloadTimeout = timeout;
}

std::shared_ptr<const ImageCodec> LocalCoverStorage::codec() const {
    std::lock_guard lock(_mutex);
    return _codec;
}

fs::path LocalCoverStorage::root() const {
    std::error_code error;
    const fs::path folder = _dataDirectory();
    const fs::path canonical = fs::weakly_canonical(folder, error);
    return error ? folder.lexically_normal() : canonical;
}

std::optional<fs::path> LocalCoverStorage::insideRoot(const fs::path& root, const fs::path& path) const {
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(path, error);
    if (error) return std::nullopt;
    const fs::path relative = canonical.lexically_relative(root);
    if (relative.empty() || relative == "." || coverPathHasParentStep(relative) || relative.is_absolute()) return std::nullopt;
    return canonical;
}

bool LocalCoverStorage::isWebpBytes(std::string_view bytes) {
    return bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WEBP";
}

std::string LocalCoverStorage::localCoverRelativePath(const std::string& catalogId, const std::string& materialTypeKey,
                                                      const std::string& hash) {
    std::string hex;
    for (char c : hash) {
        if (std::isxdigit(static_cast<unsigned char>(c))) hex += c;
    }
    const std::string file = (hex.empty() ? "cover" : hex) + ".webp";
    const std::string catalog = coverPathPart(catalogId, "catalog");
    const std::string type = toLowerAscii(trim(materialTypeKey));
    if (std::find(kBookCoverTypes.begin(), kBookCoverTypes.end(), type) != kBookCoverTypes.end()) {
        return "covers/books/" + catalog + "/" + file;
    }
    return "covers/users/local/" + coverPathPart(type, "items") + "/" + catalog + "/" + file;
}

std::optional<std::string> LocalCoverStorage::encodeCoverWebp(std::string_view bytes) const {
    if (bytes.empty()) return std::nullopt;
    if (isWebpBytes(bytes)) return std::string(bytes);
    const auto imageCodec = codec();
    if (!imageCodec) return std::nullopt;
    try {
        // The header's size first, so a hostile picture is refused before its pixels are decoded.
        const auto size = imageCodec->readSize(bytes);
        if (!size || size->width <= 0 || size->height <= 0 ||
            static_cast<std::uint64_t>(size->width) * static_cast<std::uint64_t>(size->height) > kMaxPixels) {
            return std::nullopt;
        }
        auto image = imageCodec->decode(bytes);
        if (!image) return std::nullopt;
        const ImageSize decoded = image->size();
        const int longer = std::max(decoded.width, decoded.height);
        if (longer > kMaxSide) {
            const double scale = static_cast<double>(kMaxSide) / longer;
            const ImageSize target{std::max(1, static_cast<int>(decoded.width * scale + 0.5)),
                                   std::max(1, static_cast<int>(decoded.height * scale + 0.5))};
            image = imageCodec->resize(*image, target);
        }
        std::string encoded = imageCodec->encode(*image, ImageEncoding::WebP, kWebpQuality);
        if (!isWebpBytes(encoded)) return std::nullopt;
        return encoded;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<StoredLocalCover> LocalCoverStorage::writeLocalCoverWebp(std::string_view bytes,
                                                                       const std::string& catalogId,
                                                                       const std::string& materialTypeKey) const {
    const auto webp = encodeCoverWebp(bytes);
    if (!webp || webp->empty()) return std::nullopt;
    const std::string relative = localCoverRelativePath(catalogId, materialTypeKey, sha256Hex(*webp).substr(0, 16));
    const fs::path base = root();
    const auto target = insideRoot(base, base / relative);
    if (!target) return std::nullopt;
    fs::create_directories(target->parent_path());
    // Written beside the target under a name of its own, then renamed over it.
    writeFileAtomically(*target, *webp);
    return StoredLocalCover{*target, relative};
}

std::optional<fs::path> LocalCoverStorage::migrateLegacyCoverFile(const fs::path& base,
                                                                  const std::string& relativePath) const {
    const auto oldFile = insideRoot(base, base / relativePath);
    std::error_code error;
    if (!oldFile || !fs::is_regular_file(*oldFile, error)) return std::nullopt;
    const std::string oldRelative = oldFile->lexically_relative(base).generic_string();
    if (!startsWith(oldRelative, "cover/")) return std::nullopt;
    const auto newFile = insideRoot(base, base / ("covers/" + oldRelative.substr(6)));
    if (!newFile) return std::nullopt;
    fs::create_directories(newFile->parent_path(), error);
    if (fs::exists(*newFile, error)) {
        // Never delete the only copy: both names may lead to one file.
        if (!fs::equivalent(*oldFile, *newFile, error) && !error) fs::remove(*oldFile, error);
    } else {
        fs::rename(*oldFile, *newFile, error);
        if (error && !fs::exists(*newFile)) fs::copy_file(*oldFile, *newFile, error);
    }
    return fs::is_regular_file(*newFile, error) ? std::optional<fs::path>(*newFile) : std::nullopt;
}

std::optional<fs::path> LocalCoverStorage::localCoverPathFromValue(const std::optional<std::string>& value) const {
    const std::string text = coverSlashes(trim(value.value_or("")));
    if (text.empty() || startsWith(text, "http://") || startsWith(text, "https://") || startsWith(text, "data:image/")) {
        return std::nullopt;
    }
    const fs::path given(text);
    if (coverPathHasParentStep(given)) return std::nullopt;
    const fs::path base = root();
    std::error_code error;
    if (given.is_absolute()) {
        const auto file = insideRoot(base, given);
        if (!file || !fs::is_regular_file(*file, error)) return std::nullopt;
        const std::string relative = file->lexically_relative(base).generic_string();
        if (startsWith(relative, "cover/")) return migrateLegacyCoverFile(base, relative);
        // Only the covers folder and the import's staged covers: the database, keys and logs
        // beside them are no cover.
        return startsWith(relative, "covers/") || startsWith(relative, kCoverStagingPrefix) ? file : std::nullopt;
    }
    if (startsWith(text, "cover/")) return migrateLegacyCoverFile(base, text);
    if (startsWith(text, "covers/")) {
        const auto file = insideRoot(base, base / text);
        if (file && fs::is_regular_file(*file, error)) return file;
    }
    return std::nullopt;
}

std::optional<std::string> LocalCoverStorage::downloadCover(const std::string& address) const {
    const fs::path folder = root() / "covers" / ".downloads";
    std::error_code error;
    fs::create_directories(folder, error);
    std::random_device random;
    const fs::path file = folder / ("cover-" + std::to_string(random()) + std::to_string(random()));
    DownloadRequest request;
    request.url = address;
    request.destination = file;
    {
        std::lock_guard lock(_mutex);
        request.timeout = _downloadTimeout;
        request.stallTimeout = _downloadTimeout;
    }
    request.maxBytes = kMaxDownloadBytes;
    request.headers = {{"Accept", "image/avif,image/webp,image/*,*/*;q=0.8"}};
    HttpClient client;
    const HttpResult result = client.download(request);
    std::optional<std::string> bytes;
    if (result.ok() && result.response().isSuccess() &&
        startsWith(toLowerAscii(trim(result.response().header("content-type").value_or(""))), "image/")) {
        bytes = readWholeFile(file);
    }
    fs::remove(file, error);
    if (bytes && bytes->empty()) return std::nullopt;
    return bytes;
}

Json LocalCoverStorage::normalizeLocalCatalogCover(const Json& dataFields, const std::string& catalogId,
                                                   const std::string& materialTypeKey, bool downloadRemote) const {
    Json basic = member(dataFields, "basic").is_object() ? dataFields["basic"] : Json::object();
    const auto key = imageKey(basic);
    if (!key || !basic[*key].is_object()) return dataFields;
    Json image = basic[*key];
    const auto outside = thirdPartyImageUrl(image);
    if (outside) image["thirdPartyImageUrl"] = *outside;

    const Json& localPath = member(image, "localPath");
    const auto resolved = localCoverPathFromValue(nullableText(localPath.is_null() ? member(image, "storagePath")
                                                                                    : localPath));
    const auto store = [&](std::string_view bytes) {
        const auto stored = writeLocalCoverWebp(bytes, catalogId, materialTypeKey);
        if (stored) setStoredCover(image, *stored);
        return stored.has_value();
    };
    try {
        if (resolved) {
            const std::string relative = toLowerAscii(resolved->lexically_relative(root()).generic_string());
            bool moved = false;
            if (startsWith(relative, kCoverStagingPrefix)) {
                const auto bytes = readWholeFile(*resolved);
                if (bytes && store(*bytes)) {
                    std::error_code ignored;
                    fs::remove(*resolved, ignored);
                    moved = true;
                }
            }
            if (!moved) image["localPath"] = resolved->string();
        } else {
            image.erase("localPath");
            image.erase("storagePath");
            const std::string dataUrl = nullableText(image, "dataUrl").value_or("");
            const auto marker = dataUrl.rfind("base64,");
            if (startsWith(dataUrl, "data:image/") && marker != std::string::npos) {
                const auto bytes = base64Decode(dataUrl.substr(marker + 7));
                if (bytes && bytes->empty()) {
                    image.erase("dataUrl");
                } else if (bytes && store(*bytes)) {
                    image.erase("dataUrl");
                    image.erase("bytes");
                }
            } else {
                std::string address = outside.value_or("");
                if (address.empty()) address = nullableText(image, "url").value_or("");
                if (address.empty()) address = nullableText(image, "previewUrl").value_or("");
                if (downloadRemote && isOutsideAddress(address)) {
                    if (const auto bytes = downloadCover(address)) store(*bytes);
                }
            }
        }
    } catch (const std::exception&) {
        // A failed read, decode or write leaves the value as it stands.
    }
    basic[*key] = std::move(image);
    Json result = dataFields.is_object() ? dataFields : Json::object();
    result["basic"] = std::move(basic);
    return result;
}

void LocalCoverStorage::cacheCollectionItemCover(const Json& row) {
    const std::string catalogId = nullableText(row, "catalogId").value_or("");
    const std::string remote = nullableText(row, "remoteCoverUrl").value_or("");
    if (catalogId.empty() || remote.empty()) return;
    _schema.ensureTables();
    const auto record = _database.withConnection([&](sqlite::Connection& db) {
        return db.queryOne("SELECT id, cover_url, metadata_json, updated_at FROM catalogs WHERE id = ?", {catalogId});
    });
    if (!record) return;
    if (localCoverPathFromValue(nullableText(*record, "cover_url"))) return;

    Json metadata = mapFromJson(member(*record, "metadata_json"));
    Json basic = member(metadata, "basic").is_object() ? metadata["basic"] : Json::object();
    const std::string key = imageKey(basic).value_or("coverImage");
    Json image = member(basic, key.c_str()).is_object() ? basic[key] : Json::object();
    for (const auto& [name, value] : {std::pair<const char*, std::string>{"thirdPartyImageUrl", remote},
                                      {"url", remote},
                                      {"source", "catalog-discovery"}}) {
        if (member(image, name).is_null()) image[name] = value;
    }
    basic[key] = std::move(image);
    metadata["basic"] = std::move(basic);
    std::string typeKey = nullableText(row, "typeKey").value_or("");
    if (typeKey.empty()) typeKey = nullableText(row, "materialTypeKey").value_or("");

    const Json normalized = normalizeLocalCatalogCover(metadata, catalogId, typeKey, true);
    const auto cover = localCoverPathFromValue(coverUrl(member(normalized, "basic")));
    if (!cover) return;
    const Json& readAt = member(*record, "updated_at");
    const std::optional<std::string> readUpdatedAt =
        readAt.is_string() ? std::optional<std::string>(readAt.get<std::string>()) : std::nullopt;
    bool written = false;
    _database.executeTransaction([&](sqlite::Connection& db) {
        // Only over the record as it was read: an edit made during the download wins.
        db.execute("UPDATE catalogs SET cover_url = ?, metadata_json = ?, updated_at = ? WHERE id = ? AND "
                   "updated_at IS ?",
                   {cover->string(), normalized.dump(), utcNow(), catalogId, readUpdatedAt});
        written = db.changes() == 1;
    });
    if (written) _database.markAsDirty();
}

}  // namespace shelvora::collection
