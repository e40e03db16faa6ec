#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Which profile image of a photo archive belongs to a spreadsheet row, and storing the images of
// the imported members one after another.
namespace shelvora {

// One image ready to be attached to a member: its private temporary file and its bytes.
struct MemberImportImage {
    std::string path;
    std::string bytes;

    bool operator==(const MemberImportImage&) const = default;
};

// The lower-case last path segment of a file name or photo cell ("C:\Pics\M17.PNG" -> "m17.png").
std::string memberImportImageKey(std::string_view text);
// The key without ".jpg", ".jpeg", ".png" or ".webp" and with blanks collapsed ("lib   001.png"
// -> "lib 001"); applied to member ids and names alike.
std::string memberImportImageStem(std::string_view text);
// Whether a key names an image the import accepts (".jpg", ".jpeg", ".png", ".webp").
bool isMemberImportImageKey(std::string_view key);
// The stems that occur exactly once among the names (empty ones left out).
std::set<std::string> uniqueMemberImportImageStems(const std::vector<std::string>& names);

// The photo cell's key when the archive holds exactly it; else the one key whose stem equals the
// member id's, then the name candidate's; nothing when none or several match.
std::optional<std::string> resolveMemberImportImageKey(const std::vector<std::string>& keys, std::string_view photoValue,
                                                       std::string_view memberId, std::string_view nameCandidate);

// The same over a prepared index of the keys by stem (one probe per candidate).
class MemberImportImageIndex {
public:
    explicit MemberImportImageIndex(const std::vector<std::string>& keys);
    std::optional<std::string> resolve(std::string_view photoValue, std::string_view memberId,
                                       std::string_view nameCandidate) const;

private:
    std::set<std::string> _keys;
    std::map<std::string, std::vector<std::string>> _byStem;  // at most two keys kept per stem
};

struct MemberImportImageUpdate {
    std::string memberId;
    std::string imagePath;
    long long rowNumber = 0;
};

struct MemberImportImageFailure {
    MemberImportImageUpdate update;
    std::string error;
};

// Stores the images strictly one after another, in order: a failed store is recorded and handed
// to `onFailure`, and the next one still runs; `onProgress(processed, total)` follows every
// update. An exception of `onFailure` passes to the caller after that update's progress.
std::vector<MemberImportImageFailure> processMemberImportImageUpdates(
    const std::vector<MemberImportImageUpdate>& updates,
    const std::function<void(const std::string& memberId, const std::string& imagePath)>& saveImage,
    const std::function<void(long long processed, long long total)>& onProgress,
    const std::function<void(const MemberImportImageFailure&)>& onFailure);

}  // namespace shelvora
