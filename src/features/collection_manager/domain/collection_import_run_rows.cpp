#include "features/collection_manager/domain/collection_import_run_rows.h"

#include <algorithm>

#include "features/collection_manager/domain/collection_import_run.h"
#include "features/collection_manager/domain/collection_import_validation.h"

namespace shelvora {

bool CollectionImportRunRows::Identity::operator==(const Identity& other) const {
    if (!keys || !other.keys) return !keys && !other.keys;
    return *keys == *other.keys;
}

CollectionImportRunRows::CollectionImportRunRows(std::vector<CollectionImportRow> rows) {
    auto held = std::make_shared<const std::vector<CollectionImportRow>>(std::move(rows));
    std::vector<std::uint64_t> keys;
    keys.reserve(held->size());
    for (const auto& row : *held) keys.push_back(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(row.get())));
    _identity = {std::make_shared<const std::vector<std::uint64_t>>(std::move(keys)), held};
    _coverAssets = std::any_of(held->begin(), held->end(),
                               [](const CollectionImportRow& row) { return row && collectionImportPayloadHasCoverAsset(*row); });
    _make = [held](std::size_t from, std::size_t to) {
        std::vector<Json> payloads;
        payloads.reserve(to - from);
        for (std::size_t i = from; i < to; ++i) payloads.push_back((*held)[i] ? *(*held)[i] : Json());
        return payloads;
    };
}

CollectionImportRunRows::CollectionImportRunRows(std::vector<std::uint64_t> keys, MakePayloads make, bool coverAssets)
    : _identity{std::make_shared<const std::vector<std::uint64_t>>(std::move(keys)), nullptr},
      _make(std::move(make)),
      _coverAssets(coverAssets) {}

std::vector<nlohmann::ordered_json> CollectionImportRunRows::payloads(std::size_t from, std::size_t to) const {
    to = std::min(to, size());
    if (from >= to || !_make) return {};
    return _make(from, to);
}

CollectionImportRunRows collectionImportRunRows(std::shared_ptr<const CollectionImportValidator> validator,
                                                std::shared_ptr<const std::vector<CollectionImportPreviewRow>> rows) {
    std::vector<std::size_t> positions;
    std::vector<std::uint64_t> keys;
    bool coverAssets = false;
    for (std::size_t i = 0; i < rows->size(); ++i) {
        const CollectionImportPreviewRow& row = (*rows)[i];
        if (!row.valid()) continue;
        positions.push_back(i);
        keys.push_back(row.key);
        coverAssets = coverAssets || row.coverAsset;
    }
    auto picked = std::make_shared<const std::vector<std::size_t>>(std::move(positions));
    return {std::move(keys),
            [validator = std::move(validator), rows = std::move(rows), picked](std::size_t from, std::size_t to) {
                std::vector<const CollectionImportPreviewRow*> chunk;
                chunk.reserve(to - from);
                for (std::size_t i = from; i < to; ++i) chunk.push_back(&(*rows)[(*picked)[i]]);
                return validator->payloadsOf(chunk);
            },
            coverAssets};
}

}  // namespace shelvora
