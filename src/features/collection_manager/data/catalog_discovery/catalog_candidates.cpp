#include "features/collection_manager/data/catalog_discovery/catalog_candidates.h"

#include <algorithm>
#include <map>
#include <set>

#include "core/utils/text.h"

namespace shelvora::catalog_candidates {
namespace {

// The candidate's ISBN-13 and ISBN-10 with only digits and X kept, the empty ones left out.
std::vector<std::string> candidateIsbns(const CatalogDiscoveryRecord& record) {
    std::vector<std::string> isbns;
    for (const std::string* isbn : {&record.isbn13, &record.isbn10}) {
        std::string kept;
        for (char c : *isbn) {
            if ((c >= '0' && c <= '9') || c == 'X' || c == 'x') kept += c;
        }
        if (!kept.empty()) isbns.push_back(std::move(kept));
    }
    return isbns;
}

std::string dedupeKey(const CatalogDiscoveryRecord& record) {
    std::vector<std::string> parts;
    for (const std::string* field :
         {&record.isbn13, &record.isbn10, &record.title, &record.publisher, &record.publishedYear}) {
        if (!isBlank(*field)) parts.push_back(*field);
    }
    return toLowerUnicode(join(parts, "|"));
}

}  // namespace

int providerPriority(std::string_view provider) {
    if (provider == catalog_provider::kCentral) return 0;
    if (provider == catalog_provider::kOpenLibrary) return 1;
    if (provider == catalog_provider::kLibraryOfCongress) return 2;
    if (provider == catalog_provider::kCrossref) return 3;
    if (provider == catalog_provider::kOpenAlex) return 4;
    return 99;
}

std::string normalizeTitle(std::string_view text) {
    const std::string lower = toLowerUnicode(text);
    std::string out;
    bool pendingBlank = false;
    for (char c : lower) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            if (pendingBlank && !out.empty()) out += ' ';
            pendingBlank = false;
            out += c;
        } else {
            pendingBlank = true;
        }
    }
    return out;
}

std::vector<CatalogDiscoveryRecord> dedupe(std::vector<CatalogDiscoveryRecord> candidates) {
    std::stable_sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
        return providerPriority(a.provider) < providerPriority(b.provider);
    });
    std::set<std::string> seen;
    std::vector<CatalogDiscoveryRecord> kept;
    for (auto& candidate : candidates) {
        std::string key = dedupeKey(candidate);
        if (key.empty() || !seen.insert(std::move(key)).second) continue;
        kept.push_back(std::move(candidate));
    }
    return kept;
}

std::vector<CatalogDiscoveryRecord> shareCovers(std::vector<CatalogDiscoveryRecord> candidates) {
    std::map<std::string, std::string> covers;  // key -> cover address; later candidates win
    for (const auto& candidate : candidates) {
        const std::string cover = trim(candidate.coverUrl);
        if (cover.empty()) continue;
        for (const auto& isbn : candidateIsbns(candidate)) covers[isbn] = cover;
        const std::string title = normalizeTitle(candidate.title);
        if (title.empty()) continue;
        covers[title] = cover;
        const std::string year = trim(candidate.publishedYear);
        if (!year.empty()) covers[title + "|" + year] = cover;
        const std::string publisher = normalizeTitle(candidate.publisher);
        if (!publisher.empty()) covers[title + "|" + publisher] = cover;
    }
    auto coverFor = [&](const std::string& key) -> std::string {
        const auto found = covers.find(key);
        return found == covers.end() ? "" : found->second;
    };
    for (auto& candidate : candidates) {
        if (!isBlank(candidate.coverUrl)) continue;
        std::string cover;
        for (const auto& isbn : candidateIsbns(candidate)) {
            cover = coverFor(isbn);
            if (!cover.empty()) break;
        }
        const std::string title = normalizeTitle(candidate.title);
        const std::string year = trim(candidate.publishedYear);
        const std::string publisher = normalizeTitle(candidate.publisher);
        if (cover.empty() && !year.empty()) cover = coverFor(title + "|" + year);
        if (cover.empty() && !publisher.empty()) cover = coverFor(title + "|" + publisher);
        if (cover.empty() && !title.empty()) cover = coverFor(title);
        candidate = candidate.copyWith(cover);
    }
    return candidates;
}

}  // namespace shelvora::catalog_candidates
