#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace shelvora {

// The circulation desk switches one staff user keeps per organization: lookup matching and
// filters, what the member card shows, sounds, confirmations, memo printing and the last desk
// mode. Stored as one record of 98 keys ("mode", 92 switches, 5 texts), read and written whole.
class DeskPreferences {
public:
    using Json = nlohmann::ordered_json;

    DeskPreferences();

    static const std::vector<std::string>& deskModes();
    // Every switch key with its default, in the stored record's order.
    static const std::vector<std::pair<std::string, bool>>& switchDefaults();
    static const std::vector<std::string>& textKeys();

    const std::string& mode() const { return _mode; }
    // A mode outside the four is ignored.
    void setMode(const std::string& mode);

    // Unknown keys count as on, as the settings chips show them.
    bool isOn(std::string_view key) const;
    void set(const std::string& key, bool on);
    // "printerTarget" and the four memo templates.
    std::string text(std::string_view key) const;
    // A blank value sets nothing.
    void setText(const std::string& key, const std::string& value);

    // Lays a stored record over the current values: booleans for switches, the text form of any
    // non-null text setting, a known mode; the older "printTransactionSlip" turns memo printing
    // on when no memo value is stored. Values of the wrong kind and unknown keys are ignored.
    void apply(const Json& stored);
    // The whole record: "mode", then every setting.
    Json toRecord() const;
    // Every setting back to its default; the desk mode stays.
    void reset();

    // The six member search switches by their keys, and every switch, for the lookup matchers.
    Json memberSearchSwitches() const;
    Json switchesJson() const;

private:
    std::string _mode = "issue";
    std::map<std::string, bool, std::less<>> _switches;
    std::map<std::string, std::string, std::less<>> _texts;
};

// One save at a time, always with the newest record: a record offered while a save runs waits,
// replacing any record that was waiting.
class DeskPreferenceSaveQueue {
public:
    using Json = nlohmann::ordered_json;

    // The record to save now, or nothing when a save is running (it is kept for later).
    std::optional<Json> offer(Json record);
    // After a save ended: the record to save next, if one waits.
    std::optional<Json> finished();
    bool saving() const { return _saving; }

private:
    bool _saving = false;
    std::optional<Json> _waiting;
};

}  // namespace shelvora
