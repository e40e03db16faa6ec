#include "features/collection_manager/presentation/material_types/material_field_config_row.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/table_icons.h"
#include "features/collection_manager/domain/collection_status_label.h"
#include "features/collection_manager/domain/entry_field_vocabulary.h"
#include "features/collection_manager/domain/material_type_configuration_fields.h"
#include "features/collection_manager/domain/material_type_editor_edits.h"
#include "features/collection_manager/domain/material_types_texts.h"
#include "features/collection_manager/presentation/material_types/material_type_editor_controls.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

namespace mc = material_config;
using Json = nlohmann::ordered_json;


std::string fieldText(const Json& field, const char* key) {
    const auto it = field.find(key);
    if (it == field.end() || it->is_null()) return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
}

bool flag(const Json& field, const char* key) {
    const auto it = field.find(key);
    return it != field.end() && it->is_boolean() && it->get<bool>();
}

std::string fieldType(const Json& field) {
    const std::string type = fieldText(field, "type");
    return type.empty() ? std::string("Text") : type;
}

QString joinedLines(const std::vector<std::string>& items) {
    QStringList lines;
    for (const auto& item : items) lines << QString::fromStdString(item);
    return lines.join(QLatin1Char('\n'));
}

// The row icons, made once: decoding them for each of many rows is the slowest part of a row.
const QIcon& rowIcon(QStyle::StandardPixmap icon, const QStyle* style) {
    static auto* up = new QIcon(style->standardIcon(QStyle::SP_ArrowUp));
    static auto* down = new QIcon(style->standardIcon(QStyle::SP_ArrowDown));
    return icon == QStyle::SP_ArrowUp ? *up : *down;
}

const QIcon& deleteIcon() {
    static auto* icon = new QIcon(ControlIcons::icon(TableIcons::deleteBin(18, QColor::fromRgba(AppColors::error))));
    return *icon;
}

QToolButton* iconButton(QStyle::StandardPixmap icon, const QString& tip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(rowIcon(icon, parent->style()));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

MaterialFieldConfigRow::MaterialFieldConfigRow(bool custom, QWidget* parent) : QWidget(parent), _custom(custom) {
    const MaterialTypesTexts& texts = materialTypesTexts(LocalizationScope::current());
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 6, 0, 6);
    _column->setSpacing(8);
    _line = new QBoxLayout(QBoxLayout::LeftToRight);
    _line->setSpacing(10);
    _column->addLayout(_line);

    if (_custom) {
        auto* labelBox = new QWidget(this);
        auto* labelColumn = new QVBoxLayout(labelBox);
        labelColumn->setContentsMargins(0, 0, 0, 0);
        labelColumn->setSpacing(2);
        auto* caption = new QLabel(editorText(texts.fieldLabel), labelBox);
        AppTheme::setTextRole(caption, TextRole::LabelSmall);
        labelColumn->addWidget(caption);
        _labelEdit = new QLineEdit(labelBox);
        field_limits::limitField(_labelEdit, field_bounds::TextKind::Name);
        _labelEdit->setAccessibleName(editorText(texts.fieldLabel));
        labelColumn->addWidget(_labelEdit);
        _line->addWidget(labelBox, 1);
        connect(_labelEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
            if (_callbacks.onChange) _callbacks.onChange(mc::fieldLabelChanges(_field, text.toStdString()));
        });
        AppSelectFieldOptions options;
        options.label = editorText(texts.fieldFormat);
        options.dense = true;
        _typeSelect = new AppSelectField<std::string>(options, {}, std::nullopt, [this](std::optional<std::string> type) {
            if (!type || !_callbacks.onChange) return;
            if (const auto changes = mc::fieldTypeChanges(_field, *type, _imageCount)) _callbacks.onChange(*changes);
        }, this);
        _typeSelect->setMinimumWidth(170);
        _line->addWidget(_typeSelect);
    } else {
        _name = makeMaterialFieldBox(QString(), true, this);
        _line->addWidget(_name, 1);
        _typeBadge = makeMaterialFieldBox(QString(), false, this);
        _typeBadge->setMinimumWidth(110);
        _line->addWidget(_typeBadge);
    }

    auto* checks = new QWidget(this);
    auto* checkRow = new FlowLayout(checks, 10, 4);
    auto send = [this](const char* key) {
        return [this, key](bool checked) {
            if (_callbacks.onChange) _callbacks.onChange(Json{{key, checked}});
        };
    };
    _visible = makeMaterialMiniCheck(editorText(texts.visible), true, true, send("visible"), checks);
    _required = makeMaterialMiniCheck(editorText(texts.required), false, true, send("required"), checks);
    _searchable = makeMaterialMiniCheck(editorText(texts.searchable), false, true, send("searchable"), checks);
    checkRow->addWidget(_visible);
    checkRow->addWidget(_required);
    checkRow->addWidget(_searchable);
    _line->addWidget(checks);

    auto* actions = new QWidget(this);
    auto* actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(2);
    _moveUp = iconButton(QStyle::SP_ArrowUp, editorText(texts.moveUp), actions);
    _moveDown = iconButton(QStyle::SP_ArrowDown, editorText(texts.moveDown), actions);
    actionRow->addWidget(_moveUp);
    actionRow->addWidget(_moveDown);
    connect(_moveUp, &QToolButton::clicked, this, [this] {
        if (_callbacks.onMoveUp) _callbacks.onMoveUp();
    });
    connect(_moveDown, &QToolButton::clicked, this, [this] {
        if (_callbacks.onMoveDown) _callbacks.onMoveDown();
    });
    if (_custom) {
        _delete = new QToolButton(actions);
        _delete->setIcon(deleteIcon());
        _delete->setToolTip(editorText(texts.deleteField));
        _delete->setAccessibleName(editorText(texts.deleteField));
        _delete->setAutoRaise(true);
        actionRow->addWidget(_delete);
        connect(_delete, &QToolButton::clicked, this, [this] {
            if (_callbacks.onDelete) _callbacks.onDelete();
        });
    }
    _line->addWidget(actions, 0, Qt::AlignRight | Qt::AlignVCenter);
}

void MaterialFieldConfigRow::setField(const Json& field, int index, int count, int imageCount, Callbacks callbacks) {
    const bool unchanged = _shown && index == _index && count == _count && imageCount == _imageCount && field == _field;
    _callbacks = std::move(callbacks);
    if (unchanged) return;
    _shown = true;
    _index = index;
    _count = count;
    _field = field;
    _imageCount = imageCount;
    const std::string key = fieldText(field, "key");
    setObjectName(QStringLiteral("material-field-row-%1").arg(index));
    const std::string type = fieldType(field);
    if (_custom) {
        // The label field follows the field it shows, not its own edits.
        if (key != _shownKey) _labelEdit->setText(editorText(fieldText(field, "label")));
        _labelEdit->setObjectName(QStringLiteral("field-label-%1-%2").arg(editorText(key)).arg(index));
        std::vector<AppSelectItem<std::string>> items;
        for (const auto& offered : mc::offeredFieldTypes(field, imageCount)) items.push_back({offered, editorText(offered)});
        _typeSelect->setItems(std::move(items));
        _typeSelect->setValue(type);
    } else {
        const QString name = editorText(collectionFieldLabel(LocalizationScope::current(), field));
        _name->setText(_name->fontMetrics().elidedText(name, Qt::ElideRight, 260));
        _name->setToolTip(name);
        _typeBadge->setText(editorText(type));
    }
    _shownKey = key;
    {
        const QSignalBlocker a(_visible), b(_required), c(_searchable);
        _visible->setChecked(!(field.contains("visible") && field["visible"] == Json(false)));
        _visible->setEnabled(!flag(field, "lockedVisible"));
        _required->setChecked(flag(field, "required"));
        _required->setEnabled(!flag(field, "lockedRequired"));
        _searchable->setChecked(flag(field, "searchable"));
    }
    _moveUp->setEnabled(index > 0 && static_cast<bool>(_callbacks.onMoveUp));
    _moveDown->setEnabled(index < count - 1 && static_cast<bool>(_callbacks.onMoveDown));
    if (_delete) _delete->setEnabled(static_cast<bool>(_callbacks.onDelete));
    buildSettings();
}

void MaterialFieldConfigRow::buildSettings() {
    const bool shows = mc::showsFieldTypeSettings(_field);
    std::string signature;
    if (shows) {
        signature = fieldType(_field);
        if (!_custom) {
            signature += fieldText(_field, "options") + "|" + fieldText(_field, "defaultValue");
        }
    }
    if (signature == _settingsSignature && (_settings || !shows)) {
        if (_custom && _settings) refreshCustomSettings();
        return;
    }
    _settingsSignature = signature;
    if (_settings) {
        _settings->hide();
        _settings->deleteLater();
        _settings = nullptr;
    }
    if (!shows) return;
    _settings = _custom ? buildCustomSettings() : buildSystemOptions();
    if (_settings) {
        _column->addWidget(_settings);
        if (isVisible()) _settings->show();
    }
}

QWidget* MaterialFieldConfigRow::buildSystemOptions() {
    const auto choices = mc::systemFieldOptionChoices(_field);
    if (choices.all.empty()) return nullptr;
    const MaterialTypesTexts& texts = materialTypesTexts(LocalizationScope::current());
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("material-field-options"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* heading = new QLabel(editorText(texts.options), box);
    AppTheme::setTextRole(heading, TextRole::LabelSmall);
    column->addWidget(heading);
    auto* chips = new QWidget(box);
    auto* flow = new FlowLayout(chips, 6, 6);
    const bool status = fieldText(_field, "key") == "status";
    for (const auto& option : choices.all) {
        const QString label = status ? editorText(collectionStatusLabel(LocalizationScope::current(), option)) : editorText(option);
        auto* chip = new MaterialEditorChip(label, chips);
        chip->setProperty("option", editorText(option));
        const bool active = std::find(choices.active.begin(), choices.active.end(), option) != choices.active.end();
        chip->setSelected(active);
        if (!choices.configurable) {
            chip->setEnabled(false);
        } else {
            chip->setEnabled(!(active && choices.active.size() == 1));
            connect(chip, &QPushButton::clicked, this, [this, option, active] {
                const auto changes = mc::systemFieldOptionToggle(_field, option, !active);
                if (changes && _callbacks.onChange) _callbacks.onChange(*changes);
            });
        }
        flow->addWidget(chip);
    }
    column->addWidget(chips);
    return box;
}

QWidget* MaterialFieldConfigRow::buildCustomSettings() {
    const MaterialTypesTexts& texts = materialTypesTexts(LocalizationScope::current());
    const std::string type = fieldType(_field);
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("material-field-type-settings"));
    auto send = [this](Json changes) {
        if (_callbacks.onChange) _callbacks.onChange(changes);
    };
    if (type == "Checkbox") {
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        _defaultCheck = makeMaterialMiniCheck(editorText(texts.defaultChecked), flag(_field, "defaultValue"), true,
                                              [send](bool checked) { send(Json{{"defaultValue", checked}}); }, box);
        row->addWidget(_defaultCheck);
        row->addStretch(1);
        return box;
    }
    auto* row = new QBoxLayout(width() >= 620 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    if (type == "Long Text") {
        _defaultText = new MaterialInlineTextField(editorText(texts.defaultValue), editorText(fieldText(_field, "defaultValue")), 3,
                                                   5, [send](const QString& text) {
                                                       send(Json{{"defaultValue", text.toStdString()}});
                                                   }, box);
        row->addWidget(_defaultText);
        return box;
    }
    _optionsText = new MaterialInlineTextField(editorText(texts.options), joinedLines(mc::fieldOptionsOf(_field)), 3, 5,
                                               [send](const QString& text) {
                                                   Json options = Json::array();
                                                   for (auto& part : mc::splitFieldOptions(text.toStdString())) {
                                                       options.push_back(part);
                                                   }
                                                   send(Json{{"options", options}});
                                               }, box);
    row->addWidget(_optionsText, 2);
    if (type == "Multi Select") {
        _defaultText = new MaterialInlineTextField(
            editorText(texts.defaultValue), joinedLines(mc::defaultValueList(_field.value("defaultValue", Json()))), 3, 5,
            [send](const QString& text) {
                Json values = Json::array();
                for (auto& part : mc::splitFieldOptions(text.toStdString())) values.push_back(part);
                send(Json{{"defaultValue", values}});
            },
            box);
    } else {
        _defaultText = new MaterialInlineTextField(editorText(texts.defaultValue), editorText(fieldText(_field, "defaultValue")), 1,
                                                   1, [send](const QString& text) {
                                                       send(Json{{"defaultValue", text.trimmed().toStdString()}});
                                                   }, box);
    }
    row->addWidget(_defaultText, 1, Qt::AlignTop);
    return box;
}

void MaterialFieldConfigRow::refreshCustomSettings() {
    const std::string type = fieldType(_field);
    if (_defaultCheck) {
        const QSignalBlocker blocker(_defaultCheck);
        _defaultCheck->setChecked(flag(_field, "defaultValue"));
    }
    if (_optionsText) _optionsText->setText(joinedLines(mc::fieldOptionsOf(_field)));
    if (_defaultText) {
        _defaultText->setText(type == "Multi Select" ? joinedLines(mc::defaultValueList(_field.value("defaultValue", Json())))
                                                     : editorText(fieldText(_field, "defaultValue")));
    }
}

void MaterialFieldConfigRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyWidth(event->size().width());
}

void MaterialFieldConfigRow::applyWidth(int width) {
    const auto direction = width >= 720 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (_line->direction() != direction) _line->setDirection(direction);
    if (_settings && _custom) {
        if (auto* row = qobject_cast<QBoxLayout*>(_settings->layout())) {
            if (row->count() > 1) row->setDirection(width >= 620 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        }
    }
}

}  // namespace shelvora

#include "moc_material_field_config_row.cpp"
