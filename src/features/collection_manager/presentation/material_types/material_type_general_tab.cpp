#include "features/collection_manager/presentation/material_types/material_type_general_tab.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/localization_scope.h"
#include "core/domain/collection/collection_material_type_preset.h"
#include "features/collection_manager/domain/material_type_configuration_builder.h"
#include "features/collection_manager/domain/material_types_texts.h"
#include "features/collection_manager/presentation/material_types/material_type_editor_controls.h"
#include "features/collection_manager/presentation/material_types/material_type_glyphs.h"

namespace shelvora {
namespace {

namespace mc = material_config;
using StringSelect = AppSelectField<std::string>;


StringSelect* makeSelect(std::string_view label, std::vector<AppSelectItem<std::string>> items, const std::string& value,
                         std::function<void(const std::string&)> onChosen, const char* fallback, QWidget* parent) {
    AppSelectFieldOptions options;
    options.label = editorText(label);
    options.labelAbove = true;
    return new StringSelect(options, std::move(items), value,
                            [onChosen = std::move(onChosen), fallback](std::optional<std::string> chosen) {
                                if (onChosen) onChosen(chosen.value_or(fallback));
                            },
                            parent);
}

}  // namespace

MaterialTypeGeneralTab::MaterialTypeGeneralTab(const Values& values, Callbacks callbacks, QWidget* parent)
    : QWidget(parent), _callbacks(std::move(callbacks)) {
    const AppLocalizations& localizations = LocalizationScope::current();
    const MaterialTypesTexts& texts = materialTypesTexts(localizations);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    _grid = new QGridLayout();
    _grid->setHorizontalSpacing(14);
    _grid->setVerticalSpacing(12);
    column->addLayout(_grid);

    _name = new MaterialEditorTextField(editorText(texts.materialType), QString::fromStdString(values.name), true,
                                        !values.configureOnly, this);
    _name->setObjectName(QStringLiteral("material-type-editor-name"));
    _description = new MaterialEditorTextField(editorText(texts.description), QString::fromStdString(values.description),
                                               false, true, this);
    _description->setObjectName(QStringLiteral("material-type-editor-description"));
    _format = new MaterialEditorTextField(editorText(texts.format), QString::fromStdString(values.format), false,
                                          !values.configureOnly, this);
    _workflow = new MaterialEditorTextField(editorText(texts.workflow), QString::fromStdString(values.workflow), false, true,
                                            this);
    int field = 0;
    for (auto* edit : {_name, _description, _format, _workflow}) {
        connect(edit->lineEdit(), &QLineEdit::textEdited, this, [this, field](const QString& text) {
            if (_callbacks.onText) _callbacks.onText(field, text.toStdString());
        });
        ++field;
    }

    const QColor glyphColour = palette().color(QPalette::Text);
    std::vector<AppSelectItem<std::string>> icons;
    for (const auto& key : mc::materialTypeIconKeys()) {
        icons.push_back({key, QString::fromStdString(iconLabel(localizations, key)), materialTypeIcon(key, 20, glyphColour)});
    }
    _icon = makeSelect(texts.icon, std::move(icons), values.iconKey, [this](const std::string& key) {
        if (_callbacks.onIcon) _callbacks.onIcon(key);
    }, "book", this);
    _icon->setObjectName(QStringLiteral("material-type-editor-icon"));
    _recordType = makeSelect(texts.recordType,
                             {{kNonPeriodicalRecordFlow, editorText(texts.nonPeriodical)},
                              {kPeriodicalRecordFlow, editorText(texts.periodical)}},
                             values.recordFlow, [this](const std::string& flow) {
                                 if (_callbacks.onRecordFlow) _callbacks.onRecordFlow(flow);
                             }, kNonPeriodicalRecordFlow, this);
    std::vector<AppSelectItem<std::string>> natures;
    for (const auto& nature : mc::materialTypeNatures()) {
        natures.push_back({nature, QString::fromStdString(materialNatureLabel(localizations, nature))});
    }
    _nature = makeSelect(texts.nature, std::move(natures), values.nature, [this](const std::string& nature) {
        if (_callbacks.onNature) _callbacks.onNature(nature);
    }, "Physical", this);
    _recordType->setEnabled(!values.configureOnly);
    _nature->setEnabled(!values.configureOnly);

    _show = new QCheckBox(editorText(texts.showInCataloging), this);
    QFont bold = _show->font();
    bold.setBold(true);
    _show->setFont(bold);
    _show->setChecked(values.showInCataloging);
    connect(_show, &QCheckBox::clicked, this, [this](bool checked) {
        if (_callbacks.onShowInCataloging) _callbacks.onShowInCataloging(checked);
    });
    _compact = !values.compact;
    layOut(values.compact);
    column->addStretch(1);
}

void MaterialTypeGeneralTab::layOut(bool compact) {
    if (compact == _compact) return;
    _compact = compact;
    QWidget* cells[] = {_name, _description, _icon, _recordType, _nature, _format};
    for (QWidget* cell : cells) _grid->removeWidget(cell);
    _grid->removeWidget(_workflow);
    _grid->removeWidget(_show);
    int row = 0;
    for (int i = 0; i < 6; ++i) {
        if (compact) {
            _grid->addWidget(cells[i], row++, 0, 1, 2);
        } else {
            _grid->addWidget(cells[i], i / 2, i % 2);
            row = i / 2 + 1;
        }
    }
    _grid->setColumnStretch(0, 1);
    _grid->setColumnStretch(1, 1);
    _grid->addWidget(_workflow, row++, 0, 1, 2);
    _grid->addWidget(_show, row, 0, 1, 2);
}

void MaterialTypeGeneralTab::setValues(const Values& values) {
    _icon->setValue(values.iconKey);
    _recordType->setValue(values.recordFlow);
    _nature->setValue(values.nature);
    const QSignalBlocker blocker(_show);
    _show->setChecked(values.showInCataloging);
    layOut(values.compact);
}

QLineEdit* MaterialTypeGeneralTab::nameEdit() const { return _name->lineEdit(); }
QLineEdit* MaterialTypeGeneralTab::descriptionEdit() const { return _description->lineEdit(); }
QLineEdit* MaterialTypeGeneralTab::formatEdit() const { return _format->lineEdit(); }
QLineEdit* MaterialTypeGeneralTab::workflowEdit() const { return _workflow->lineEdit(); }

}  // namespace shelvora

#include "moc_material_type_general_tab.cpp"
