#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/database/sqlite/modules/collection_items/collection_values.h"

namespace shelvora {
class CollectionSchema;
class ImageCodec;
class SqliteDatabase;
}  // namespace shelvora

namespace shelvora::collection {

// A cover written below the local data folder.
struct StoredLocalCover {
    std::filesystem::path file;
    std::string relativePath;  // with "/" separators
};

// Cover images of local mode: WebP files below the local data folder ("covers/books/<catalog>/
// <hash>.webp" or "covers/users/local/<type>/<catalog>/<hash>.webp"), the item's image value
// pointing at them. Every stored path is canonicalised and must stay inside the data folder:
// values with "..", or absolute paths elsewhere, resolve to nothing and are never moved or
// deleted.
class LocalCoverStorage {
public:
    static constexpr int kWebpQuality = 82;
    static constexpr int kMaxSide = 900;
    static constexpr std::uint64_t kMaxDownloadBytes = 8ull * 1024 * 1024;
    static constexpr std::uint64_t kMaxPixels = 64ull * 1024 * 1024;

    LocalCoverStorage(SqliteDatabase& database, CollectionSchema& schema,
                      std::function<std::filesystem::path()> dataDirectory);

    // Without a codec no picture is re-encoded (WebP input is still stored as it is).
    void setImageCodec(std::shared_ptr<const ImageCodec> codec);
    // The longest a download may take (8 seconds by default).
    void setDownloadTimeout(std::chrono::milliseconds timeout);

    // The existing cover file a stored value names (an absolute path inside the data folder, or
    // "covers/..." / legacy "cover/..." relative to it); a legacy file is moved below "covers/".
    std::optional<std::filesystem::path> localCoverPathFromValue(const std::optional<std::string>& value) const;

    // The data fields with the basic group's image map turned into a stored file where it can be
    // (a staged import file, an inline data URL, or with downloadRemote an outside address); the
    // input itself when the group has no image map.
    Json normalizeLocalCatalogCover(const Json& dataFields, const std::string& catalogId,
                                    const std::string& materialTypeKey, bool downloadRemote) const;

    // Stores the discovered outside cover of a listed item on its shared record, unless that record
    // has a local cover already. The write happens only when the record was not changed while the
    // cover was fetched.
    void cacheCollectionItemCover(const Json& row);

    static bool isWebpBytes(std::string_view bytes);
    static std::string localCoverRelativePath(const std::string& catalogId, const std::string& materialTypeKey,
                                              const std::string& hash);
    // WebP bytes of the picture (unchanged when already WebP), or none.
    std::optional<std::string> encodeCoverWebp(std::string_view bytes) const;
    std::optional<StoredLocalCover> writeLocalCoverWebp(std::string_view bytes, const std::string& catalogId,
                                                        const std::string& materialTypeKey) const;

private:
    std::filesystem::path root() const;
    std::optional<std::filesystem::path> insideRoot(const std::filesystem::path& root,
                                                    const std::filesystem::path& path) const;
    std::optional<std::filesystem::path> migrateLegacyCoverFile(const std::filesystem::path& root,
                                                                const std::string& relativePath) const;
    std::optional<std::string> downloadCover(const std::string& address) const;
    std::shared_ptr<const ImageCodec> codec() const;

    SqliteDatabase& _database;
    CollectionSchema& _schema;
    std::function<std::filesystem::path()> _dataDirectory;
    mutable std::mutex _mutex;
    std::shared_ptr<const ImageCodec> _codec;
    std::chrono::milliseconds _downloadTimeout{8000};
};

}  // namespace shelvora::collection
