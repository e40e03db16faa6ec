#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

// The rows an import run sends: how many, which they are, and their payloads, made only when the
// append that sends them is due, so that a run holds one append's payloads rather than the file's.
namespace shelvora {

class CollectionImportValidator;
struct CollectionImportPreviewRow;

// A row made already, as a caller hands it over.
using CollectionImportRow = std::shared_ptr<const nlohmann::ordered_json>;

class CollectionImportRunRows {
public:
    using Json = nlohmann::ordered_json;
    // The payloads of rows [from, to), in order.
    using MakePayloads = std::function<std::vector<Json>(std::size_t from, std::size_t to)>;

    // Which rows these are: equal for the same rows, never for other rows or the same file checked
    // again.
    struct Identity {
        std::shared_ptr<const std::vector<std::uint64_t>> keys;
        std::shared_ptr<const void> held;  // what the keys name, kept while they are compared
        bool operator==(const Identity& other) const;
    };

    CollectionImportRunRows() = default;
    // Rows made already, known by their objects (a null row sends null).
    CollectionImportRunRows(std::vector<CollectionImportRow> rows);  // NOLINT(google-explicit-constructor)
    CollectionImportRunRows(std::vector<std::uint64_t> keys, MakePayloads make, bool coverAssets);

    std::size_t size() const { return _identity.keys ? _identity.keys->size() : 0; }
    bool empty() const { return size() == 0; }
    std::vector<Json> payloads(std::size_t from, std::size_t to) const;
    // Some row carries a cover image to upload.
    bool coverAssets() const { return _coverAssets; }
    const Identity& identity() const { return _identity; }

private:
    Identity _identity;
    MakePayloads _make;
    bool _coverAssets = false;
};

// The valid rows of `rows`, in file order, their payloads made through `validator`, the one that
// checked them.
CollectionImportRunRows collectionImportRunRows(std::shared_ptr<const CollectionImportValidator> validator,
                                                std::shared_ptr<const std::vector<CollectionImportPreviewRow>> rows);

}  // namespace shelvora
