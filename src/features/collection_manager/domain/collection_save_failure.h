#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace shelvora {

enum class CollectionSaveFailureKind { duplicateAccession, unknown };

// duplicateAccession when the error's text (any letter case) both speaks of a duplicate and names
// the accession number (its words, its column or the store's unique index).
CollectionSaveFailureKind classifyCollectionSaveFailure(std::string_view errorText);
CollectionSaveFailureKind classifyCollectionSaveFailure(const std::exception& error);

// "CollectionSaveFailureKind.duplicateAccession" and so on.
std::string toString(CollectionSaveFailureKind kind);

}  // namespace shelvora
