#pragma once

#include <cstddef>

namespace shelvora::remap {

// Bounds of every remap answer and batch.
constexpr long long kMaxPageNumber = 1000000;
constexpr long long kMaxManifestPerPage = 250;
constexpr long long kMaxFindingsPerPage = 100;
constexpr long long kMaxAnalyzedPerCall = 250;
// Findings one analysis call writes before it hands the store back (its last record is finished).
constexpr std::size_t kMaxFindingsWrittenPerCall = 160;
constexpr std::size_t kMaxManifestTables = 30;
constexpr std::size_t kMaxBatchRecords = 250;
constexpr std::size_t kMaxBatchBytes = 5242880;
constexpr std::size_t kMaxSourceValues = 100;
constexpr std::size_t kMaxAliases = 2;
constexpr std::size_t kMaxAliasCharacters = 255;

// Whether a proposal's target table belongs to the collection (the findings' "collection"
// entity; every other table is listed with the members). Indexed as this very expression.
constexpr const char* kCollectionEntityCondition =
    "(target_table IN ('catalogs', 'library_catalogs', 'copies', 'collection_material_types'))";

}  // namespace shelvora::remap
