#include "features/collection_manager/domain/collection_save_failure.h"

#include "core/utils/text.h"

namespace shelvora {

namespace {

bool containsAnyPhrase(const std::string& text, std::initializer_list<const char*> phrases) {
    for (const char* phrase : phrases) {
        if (text.find(phrase) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

CollectionSaveFailureKind classifyCollectionSaveFailure(std::string_view errorText) {
    const std::string text = toLowerAscii(errorText);
    const bool duplicate = containsAnyPhrase(
        text, {"already used", "already in use", "already assigned", "duplicate entry", "unique constraint failed"});
    const bool accession = containsAnyPhrase(
        text, {"accession number", "accession_number", "copies_library_accession_unique", "idx_copies_library_accession"});
    return duplicate && accession ? CollectionSaveFailureKind::duplicateAccession : CollectionSaveFailureKind::unknown;
}

CollectionSaveFailureKind classifyCollectionSaveFailure(const std::exception& error) {
    return classifyCollectionSaveFailure(error.what());
}

std::string toString(CollectionSaveFailureKind kind) {
    return kind == CollectionSaveFailureKind::duplicateAccession ? "CollectionSaveFailureKind.duplicateAccession"
                                                                 : "CollectionSaveFailureKind.unknown";
}

}  // namespace shelvora
