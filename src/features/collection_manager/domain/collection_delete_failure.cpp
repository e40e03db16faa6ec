#include "features/collection_manager/domain/collection_delete_failure.h"

#include "core/utils/text.h"

namespace shelvora {

CollectionDeleteFailureKind classifyCollectionDeleteFailure(const std::optional<std::string>& message) {
    const std::string text = toLowerAscii(message.value_or(""));
    for (const char* phrase : {"currently in circulation", "active loan", "currently issued"}) {
        if (text.find(phrase) != std::string::npos) return CollectionDeleteFailureKind::issuedItem;
    }
    return CollectionDeleteFailureKind::unknown;
}

std::string toString(CollectionDeleteFailureKind kind) {
    return kind == CollectionDeleteFailureKind::issuedItem ? "CollectionDeleteFailureKind.issuedItem"
                                                           : "CollectionDeleteFailureKind.unknown";
}

}  // namespace shelvora
