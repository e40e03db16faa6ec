#pragma once

#include <QDialog>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace shelvora {

class CirculationDeskState;
template <typename T>
class AppSelectField;

// The rule editor: the exception's name and its same-title active copy limit, which must be a
// whole number (refused with a field message otherwise).
class BorrowingRuleEditorDialog : public QDialog {
    Q_OBJECT
public:
    explicit BorrowingRuleEditorDialog(const nlohmann::ordered_json& rule, QWidget* parent = nullptr);

    // The rule to save, once accepted with a name.
    std::optional<nlohmann::ordered_json> result() const { return _result; }
    QLineEdit* nameField() const { return _name; }
    QLineEdit* limitField() const { return _limit; }
    QLabel* limitMessage() const { return _limitMessage; }
    void save();

private:
    nlohmann::ordered_json _rule;
    std::optional<nlohmann::ordered_json> _result;
    QLineEdit* _name = nullptr;
    QLineEdit* _limit = nullptr;
    QLabel* _limitMessage = nullptr;
};

// The organization default or library override of the circulation policy: the scope choice and
// the same-title limit (blank for unlimited). Save is enabled once the draft has changed and its
// limit is a whole number.
class CirculationPolicyDialog : public QDialog {
    Q_OBJECT
public:
    CirculationPolicyDialog(std::vector<nlohmann::ordered_json> rules, std::string activeLibraryId,
                            QWidget* parent = nullptr);

    const nlohmann::ordered_json& draft() const { return _draft; }
    void chooseScope(const std::string& scope);
    const std::string& scope() const { return _scope; }
    QLineEdit* limitField() const { return _limit; }
    QLabel* limitMessage() const { return _limitMessage; }
    QPushButton* saveButton() const { return _save; }
    AppSelectField<std::string>* scopeField() const { return _scopeField; }

private:
    void fill();
    void edited(const QString& text);

    std::vector<nlohmann::ordered_json> _rules;
    std::string _libraryId;
    std::string _scope;
    nlohmann::ordered_json _draft;
    bool _changed = false;
    bool _filling = false;
    AppSelectField<std::string>* _scopeField = nullptr;
    QLineEdit* _limit = nullptr;
    QLabel* _limitMessage = nullptr;
    QPushButton* _save = nullptr;
};

// The borrowing-rule exceptions of the organization and the active library, with their editor,
// deletion after a confirmation, and the policy dialog. Editing needs "circulation.rules.update".
class BorrowingRulesView : public QWidget {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    BorrowingRulesView(CirculationDeskState& desk, QWidget* parent = nullptr);

    void loadRules();
    void editRule(const Json& rule);
    void deleteRule(const Json& rule);
    void editPolicySettings();

    const std::vector<Json>& rules() const { return _rules; }
    // The rows listed (exceptions only) and their count.
    std::vector<Json> listedRules() const;
    QLabel* countLabel() const { return _count; }
    QPushButton* addButton() const { return _add; }
    QPushButton* policyButton() const { return _policy; }
    QWidget* list() const { return _list; }

    // Test seams: the editor's rule, the policy draft and the delete answer.
    std::function<std::optional<Json>(const Json& rule)> runEditor;
    std::function<std::optional<Json>(const std::vector<Json>& rules)> runPolicy;
    std::function<bool(const Json& rule)> confirmDelete;

protected:
    void changeEvent(QEvent* event) override;

private:
    void build();
    void refresh();
    void save(const Json& rule, bool policy);

    CirculationDeskState& _desk;
    std::vector<Json> _rules;
    std::optional<Json> _defaultRule;
    std::uint64_t _loads = 0;
    QLabel* _title = nullptr;
    QLabel* _count = nullptr;
    QPushButton* _policy = nullptr;
    QPushButton* _add = nullptr;
    QWidget* _band = nullptr;
    QWidget* _list = nullptr;
    QVBoxLayout* _listLayout = nullptr;
};

}  // namespace shelvora
