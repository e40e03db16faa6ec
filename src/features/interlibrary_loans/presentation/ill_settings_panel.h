#pragma once

#include <QCheckBox>
#include <QWidget>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;

namespace shelvora {

// The interlibrary-loan settings of the current library as a form: the four switches, the periods,
// fees, currency and carrier, and the notification events. It edits a copy of the loaded settings
// and hands the whole form to the page's save; the store checks the values.
class IllSettingsPanel : public QWidget {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    explicit IllSettingsPanel(std::function<void(const Json& form)> onSave, QWidget* parent = nullptr);

    // A different settings map rebuilds the form (unsaved edits go); the flags follow at once.
    void setState(const std::optional<Json>& settings, bool loading, bool saving, bool mayManage);
    const std::optional<Json>& form() const { return _form; }
    QPushButton* saveButton() const { return _save; }
    QCheckBox* switchBox(const std::string& key) const;
    QLineEdit* field(const std::string& key) const;
    QCheckBox* eventBox(const std::string& event) const;

    // The form made from loaded settings: flags as booleans (true for true, 1 or "1").
    static std::optional<Json> formFrom(const std::optional<Json>& settings);

private:
    void build();
    void fillControls();
    void refresh();

    std::function<void(const Json&)> _onSave;
    std::optional<Json> _settings;
    std::optional<Json> _form;
    bool _loading = false;
    bool _saving = false;
    bool _mayManage = false;
    bool _filling = false;
    QStackedLayout* _stack = nullptr;
    QLabel* _loadingText = nullptr;
    QWidget* _card = nullptr;
    std::vector<std::pair<std::string, QCheckBox*>> _switches;
    std::vector<std::pair<std::string, QLineEdit*>> _fields;
    std::vector<std::pair<std::string, QCheckBox*>> _events;
    std::vector<std::pair<std::string, QLabel*>> _feeErrors;
    std::set<std::string> _unreadableFees;  // typed fees that are not amounts: nothing is saved
    QPushButton* _save = nullptr;
};

}  // namespace shelvora
