#pragma once

#include <QDialog>

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/reading_room/domain/in_house_lending/in_house_lending_rules.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace shelvora {

// "Member lookup settings" or "Item lookup settings": the staff user's lookup switches in three
// sections. Every change is handed to `changed` at once (the tab redraws behind the dialog); the
// caller stores the preferences once the dialog has closed.
class ReadingRoomLookupSettingsDialog : public QDialog {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    ReadingRoomLookupSettingsDialog(bool memberLookup, Json preferences, std::function<void(const Json&)> changed,
                                    QWidget* parent = nullptr);

    void showSection(in_house_lending::LookupSettingsSection section);
    in_house_lending::LookupSettingsSection section() const { return _section; }
    // The switch of `key` in the section shown, or null.
    QCheckBox* switchFor(std::string_view key) const;
    std::vector<QCheckBox*> switches() const;
    QPushButton* segment(in_house_lending::LookupSettingsSection section) const;
    QPushButton* resetButton() const { return _reset; }
    QPushButton* closeButton() const { return _close; }
    const Json& preferences() const { return _preferences; }

private:
    void showSwitches();
    void change(Json preferences);

    bool _memberLookup;
    Json _preferences;
    std::function<void(const Json&)> _changed;
    in_house_lending::LookupSettingsSection _section = in_house_lending::LookupSettingsSection::Search;
    std::vector<QPushButton*> _segments;
    QVBoxLayout* _switches = nullptr;
    QPushButton* _reset = nullptr;
    QPushButton* _close = nullptr;
};

// "In-house lending settings": whether a member must hold a reading-room place before items are
// lent in-house. `save` runs on a worker and answers the library's settings as stored; a failure
// stays in the dialog with the text `message` gives for it.
class ReadingRoomAllocationPolicyDialog : public QDialog {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;
    using Save = std::function<Json(bool required)>;

    ReadingRoomAllocationPolicyDialog(bool required, Save save, std::function<std::string(const std::exception_ptr&)> message,
                                      QWidget* parent = nullptr);

    QCheckBox* policySwitch() const { return _switch; }
    QPushButton* saveButton() const { return _save; }
    QPushButton* cancelButton() const { return _cancel; }
    QLabel* errorLabel() const { return _error; }
    bool isSaving() const { return _saving; }
    // The settings the save answered; none until a save succeeded.
    const std::optional<Json>& saved() const { return _saved; }

    void save();

protected:
    void reject() override;

private:
    void refresh();

    bool _initial;
    Save _saveCall;
    std::function<std::string(const std::exception_ptr&)> _message;
    bool _saving = false;
    std::optional<Json> _saved;
    QCheckBox* _switch = nullptr;
    QLabel* _error = nullptr;
    QPushButton* _cancel = nullptr;
    QPushButton* _save = nullptr;
};

}  // namespace shelvora
