#pragma once

#include <QFont>
#include <QIcon>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "core/widgets/app_select_menu.h"
#include "core/widgets/select_field_rules.h"

class QFrame;
class QHBoxLayout;
class QLabel;

namespace shelvora {

class BusySpinner;
class RequiredFieldLabel;

// One choice of a select field.
template <typename T>
struct AppSelectItem {
    T value{};
    QString label{};
    QIcon icon{};          // shown in a tile in the menu and before the closed field's text
    QString searchText{};  // extra words the search also matches (other names of a time zone)
};

// The text form of a value, which the menu's search also matches.
template <typename T>
QString selectValueText(const T& value) {
    if constexpr (std::is_same_v<T, QString>) {
        return value;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return QString::fromStdString(value);
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? QStringLiteral("true") : QStringLiteral("false");
    } else if constexpr (std::is_enum_v<T>) {
        return QString::number(static_cast<long long>(value));
    } else {
        return QString::number(value);
    }
}

struct AppSelectFieldOptions {
    QString label{};
    QString hint{};  // shown when no item has the field's value
    QFont::Weight hintWeight{QFont::Normal};
    QIcon prefixIcon{};
    bool dense{false};
    bool required{false};
    bool labelAbove{false};  // the label on its own line above the field
    bool hideLabel{false};   // no label shown; screen readers still get it (wins over labelAbove)
    bool searchable{false};  // a search box at the top of the menu
    QString searchHint{};
    std::optional<int> height{};  // fixed height of the field
};

// The part of the select field that does not depend on the value type: the closed field, the
// menu's opening, placement and closing, and the keyboard.
class AppSelectFieldBase : public QWidget {
    Q_OBJECT
public:
    explicit AppSelectFieldBase(AppSelectFieldOptions options, QWidget* parent = nullptr);
    ~AppSelectFieldBase() override;

    // Opens or closes the menu, or runs the custom picker. Nothing while disabled or busy.
    void toggle();
    void closeMenu();
    bool isMenuOpen() const { return _menu != nullptr; }
    SelectMenuPanel* menu() const { return _menu; }
    bool isBusy() const { return _busy; }

    // What the closed field shows: the selected item's label, else the hint.
    QString shownText() const { return _shownText; }
    bool hasSelection() const { return _hasSelection; }
    // The focusable box that draws the field.
    QFrame* box() const { return _box; }
    const AppSelectFieldOptions& options() const { return _options; }
    // The label shown and read to screen readers, for a field kept across a language change.
    void setLabel(const QString& label);

protected:
    // The rows of the typed items, with the first selected one's index (or -1).
    void setRows(std::vector<SelectMenuRow> rows, int firstSelected);
    virtual void choose(int row) = 0;
    virtual bool hasCustomPicker() const = 0;
    // Runs the picker; it calls finish when done, with or without a value.
    virtual void runCustomPicker() = 0;
    void setBusy(bool busy);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void openMenu();
    void refreshLook();

    AppSelectFieldOptions _options;
    std::vector<SelectMenuRow> _rows;
    QString _shownText;
    QIcon _shownIcon;
    bool _hasSelection = false;
    bool _busy = false;
    QFrame* _box = nullptr;
    RequiredFieldLabel* _aboveLabel = nullptr;
    RequiredFieldLabel* _insideLabel = nullptr;
    RequiredFieldLabel* _text = nullptr;
    // The prefix, the chosen item's icon and the spinner are made only when a field needs them:
    // a grid of many fields pays for every widget.
    QLabel* _prefix = nullptr;
    QLabel* _icon = nullptr;
    QHBoxLayout* _row = nullptr;
    QHBoxLayout* _valueRow = nullptr;
    QLabel* _chevron = nullptr;
    BusySpinner* _spinner = nullptr;
    QPointer<SelectMenuPanel> _menu;
    bool _styledDark = false;
};

// A single-choice field over values of type T: shows the selected item's label and, on a click or
// Enter/Space while focused, opens its menu under (or above) itself, optionally with a search.
// A custom picker, when set, is run instead of the menu; it answers through `done` (with no value
// when cancelled). onChanged is called with the chosen value, also when it was already selected.
template <typename T>
class AppSelectField : public AppSelectFieldBase {
public:
    using OnChanged = std::function<void(std::optional<T>)>;
    using Done = std::function<void(std::optional<T>)>;
    using CustomPicker = std::function<void(Done done)>;

    AppSelectField(AppSelectFieldOptions options, std::vector<AppSelectItem<T>> items, std::optional<T> value,
                   OnChanged onChanged, QWidget* parent = nullptr)
        : AppSelectFieldBase(std::move(options), parent), _items(std::move(items)), _value(std::move(value)),
          _onChanged(std::move(onChanged)) {
        rebuild();
    }

    void setItems(std::vector<AppSelectItem<T>> items) {
        _items = std::move(items);
        rebuild();
    }
    void setValue(std::optional<T> value) {
        _value = std::move(value);
        rebuild();
    }
    void setOnChanged(OnChanged onChanged) { _onChanged = std::move(onChanged); }
    void setCustomPicker(CustomPicker picker) { _picker = std::move(picker); }

    const std::optional<T>& value() const { return _value; }
    const std::vector<AppSelectItem<T>>& items() const { return _items; }

protected:
    void choose(int row) override {
        if (row < 0 || row >= static_cast<int>(_items.size())) return;
        const T value = _items[row].value;
        if (_onChanged) _onChanged(value);
        closeMenu();
    }
    bool hasCustomPicker() const override { return static_cast<bool>(_picker); }
    void runCustomPicker() override {
        setBusy(true);
        QPointer<AppSelectFieldBase> self(this);
        try {
            _picker([self, this](std::optional<T> picked) {
                if (!self) return;
                if (picked && isEnabled() && _onChanged) _onChanged(picked);
                setBusy(false);
            });
        } catch (...) {
            if (self) setBusy(false);
            throw;
        }
    }

private:
    void rebuild() {
        std::vector<SelectMenuRow> rows;
        rows.reserve(_items.size());
        int firstSelected = -1;
        for (const AppSelectItem<T>& item : _items) {
            const bool selected = _value.has_value() && item.value == *_value;
            if (selected && firstSelected < 0) firstSelected = static_cast<int>(rows.size());
            const QString valueText = selectValueText(item.value);
            const QString searchText = SelectSearch::searchTextOf(item.label, valueText, item.searchText);
            rows.push_back({item.label, item.icon, valueText, selected, searchText, SelectSearch::digitsOf(searchText)});
        }
        setRows(std::move(rows), firstSelected);
    }

    std::vector<AppSelectItem<T>> _items;
    std::optional<T> _value;
    OnChanged _onChanged;
    CustomPicker _picker;
};

}  // namespace shelvora
