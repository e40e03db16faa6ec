#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/widgets/app_select_field.h"

class QBoxLayout;
class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace shelvora {

class MaterialInlineTextField;

// One field of a field section: its name (read-only for system fields, a label field for custom
// ones), its type, the Visible / Required / Searchable checks, the move and delete buttons, and
// below it the options of a system field or the type settings of a custom field. Every edit goes
// up as a partial field map; the row shows what its owner passes back through setField.
class MaterialFieldConfigRow : public QWidget {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;
    struct Callbacks {
        std::function<void(const Json& changes)> onChange;
        std::function<void()> onDelete;    // custom rows only
        std::function<void()> onMoveUp;    // none on the first row
        std::function<void()> onMoveDown;  // none on the last row
    };

    MaterialFieldConfigRow(bool custom, QWidget* parent = nullptr);

    // Shows field as the row at index of count, with the custom image field count.
    void setField(const Json& field, int index, int count, int imageCount, Callbacks callbacks);

    const Json& field() const { return _field; }
    QLineEdit* labelEdit() const { return _labelEdit; }
    AppSelectField<std::string>* typeSelect() const { return _typeSelect; }
    QCheckBox* visibleCheck() const { return _visible; }
    QCheckBox* requiredCheck() const { return _required; }
    QCheckBox* searchableCheck() const { return _searchable; }
    QToolButton* moveUpButton() const { return _moveUp; }
    QToolButton* moveDownButton() const { return _moveDown; }
    QToolButton* deleteButton() const { return _delete; }
    // The area below the row (options or type settings); null when the type has none.
    QWidget* settings() const { return _settings; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildSettings();
    QWidget* buildSystemOptions();
    QWidget* buildCustomSettings();
    void refreshCustomSettings();
    void applyWidth(int width);

    bool _custom = false;
    Json _field;
    std::string _shownKey;
    std::string _settingsSignature;
    int _imageCount = 0;
    int _index = -1;
    int _count = -1;
    bool _shown = false;
    Callbacks _callbacks;
    QBoxLayout* _line = nullptr;
    QVBoxLayout* _column = nullptr;
    QLabel* _name = nullptr;
    QLineEdit* _labelEdit = nullptr;
    QLabel* _typeBadge = nullptr;
    AppSelectField<std::string>* _typeSelect = nullptr;
    QCheckBox* _visible = nullptr;
    QCheckBox* _required = nullptr;
    QCheckBox* _searchable = nullptr;
    QToolButton* _moveUp = nullptr;
    QToolButton* _moveDown = nullptr;
    QToolButton* _delete = nullptr;
    QPointer<QWidget> _settings;
    QPointer<MaterialInlineTextField> _optionsText;
    QPointer<MaterialInlineTextField> _defaultText;
    QPointer<QCheckBox> _defaultCheck;
};

}  // namespace shelvora
