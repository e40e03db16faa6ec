#pragma once

#include <string_view>

// The texts of the catalogue lookups in the add-item dialog (status line, notices, the candidate
// overlay), one constant table per language, reached through catalogDiscoveryTexts() of the
// current catalogue. Source names ("Open Library", ...) are the same in every language.
namespace shelvora {

class AppLocalizations;

struct CatalogDiscoveryTexts {
    // Source states.
    std::string_view checking;
    std::string_view found;
    std::string_view noMatch;
    std::string_view failed;
    // Notices and the status line.
    std::string_view checkIsbn;
    std::string_view noIsbnDetails;
    // Every lookup source failed to answer: nothing was looked at, so nothing "was not found".
    std::string_view sourcesUnreachable;
    std::string_view unableToSearch;
    std::string_view enterTitle;
    std::string_view enterAuthor;
    std::string_view noMatchingTitles;
    std::string_view noMatchingAuthors;
    std::string_view chooseTitle;
    std::string_view mapping;
    std::string_view applied;
    std::string_view appliedSomeUnavailable;
    std::string_view enterIssnOrOclc;
    std::string_view fetchingCover;
    std::string_view coverApplied;
    std::string_view coverNotFoundSerial;
    std::string_view coverNotFoundIsbn;
    std::string_view coverFailed;
    // The replace-cover confirmation.
    std::string_view replaceCoverTitle;
    std::string_view replaceCoverText;
    std::string_view cancel;
    std::string_view replaceCover;
    // Asked before an ISBN lookup starts a new entry over typed values.
    std::string_view replaceEntryTitle;
    std::string_view replaceEntryText;
    std::string_view replaceEntry;
    // The candidate overlay.
    std::string_view titleResults;
    std::string_view authorResults;
    std::string_view close;
    std::string_view select;
    std::string_view notSet;
};

const CatalogDiscoveryTexts& catalogDiscoveryTextsEnglish();
const CatalogDiscoveryTexts& catalogDiscoveryTexts(const AppLocalizations& localizations);

}  // namespace shelvora
