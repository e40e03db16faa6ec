#include "features/members/domain/member_import_image_matcher.h"

#include <exception>

#include "core/utils/text.h"
#include "features/members/domain/member_import_header_aliases.h"

namespace shelvora {
namespace {

bool endsWithImageEnding(std::string_view text, std::string_view ending) {
    return text.size() >= ending.size() && toLowerAscii(text.substr(text.size() - ending.size())) == ending;
}

std::string_view importImageEnding(std::string_view key) {
    for (std::string_view ending : {".jpg", ".jpeg", ".png", ".webp"}) {
        if (endsWithImageEnding(key, ending)) return ending;
    }
    return {};
}

}  // namespace

std::string memberImportImageKey(std::string_view text) {
    std::string path(trimUnicodeSpace(text));
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    const std::size_t slash = path.rfind('/');
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    return toLowerUnicode(trimUnicodeSpace(last));
}

std::string memberImportImageStem(std::string_view text) {
    std::string key = memberImportImageKey(text);
    key.resize(key.size() - importImageEnding(key).size());
    return memberImportLookup(key);
}

bool isMemberImportImageKey(std::string_view key) { return !importImageEnding(key).empty(); }

std::set<std::string> uniqueMemberImportImageStems(const std::vector<std::string>& names) {
    std::map<std::string, int> counts;
    for (const std::string& name : names) {
        std::string stem = memberImportImageStem(name);
        if (!stem.empty()) ++counts[std::move(stem)];
    }
    std::set<std::string> unique;
    for (const auto& [stem, count] : counts) {
        if (count == 1) unique.insert(stem);
    }
    return unique;
}

MemberImportImageIndex::MemberImportImageIndex(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
        _keys.insert(key);
        auto& found = _byStem[memberImportImageStem(key)];
        if (found.size() < 2) found.push_back(key);
    }
}

std::optional<std::string> MemberImportImageIndex::resolve(std::string_view photoValue, std::string_view memberId,
                                                           std::string_view nameCandidate) const {
    const std::string photoKey = memberImportImageKey(photoValue);
    if (!photoKey.empty() && _keys.contains(photoKey)) return photoKey;
    for (std::string_view candidate : {memberId, nameCandidate}) {
        const std::string stem = memberImportImageStem(candidate);
        if (stem.empty()) continue;
        const auto found = _byStem.find(stem);
        if (found != _byStem.end() && found->second.size() == 1) return found->second.front();
    }
    return std::nullopt;
}

std::optional<std::string> resolveMemberImportImageKey(const std::vector<std::string>& keys, std::string_view photoValue,
                                                       std::string_view memberId, std::string_view nameCandidate) {
    return MemberImportImageIndex(keys).resolve(photoValue, memberId, nameCandidate);
}

std::vector<MemberImportImageFailure> processMemberImportImageUpdates(
    const std::vector<MemberImportImageUpdate>& updates,
    const std::function<void(const std::string&, const std::string&)>& saveImage,
    const std::function<void(long long, long long)>& onProgress,
    const std::function<void(const MemberImportImageFailure&)>& onFailure) {
    std::vector<MemberImportImageFailure> failures;
    const auto total = static_cast<long long>(updates.size());
    long long processed = 0;
    for (const MemberImportImageUpdate& update : updates) {
        ++processed;
        std::exception_ptr failureError;
        try {
            saveImage(update.memberId, update.imagePath);
        } catch (...) {
            std::string message = "Unknown error";
            try {
                throw;
            } catch (const std::exception& error) {
                message = error.what();
            } catch (...) {
            }
            failures.push_back({update, std::move(message)});
            try {
                onFailure(failures.back());
            } catch (...) {
                failureError = std::current_exception();
            }
        }
        onProgress(processed, total);
        if (failureError) std::rethrow_exception(failureError);
    }
    return failures;
}

}  // namespace shelvora
