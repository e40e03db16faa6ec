#include "features/collection_manager/presentation/material_types/material_type_editor_dialog.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/keyboard_scopes.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/entry_helpers.h"
#include "features/collection_manager/domain/material_type_editor_edits.h"
#include "features/collection_manager/domain/material_types_texts.h"
#include "features/collection_manager/presentation/material_types/material_type_behaviors_tab.h"
#include "features/collection_manager/presentation/material_types/material_type_category_tab.h"
#include "features/collection_manager/presentation/material_types/material_type_editor_controls.h"
#include "features/collection_manager/presentation/material_types/material_type_editor_tab_bar.h"
#include "features/collection_manager/presentation/material_types/material_type_field_tabs.h"
#include "features/collection_manager/presentation/material_types/material_type_general_tab.h"
#include "features/collection_manager/presentation/material_types/material_type_glyphs.h"

namespace shelvora {
namespace {

namespace mc = material_config;
using Json = nlohmann::ordered_json;

constexpr int kCompactBodyWidth = 620;
constexpr int kFooterRowWidth = 520;


}  // namespace

MaterialTypeEditorDialog::MaterialTypeEditorDialog(MaterialTypeEditorRequest request, QWidget* parent)
    : QDialog(parent), _state(std::move(request)) {
    setObjectName(QStringLiteral("materialTypeEditorDialog"));
    setModal(true);
    const AppLocalizations& localizations = LocalizationScope::current();
    if (const auto& source = _state.request().copyFrom; source && !_state.request().type) {
        _state.applyCopyName(materialTypeNameLabel(localizations, *source),
                             std::string(materialTypesTexts(localizations).copyWord));
    }
    buildFrame();
    fitToWindow();
    buildActiveTab();
    refreshFooter();
}

MaterialTypeEditorDialog::~MaterialTypeEditorDialog() = default;

MaterialTypeGeneralTab* MaterialTypeEditorDialog::generalTab() const { return _general.data(); }
MaterialFieldsEditorTab* MaterialTypeEditorDialog::fieldsTab() const { return _fields.data(); }
MaterialTabSettingHeader* MaterialTypeEditorDialog::classificationHeader() const { return _classificationHeader.data(); }
AppSelectField<std::string>* MaterialTypeEditorDialog::copyTrackingSelect() const { return _copyTracking.data(); }
MaterialTabDisabledNotice* MaterialTypeEditorDialog::countOnlyNotice() const { return _countOnlyNotice.data(); }
MaterialTypeCategoryTab* MaterialTypeEditorDialog::categoryTab() const { return _category.data(); }
MaterialTypeCatalogingTab* MaterialTypeEditorDialog::catalogingTab() const { return _cataloging.data(); }
MaterialTypeBehaviorsTab* MaterialTypeEditorDialog::behaviorsTab() const { return _behaviors.data(); }

void MaterialTypeEditorDialog::buildFrame() {
    const MaterialTypesTexts& texts = materialTypesTexts(LocalizationScope::current());
    const auto& colours = AppColors::forTheme(AppTheme::isDarkActive());
    setWindowTitle(editorText(_state.editsExistingType() ? texts.editMaterialType : texts.addMaterialType));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(20, 16, 12, 12);
    headerRow->setSpacing(12);
    auto* tile = new QLabel(header);
    tile->setFixedSize(40, 40);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;")
                            .arg(AppColors::withOpacity(AppColors::brandTeal, 0.14).name(QColor::HexArgb)));
    tile->setPixmap(materialTypeGlyphPixmap(mc::materialTypeGlyph(_state.iconKey), 22, QColor::fromRgba(AppColors::brandTeal)));
    headerRow->addWidget(tile);
    _title = new QLabel(windowTitle(), header);
    _title->setObjectName(QStringLiteral("materialTypeEditorTitle"));
    AppTheme::setTextRole(_title, TextRole::TitleLarge);
    headerRow->addWidget(_title, 1);
    _close = new QToolButton(header);
    _close->setObjectName(QStringLiteral("materialTypeEditorClose"));
    _close->setIcon(ControlIcons::icon(ControlIcons::close(20, QColor::fromRgba(colours.mutedText))));
    _close->setToolTip(editorText(texts.close));
    _close->setAccessibleName(editorText(texts.close));
    _close->setAutoRaise(true);
    connect(_close, &QToolButton::clicked, this, &QDialog::reject);
    headerRow->addWidget(_close);
    column->addWidget(header);

    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(_scroll);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(20, 4, 20, 16);
    bodyColumn->setSpacing(14);
    _tabs = new MaterialTypeEditorTabBar(_state.activeTab, [this](const std::string& key) { selectTab(key); }, body);
    bodyColumn->addWidget(_tabs);
    _tabHost = new QVBoxLayout();
    bodyColumn->addLayout(_tabHost);
    bodyColumn->addStretch(1);
    _scroll->setWidget(body);
    column->addWidget(_scroll, 1);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(colours.border).name()));
    column->addWidget(line);

    _footer = new QWidget(this);
    auto* footerLayout = new QBoxLayout(QBoxLayout::LeftToRight, _footer);
    footerLayout->setContentsMargins(20, 12, 20, 14);
    footerLayout->setSpacing(10);
    _error = new QLabel(_footer);
    _error->setObjectName(QStringLiteral("materialTypeEditorError"));
    _error->setWordWrap(true);
    QFont bold = _error->font();
    bold.setBold(true);
    _error->setFont(bold);
    _error->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(AppColors::error).name()));
    footerLayout->addWidget(_error, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    _cancel = new QPushButton(editorText(texts.cancel), _footer);
    AppTheme::setButtonVariant(_cancel, ButtonVariant::Text);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(_cancel);
    _save = new QPushButton(editorText(texts.save), _footer);
    _save->setObjectName(QStringLiteral("materialTypeEditorSave"));
    _save->setIcon(ControlIcons::icon(ControlIcons::check(18, QColor::fromRgba(AppColors::white))));
    _save->setFixedSize(154, 40);
    connect(_save, &QPushButton::clicked, this, &MaterialTypeEditorDialog::save);
    buttons->addWidget(_save);
    footerLayout->addLayout(buttons);
    column->addWidget(_footer);

    _keys = new DialogKeyboardScope(this, {.onConfirm = [this] {
                                               if (_save->isEnabled()) save();
                                           },
                                           .onCancel = [this] { reject(); }});
}

void MaterialTypeEditorDialog::fitToWindow() {
    QRect area;
    if (QWidget* window = parentWidget() ? parentWidget()->window() : nullptr) {
        area = window->geometry();
    } else if (QScreen* screen = QApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    if (area.isEmpty()) area = QRect(0, 0, 1280, 800);
    resize(std::clamp(area.width() - 40, 280, 1040), std::clamp(area.height() - 40, 420, 660));
}

bool MaterialTypeEditorDialog::compact() const {
    // The body: the dialog less its margins and the vertical scrollbar.
    return width() - 56 < kCompactBodyWidth;
}

bool MaterialTypeEditorDialog::footerStacked() const {
    auto* layout = static_cast<QBoxLayout*>(_footer->layout());
    return layout->direction() == QBoxLayout::TopToBottom;
}

void MaterialTypeEditorDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    auto* layout = static_cast<QBoxLayout*>(_footer->layout());
    layout->setDirection(_footer->width() < kFooterRowWidth ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    if (_general) refreshActiveTab();
}

void MaterialTypeEditorDialog::selectTab(const std::string& key) {
    _state.activeTab = key;
    _tabs->setSelected(key);
    buildActiveTab();
    showActiveTab();
}

void MaterialTypeEditorDialog::buildActiveTab() {
    if (_view) {
        _view->hide();
        _view->deleteLater();
    }
    _general = nullptr;
    _fields = nullptr;
    _classificationHeader = nullptr;
    _copyTracking = nullptr;
    _countOnlyNotice = nullptr;
    _category = nullptr;
    _cataloging = nullptr;
    _behaviors = nullptr;
    _view = new QWidget(_tabHost->parentWidget());
    _tabHost->addWidget(_view);
    auto* column = new QVBoxLayout(_view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    const MaterialTypesTexts& texts = materialTypesTexts(LocalizationScope::current());
    const std::string& tab = _state.activeTab;
    if (tab == "general") {
        MaterialTypeGeneralTab::Callbacks callbacks;
        callbacks.onNature = [this](const std::string& nature) {
            _state.setNature(nature);
            changed();
        };
        callbacks.onRecordFlow = [this](const std::string& flow) {
            _state.setRecordFlow(flow);
            changed();
        };
        callbacks.onIcon = [this](const std::string& icon) {
            _state.iconKey = icon;
            changed();
        };
        callbacks.onShowInCataloging = [this](bool show) {
            _state.showInCataloging = show;
            changed();
        };
        callbacks.onText = [this](int field, const std::string& text) { textEdited(field, text); };
        MaterialTypeGeneralTab::Values values{_state.name,   _state.description, _state.format,
                                              _state.workflow, _state.iconKey,   _state.nature(),
                                              _state.recordFlow(), _state.showInCataloging,
                                              _state.request().configureOnly, compact()};
        _general = new MaterialTypeGeneralTab(values, std::move(callbacks), _view);
        column->addWidget(_general);
    } else if (tab == "dataFields" || tab == "classification" || tab == "copyFields") {
        if (tab == "classification") {
            _classificationHeader = new MaterialTabSettingHeader(
                editorText(texts.useClassification), editorText(texts.enabled), editorText(texts.disabled), _state.classificationEnabled(),
                [this](bool on) {
                    _state.setClassificationEnabled(on);
                    changed();
                },
                _view);
            column->addWidget(_classificationHeader);
        }
        if (tab == "copyFields") {
            AppSelectFieldOptions options;
            options.label = editorText(texts.copyTracking);
            options.labelAbove = true;
            _copyTracking = new AppSelectField<std::string>(
                options, {{"detailed", editorText(texts.fullCopyDetails)}, {"countOnly", editorText(texts.countOnly)}},
                std::string(_state.countOnly() ? "countOnly" : "detailed"),
                [this](std::optional<std::string> mode) {
                    _state.setCopyTrackingMode(mode.value_or("detailed"));
                    changed();
                },
                _view);
            _copyTracking->setObjectName(QStringLiteral("material-type-copy-tracking"));
            column->addWidget(_copyTracking);
            _viewCountOnly = _state.countOnly();
            if (_viewCountOnly) {
                _countOnlyNotice = new MaterialTabDisabledNotice(editorText(texts.countOnly), _view);
                column->addWidget(_countOnlyNotice);
                return;
            }
        }
        const bool copies = tab == "copyFields";
        MaterialFieldsEditorTab::Inputs inputs;
        inputs.kind = copies ? MaterialFieldsEditorTab::Kind::CopyFields
                             : (tab == "classification" ? MaterialFieldsEditorTab::Kind::Classification
                                                        : MaterialFieldsEditorTab::Kind::DataFields);
        _fields = new MaterialFieldsEditorTab(inputs, [this, copies](const Json& config) {
            (copies ? _state.copyFields : _state.dataFields) = config;
            changed();
        }, _view);
        column->addWidget(_fields);
        refreshActiveTab();
    } else if (tab == "category") {
        _category = new MaterialTypeCategoryTab(_state.categoryConfig, [this](const Json& config) {
            _state.categoryConfig = config;
            changed();
        }, _view);
        column->addWidget(_category);
    } else if (tab == "cataloging") {
        _cataloging = new MaterialTypeCatalogingTab(_state.catalogingConfig, [this](const Json& config) {
            _state.catalogingConfig = config;
            changed();
        }, _view);
        column->addWidget(_cataloging);
    } else if (tab == "behaviors") {
        _behaviors = new MaterialTypeBehaviorsTab(
            _state.behavior, _state.fieldGroups, [this](const std::string& text) { textEdited(4, text); },
            [this](const std::vector<std::string>& groups) {
                _state.fieldGroups = groups;
                changed();
            },
            _view);
        column->addWidget(_behaviors);
    }
}

void MaterialTypeEditorDialog::showActiveTab() {
    if (_view && isVisible()) _view->show();
}

void MaterialTypeEditorDialog::refreshActiveTab() {
    const std::string& tab = _state.activeTab;
    if (tab == "copyFields" && _viewCountOnly != _state.countOnly()) {
        buildActiveTab();
        showActiveTab();
        return;
    }
    if (_general) {
        _general->setValues({_state.name, _state.description, _state.format, _state.workflow, _state.iconKey,
                             _state.nature(), _state.recordFlow(), _state.showInCataloging,
                             _state.request().configureOnly, compact()});
    }
    if (_classificationHeader) _classificationHeader->setOn(_state.classificationEnabled());
    if (_copyTracking) _copyTracking->setValue(std::string(_state.countOnly() ? "countOnly" : "detailed"));
    if (_fields) {
        const bool copies = tab == "copyFields";
        MaterialFieldsEditorTab::Inputs inputs;
        inputs.kind = copies ? MaterialFieldsEditorTab::Kind::CopyFields
                             : (tab == "classification" ? MaterialFieldsEditorTab::Kind::Classification
                                                        : MaterialFieldsEditorTab::Kind::DataFields);
        inputs.scope = {copies, _state.recordFlow(), _state.nature(), _state.fieldProfileKey()};
        inputs.config = copies ? _state.normalizedCopyFields() : _state.normalizedDataFields();
        inputs.imageCount = _state.customImageFieldCount();
        inputs.otherKeys = mc::configuredFieldKeys(copies ? _state.dataFields : _state.copyFields);
        _fields->setInputs(std::move(inputs));
    }
    if (_category) _category->setConfig(_state.categoryConfig);
    if (_cataloging) _cataloging->setConfig(_state.catalogingConfig);
    if (_behaviors) _behaviors->setGroups(_state.fieldGroups);
}

void MaterialTypeEditorDialog::changed() {
    refreshActiveTab();
    refreshFooter();
}

void MaterialTypeEditorDialog::textEdited(int field, const std::string& text) {
    switch (field) {
        case 0: _state.name = text; break;
        case 1: _state.description = text; break;
        case 2: _state.format = text; break;
        case 3: _state.workflow = text; break;
        default: _state.behavior = text; break;
    }
    _state.clearError();
    refreshFooter();
}

void MaterialTypeEditorDialog::refreshFooter() {
    const MaterialTypesTexts& texts = materialTypesTexts(LocalizationScope::current());
    switch (_state.error()) {
        case MaterialTypeEditorState::SaveError::None: _error->clear(); break;
        case MaterialTypeEditorState::SaveError::NameRequired: _error->setText(editorText(texts.enterName)); break;
        case MaterialTypeEditorState::SaveError::CategoryRowIncomplete:
            _error->setText(editorText(texts.enterCategoryRows));
            break;
    }
    const bool canSave = _state.canSave();
    _save->setEnabled(canSave);
    _keys->setConfirmEnabled(canSave);
}

void MaterialTypeEditorDialog::save() {
    auto result = _state.save();
    refreshFooter();
    if (!result) return;
    _result = std::move(result);
    accept();
}

}  // namespace shelvora

#include "moc_material_type_editor_dialog.cpp"
