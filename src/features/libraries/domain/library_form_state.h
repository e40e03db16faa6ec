#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/library.h"

namespace shelvora::libraries {

inline constexpr std::array<std::string_view, 7> kWeekdays{"monday", "tuesday",  "wednesday", "thursday",
                                                            "friday", "saturday", "sunday"};
// The public profile's text fields, in the order the profile map keeps them.
inline constexpr std::array<std::string_view, 8> kProfileFields{"address",  "phone",    "email",     "website",
                                                                "timezone", "latitude", "longitude", "public_status_message"};
inline constexpr std::string_view kDefaultOpens = "09:00";
inline constexpr std::string_view kDefaultCloses = "17:00";
// The largest banner the form takes: 4 MiB.
inline constexpr std::uint64_t kMaxBannerBytes = 4u * 1024u * 1024u;

inline bool isBannerSizeAllowed(std::uint64_t bytes) { return bytes <= kMaxBannerBytes; }

// What the form hands to the save: trimmed name and description, the public profile map, the new
// picture (none when it did not change) and whether the stored picture goes.
struct LibraryFormResult {
    std::string name;
    std::string description;
    nlohmann::ordered_json profile;
    std::optional<std::string> newImagePath;
    bool removeImage = false;
};

// Why a field cannot be saved.
enum class LibraryFieldProblem { InvalidDate, DateOutsideWindow, InvalidTime, OpensNotBeforeCloses, InvalidLatitude, InvalidLongitude,
                                 InvalidTimezone, InvalidEmail };
// A refused field: a profile key ("email", "latitude"...), "<weekday>.opens" / "<weekday>.closes",
// or "closure.<position>".
struct LibraryFieldError {
    std::string field;
    LibraryFieldProblem problem;
    bool operator==(const LibraryFieldError&) const = default;
};

// "HH:MM" from 00:00 to 23:59, two digits each.
bool isClockTime(std::string_view text);
// "YYYY-MM-DD" naming a day of the calendar.
bool isCalendarDay(std::string_view text);

// The state of the library form: the fields as typed, the weekly hours, the closures and the
// banner. Every weekday has an entry from the start (a missing one closed), so stored hours that
// lack a day count as a change to save. What the form opened with is its baseline; only a
// different input can be saved.
class LibraryFormState {
public:
    explicit LibraryFormState(const std::optional<Library>& library);

    bool isNew() const { return !_library; }
    bool isMainLibrary() const { return _library && _library->isMain; }

    const std::string& name() const { return _name; }
    void setName(std::string name) { _name = std::move(name); }
    const std::string& description() const { return _description; }
    void setDescription(std::string description) { _description = std::move(description); }
    // One of kProfileFields.
    std::string profileField(std::string_view key) const;
    void setProfileField(std::string_view key, std::string text);

    // A day is closed only when its "closed" is true.
    bool isOpen(std::string_view weekday) const;
    // Opening a day fills missing times with 09:00 and 17:00; closing it keeps the times typed.
    void setOpen(std::string_view weekday, bool open);
    // The time shown: the stored text, else the default.
    std::string opens(std::string_view weekday) const;
    std::string closes(std::string_view weekday) const;
    void setOpens(std::string_view weekday, std::string text);
    void setCloses(std::string_view weekday, std::string text);
    const nlohmann::ordered_json& weeklyHours() const { return _weeklyHours; }

    std::size_t closureCount() const { return _closures.size(); }
    std::string closureDate(std::size_t index) const;
    std::string closureReason(std::size_t index) const;
    void setClosureDate(std::size_t index, std::string text);
    void setClosureReason(std::size_t index, std::string text);
    void addClosure();
    void removeClosure(std::size_t index);

    // The picture shown: a local path or a web address; none without one.
    const std::optional<std::string>& image() const { return _image; }
    bool removesImage() const { return _removeImage; }
    void chooseImage(std::string path);
    void removeImage();

    // The map sent as the library's public profile. Open days carry the times they show.
    nlohmann::ordered_json publicProfile() const;
    std::string signature() const;
    bool hasChanges() const { return signature() != _baseline; }
    // The name a save sends: the stored one for the main library (it never changes), trimmed.
    std::string nameToSave() const;
    // Every field that cannot be saved, in the form's order; empty when the input is sound.
    std::vector<LibraryFieldError> fieldErrors() const;
    LibraryFormResult result() const;

private:
    nlohmann::ordered_json& day(std::string_view weekday);
    const nlohmann::ordered_json* storedDay(std::string_view weekday) const;
    std::string dayTime(std::string_view weekday, const char* key, std::string_view fallback) const;

    std::optional<Library> _library;
    std::string _name;
    std::string _description;
    std::array<std::string, kProfileFields.size()> _profile;
    nlohmann::ordered_json _weeklyHours = nlohmann::ordered_json::object();
    std::vector<nlohmann::ordered_json> _closures;
    std::optional<std::string> _image;
    bool _removeImage = false;
    std::string _baseline;
};

}  // namespace shelvora::libraries
