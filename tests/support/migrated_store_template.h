#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "core/utils/clock.h"

namespace shelvora::testing {

// What the copied store has been through besides the migrations.
enum class StorePreparation {
    migrated,
    // The catalogue schema step has also run and committed: its tables exist and its revision is
    // recorded, so a fixture's CollectionSchema::ensureTables() adopts that run after a few
    // probes instead of repeating it (about 150 ms a store).
    catalogue,
};

// Puts a store that has already run every migration at `file` (which must not exist yet), so a
// fixture's init() finds its migrations recorded instead of running them all: creating a store
// from nothing costs about 150 ms, which thousands of tests paid each. The store copied is made
// once per build of the executable, key, clock reading and preparation, and shared by the test
// processes of that build (SharedTemplateFolder); it is made through the same init() a fixture
// runs, so the copy holds what a store made in place would hold.
// Throws unless the closed store at `file` stands whole in that one file: a store closed on a full
// disk can keep committed pages in its log, which a copy of the file leaves behind, or be cut
// short. A template made so would give every test that copies it a damaged store.
void requireWholeStoreFile(const std::filesystem::path& file, const std::string& key);

void seedMigratedStore(const std::filesystem::path& file, const std::string& key,
                       const std::shared_ptr<const Clock>& clock = nullptr,
                       StorePreparation preparation = StorePreparation::migrated);

}  // namespace shelvora::testing
