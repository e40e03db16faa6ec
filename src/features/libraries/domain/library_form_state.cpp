#include "features/libraries/domain/library_form_state.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/utils/checked_time.h"
#include "core/utils/text.h"
#include "core/utils/text_shape.h"
#include "core/utils/timezone_utils.h"

namespace shelvora::libraries {

namespace {

using Json = nlohmann::ordered_json;

constexpr char kSignatureSeparator = '\x1f';

std::size_t profileIndex(std::string_view key) {
    const auto found = std::find(kProfileFields.begin(), kProfileFields.end(), key);
    return static_cast<std::size_t>(found - kProfileFields.begin());
}

// The whole trimmed text as a finite decimal number ("+" allowed in front); none otherwise.
std::optional<double> decimalNumber(std::string_view text) {
    std::string trimmed = trim(text);
    if (trimmed.empty()) return std::nullopt;
    std::string_view digits = trimmed;
    if (digits.front() == '+') {
        digits.remove_prefix(1);
        if (!digits.empty() && digits.front() == '-') return std::nullopt;
    }
    // Only plain decimal notation: "1e3", "inf" and "nan" are not coordinates.
    for (char c : digits) {
        if (!text_shape::isAsciiDigit(c) && c != '.' && c != '-') return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                              std::chars_format::fixed);
    if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string decimalText(const std::optional<double>& value) {
    if (!value) return {};
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, *value);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

std::string textOf(const Json& map, const char* key) {
    const auto found = map.find(key);
    if (found == map.end() || found->is_null()) return {};
    return found->is_string() ? found->get<std::string>() : found->dump();
}

}  // namespace

bool isClockTime(std::string_view text) {
    if (text.size() != 5 || text[2] != ':') return false;
    if (!text_shape::isDigits(text.substr(0, 2)) || !text_shape::isDigits(text.substr(3, 2))) return false;
    const int hours = (text[0] - '0') * 10 + (text[1] - '0');
    const int minutes = (text[3] - '0') * 10 + (text[4] - '0');
    return hours < 24 && minutes < 60;
}

// A real "YYYY-MM-DD" day a librarian may type: 0001-01-01 or 9999-12-31 is no closure they meant.
bool isCalendarDay(std::string_view text) {
    const auto day = checked_time::parseIsoDay(text);
    return day && checked_time::inWindow(*day, checked_time::kTypedDates);
}

LibraryFormState::LibraryFormState(const std::optional<Library>& library) : _library(library) {
    if (library) {
        _name = library->name;
        // The stored description, even when blank: the list's display sentence is not saved.
        _description = library->description.value_or("");
        _profile = {library->address.value_or(""),  library->phone.value_or(""),
                    library->email.value_or(""),    library->website.value_or(""),
                    library->timezone.value_or(""), decimalText(library->latitude),
                    decimalText(library->longitude), library->publicStatusMessage.value_or("")};
        if (library->weeklyHours.is_object()) {
            for (const auto& [key, value] : library->weeklyHours.items()) {
                _weeklyHours[key] = value.is_object() ? value : Json::object();
            }
        }
        _closures = library->temporaryClosures;
        if (library->imageUrl && !trim(*library->imageUrl).empty()) _image = library->imageUrl;
    }
    _baseline = signature();
    // Each weekday row exists from the start; a day the stored hours lack is closed.
    for (const auto weekday : kWeekdays) day(weekday);
}

std::string LibraryFormState::profileField(std::string_view key) const {
    const std::size_t index = profileIndex(key);
    return index < _profile.size() ? _profile[index] : std::string();
}

void LibraryFormState::setProfileField(std::string_view key, std::string text) {
    const std::size_t index = profileIndex(key);
    if (index < _profile.size()) _profile[index] = std::move(text);
}

Json& LibraryFormState::day(std::string_view weekday) {
    const std::string key(weekday);
    if (!_weeklyHours.contains(key)) _weeklyHours[key] = Json{{"closed", true}};
    return _weeklyHours[key];
}

const Json* LibraryFormState::storedDay(std::string_view weekday) const {
    const auto found = _weeklyHours.find(std::string(weekday));
    return found == _weeklyHours.end() ? nullptr : &*found;
}

bool LibraryFormState::isOpen(std::string_view weekday) const {
    const Json* entry = storedDay(weekday);
    if (!entry) return false;
    const auto closed = entry->find("closed");
    return !(closed != entry->end() && closed->is_boolean() && closed->get<bool>());
}

void LibraryFormState::setOpen(std::string_view weekday, bool open) {
    Json& entry = day(weekday);
    entry["closed"] = !open;
    if (!open) return;
    if (!entry.contains("opens")) entry["opens"] = std::string(kDefaultOpens);
    if (!entry.contains("closes")) entry["closes"] = std::string(kDefaultCloses);
}

std::string LibraryFormState::dayTime(std::string_view weekday, const char* key, std::string_view fallback) const {
    const Json* entry = storedDay(weekday);
    if (!entry || !entry->contains(key) || (*entry)[key].is_null()) return std::string(fallback);
    return textOf(*entry, key);
}

std::string LibraryFormState::opens(std::string_view weekday) const { return dayTime(weekday, "opens", kDefaultOpens); }
std::string LibraryFormState::closes(std::string_view weekday) const {
    return dayTime(weekday, "closes", kDefaultCloses);
}
void LibraryFormState::setOpens(std::string_view weekday, std::string text) { day(weekday)["opens"] = std::move(text); }
void LibraryFormState::setCloses(std::string_view weekday, std::string text) {
    day(weekday)["closes"] = std::move(text);
}

std::string LibraryFormState::closureDate(std::size_t index) const {
    return index < _closures.size() && _closures[index].is_object() ? textOf(_closures[index], "date") : std::string();
}
std::string LibraryFormState::closureReason(std::size_t index) const {
    return index < _closures.size() && _closures[index].is_object() ? textOf(_closures[index], "reason") : std::string();
}
void LibraryFormState::setClosureDate(std::size_t index, std::string text) {
    if (index < _closures.size()) _closures[index]["date"] = std::move(text);
}
void LibraryFormState::setClosureReason(std::size_t index, std::string text) {
    if (index < _closures.size()) _closures[index]["reason"] = std::move(text);
}
void LibraryFormState::addClosure() { _closures.push_back(Json{{"date", ""}, {"reason", ""}}); }
void LibraryFormState::removeClosure(std::size_t index) {
    if (index < _closures.size()) _closures.erase(_closures.begin() + static_cast<std::ptrdiff_t>(index));
}

void LibraryFormState::chooseImage(std::string path) {
    _image = std::move(path);
    _removeImage = false;
}

void LibraryFormState::removeImage() {
    _image.reset();
    _removeImage = true;
}

Json LibraryFormState::publicProfile() const {
    Json profile = Json::object();
    for (std::size_t index = 0; index < kProfileFields.size(); ++index) {
        const std::string key(kProfileFields[index]);
        if (key == "latitude" || key == "longitude") {
            const auto number = decimalNumber(_profile[index]);
            profile[key] = number ? Json(*number) : Json(nullptr);
        } else {
            profile[key] = trim(_profile[index]);
        }
    }
    Json hours = Json::object();
    for (const auto& [key, value] : _weeklyHours.items()) {
        Json entry = value;
        // An open day is saved with the times it shows, so the public page never lacks them.
        if (isOpen(key)) {
            if (!entry.contains("opens") || entry["opens"].is_null()) entry["opens"] = std::string(kDefaultOpens);
            if (!entry.contains("closes") || entry["closes"].is_null()) entry["closes"] = std::string(kDefaultCloses);
        }
        hours[key] = std::move(entry);
    }
    profile["weekly_hours"] = std::move(hours);
    profile["temporary_closures"] = Json(_closures);
    return profile;
}

std::string LibraryFormState::signature() const {
    std::string out;
    if (!isMainLibrary()) out += trim(_name);
    out += kSignatureSeparator;
    out += trim(_description);
    out += kSignatureSeparator;
    out += publicProfile().dump();
    out += kSignatureSeparator;
    out += _image.value_or("");
    out += kSignatureSeparator;
    out += _removeImage ? "true" : "false";
    return out;
}

std::string LibraryFormState::nameToSave() const { return trim(isMainLibrary() ? _library->name : _name); }

std::vector<LibraryFieldError> LibraryFormState::fieldErrors() const {
    std::vector<LibraryFieldError> errors;
    const std::string email = trim(profileField("email"));
    if (!email.empty() && (email.size() > text_shape::kMaxEmailLength || !text_shape::isEmailShape(email))) {
        errors.push_back({"email", LibraryFieldProblem::InvalidEmail});
    }
    const std::string zone = trim(profileField("timezone"));
    if (!zone.empty() && (zone.size() > text_shape::kMaxNameLength || !TimezoneUtils::isValidTimezone(zone))) {
        errors.push_back({"timezone", LibraryFieldProblem::InvalidTimezone});
    }
    const auto coordinate = [&](const char* key, double limit, LibraryFieldProblem problem) {
        const std::string text = profileField(key);
        if (trim(text).empty()) return;
        const auto number = decimalNumber(text);
        if (!number || *number < -limit || *number > limit) errors.push_back({key, problem});
    };
    coordinate("latitude", 90, LibraryFieldProblem::InvalidLatitude);
    coordinate("longitude", 180, LibraryFieldProblem::InvalidLongitude);
    for (const auto weekday : kWeekdays) {
        if (!isOpen(weekday)) continue;
        const std::string from = opens(weekday);
        const std::string to = closes(weekday);
        const std::string key(weekday);
        const bool fromOk = isClockTime(from);
        const bool toOk = isClockTime(to);
        if (!fromOk) errors.push_back({key + ".opens", LibraryFieldProblem::InvalidTime});
        if (!toOk) errors.push_back({key + ".closes", LibraryFieldProblem::InvalidTime});
        // Equal-width "HH:MM" texts order as the times do.
        if (fromOk && toOk && from >= to) errors.push_back({key + ".closes", LibraryFieldProblem::OpensNotBeforeCloses});
    }
    for (std::size_t index = 0; index < _closures.size(); ++index) {
        const std::string day = closureDate(index);
        if (isCalendarDay(day)) continue;
        const bool outside = checked_time::typedDateRefusal({}, trim(day)).has_value();
        errors.push_back({"closure." + std::to_string(index),
                          outside ? LibraryFieldProblem::DateOutsideWindow : LibraryFieldProblem::InvalidDate});
    }
    return errors;
}

LibraryFormResult LibraryFormState::result() const {
    LibraryFormResult out;
    out.name = nameToSave();
    out.description = trim(_description);
    out.profile = publicProfile();
    const std::optional<std::string> stored =
        _library && _library->imageUrl && !trim(*_library->imageUrl).empty() ? _library->imageUrl : std::nullopt;
    if (_image && _image != stored) out.newImagePath = _image;
    out.removeImage = _removeImage;
    return out;
}

}  // namespace shelvora::libraries
