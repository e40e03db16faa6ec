#include "features/collection_manager/domain/collection_status_label.h"

#include "core/utils/text.h"
#include "features/collection_manager/domain/collections_page_texts.h"

namespace shelvora {

std::string collectionStatusLabel(const AppLocalizations& localizations, std::string_view status) {
    const std::string trimmed = trim(status);
    std::string folded;
    bool gap = false;
    for (const char c : toLowerAscii(trimmed)) {
        if (c == '_' || c == '-' || isAsciiSpace(c)) {
            gap = true;
            continue;
        }
        if (gap && !folded.empty()) folded += ' ';
        gap = false;
        folded += c;
    }
    const CollectionsPageTexts& texts = collectionsPageTexts(localizations);
    if (folded == "available") return std::string(texts.statusAvailable);
    if (folded == "issued") return std::string(texts.statusIssued);
    if (folded == "lost") return std::string(texts.statusLost);
    if (folded == "damaged") return std::string(texts.statusDamaged);
    if (folded == "under repair") return std::string(texts.statusUnderRepair);
    if (folded == "withdrawn") return std::string(texts.statusWithdrawn);
    if (folded == "retired") return std::string(texts.statusRetired);
    return trimmed;
}

}  // namespace shelvora
