#include "features/member_types/presentation/membership_plan_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "core/widgets/field_limits.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/reading_side.h"
#include "core/widgets/required_field_label.h"
#include "core/widgets/width_watch.h"
#include "features/member_types/presentation/member_catalogue_header.h"
#include "features/member_types/presentation/member_catalogue_ui.h"

namespace shelvora {

namespace {

using T = MemberCatalogueTexts;
namespace PlanRules = MembershipPlanRules;

}  // namespace

MembershipPlanDialog::MembershipPlanDialog(MembershipPlanEditorState state, QString currencySymbol, QWidget* parent)
    : QDialog(parent), _state(std::move(state)), _currency(std::move(currencySymbol)) {
    setObjectName(QStringLiteral("membership-plan-dialog"));
    setWindowTitle(catalogueText(_state.isNew() ? &T::addPlan : &T::editPlan));
    resize(900, 680);
    setMaximumSize(900, 720);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);
    _closeButton = addCatalogueDialogHeader(this, column, windowTitle(), nullptr, 0);
    _tabs = new CatalogueEditorTabs(windowTitle(), this);
    // A tab label's "&" ("Pricing & Billing") is text, not a shortcut mark.
    const auto tabText = [](std::string_view T::*text) { return catalogueText(text).replace(QLatin1Char('&'), QStringLiteral("&&")); };
    _tabs->addTab(basicTab(), tabText(&T::tabBasic));
    _tabs->addTab(rulesTab("validity"), tabText(&T::tabValidity));
    _tabs->addTab(rulesTab("pricing"), tabText(&T::tabPricing));
    _tabs->addTab(rulesTab("borrowing"), tabText(&T::tabBorrowing));
    _tabs->addTab(rulesTab("collection_access"), tabText(&T::tabCollection));
    _tabs->addTab(rulesTab("facility_access"), tabText(&T::tabFacility));
    column->addWidget(_tabs, 1);

    auto* footer = new QHBoxLayout;
    _error = new QLabel;
    _error->setObjectName(QStringLiteral("membership-plan-error"));
    _error->setStyleSheet(QStringLiteral("color:#b91c1c;"));
    footer->addWidget(_error, 1);
    _cancelButton = new QPushButton(catalogueText(&T::cancel));
    AppTheme::setButtonVariant(_cancelButton, ButtonVariant::Text);
    _saveButton = new QPushButton(catalogueText(&T::save));
    _saveButton->setObjectName(QStringLiteral("membership-plan-save"));
    _saveButton->setAutoDefault(false);
    _saveButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _saveButton->setMinimumWidth(120);
    _cancelButton->setAutoDefault(false);
    footer->addWidget(_cancelButton);
    footer->addWidget(_saveButton);
    column->addLayout(footer);
    connect(_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    _name->setFocus();
    connect(_saveButton, &QPushButton::clicked, this, &MembershipPlanDialog::submit);
    refresh();
}

QWidget* MembershipPlanDialog::basicTab() {
    auto* tab = new QWidget;
    auto* form = new QFormLayout(tab);
    _name = new QLineEdit(QString::fromStdString(_state.name));
    _code = new QLineEdit(QString::fromStdString(_state.code));
    _description = new QLineEdit(QString::fromStdString(_state.description));
    field_limits::limitField(_name, "Plan name", field_bounds::TextKind::Name);
    field_limits::limitField(_code, "Plan code", field_bounds::TextKind::Name);
    field_limits::limitField(_description, "Description", field_bounds::TextKind::Notes);
    _status = new QComboBox;
    _status->addItem(catalogueText(&T::active), QStringLiteral("active"));
    _status->addItem(catalogueText(&T::inactive), QStringLiteral("inactive"));
    _status->setCurrentIndex(_state.status == "inactive" ? 1 : 0);
    form->setContentsMargins(12, 12, 12, 12);
    form->setVerticalSpacing(12);
    form->setLabelAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    form->addRow(new RequiredFieldLabel(catalogueText(&T::planName), true), _name);
    form->addRow(new RequiredFieldLabel(catalogueText(&T::planCode), true), _code);
    form->addRow(new RequiredFieldLabel(catalogueText(&T::status), true), _status);
    form->addRow(new RequiredFieldLabel(catalogueText(&T::description), false), _description);
    auto* chips = new QWidget;
    // The chips wrap onto more lines when they do not fit.
    auto* chipRow = new FlowLayout(chips, 8, 8);
    for (const auto& library : _state.libraryChips()) {
        auto* chip = makeCatalogueChip(QString::fromStdString(library.name), _state.libraryIds.count(library.id) > 0);
        chip->setObjectName(QString::fromStdString("library-chip-" + library.id));
        const std::string id = library.id;
        connect(chip, &QPushButton::toggled, this, [this, id](bool on) {
            if (on) {
                _state.libraryIds.insert(id);
            } else {
                _state.libraryIds.erase(id);
            }
            refresh();
        });
        _chips[id] = chip;
        chipRow->addWidget(chip);
    }
    form->addRow(new RequiredFieldLabel(catalogueText(&T::libraries), false), chips);
    const auto follow = [this](QLineEdit* edit, std::string MembershipPlanEditorState::*member) {
        connect(edit, &QLineEdit::textChanged, this, [this, member](const QString& text) {
            _state.*member = text.toStdString();
            refresh();
        });
    };
    follow(_name, &MembershipPlanEditorState::name);
    follow(_code, &MembershipPlanEditorState::code);
    follow(_description, &MembershipPlanEditorState::description);
    connect(_status, &QComboBox::activated, this, [this](int index) {
        _state.status = _status->itemData(index).toString().toStdString();
        refresh();
    });
    return tab;
}

QWidget* MembershipPlanDialog::rulesTab(std::string_view groupKey) {
    auto* tab = new QWidget;
    auto* grid = new QGridLayout(tab);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(14);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    std::vector<QWidget*> controls;
    static const QRegularExpression numberPattern(QStringLiteral("^\\d*\\.?\\d*$"));
    for (const auto& spec : PlanRules::table()) {
        if (spec.groupKey != groupKey || spec.label.empty()) continue;
        const std::string key(spec.ruleKey);
        const std::string_view caption =
            membershipRuleCaption(spec.ruleKey, spec.label, LocalizationScope::current().language());
        const QString label = QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
        QWidget* control = nullptr;
        if (spec.kind == PlanRules::RuleKind::Toggle) {
            auto* toggle = makeCatalogueTile(label, _state.rules.toggles[key]);
            toggle->setObjectName(QString::fromStdString("rule-" + key));
            connect(toggle, &QPushButton::toggled, this, [this, key](bool on) {
                _state.rules.toggles[key] = on;
                refresh();
            });
            _toggles[key] = toggle;
            control = toggle;
        } else {
            auto* box = new QWidget;
            auto* line = new QVBoxLayout(box);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(4);
            auto* field = new QLineEdit(QString::fromStdString(_state.rules.texts[key]));
            field_limits::limitField(field, field_bounds::TextKind::Number);
            field->setObjectName(QString::fromStdString("rule-" + key));
            field->setValidator(new QRegularExpressionValidator(numberPattern, field));
            if (spec.kind == PlanRules::RuleKind::Money) field->setPlaceholderText(_currency);
            connect(field, &QLineEdit::textChanged, this, [this, key](const QString& text) {
                _state.rules.texts[key] = text.toStdString();
                refresh();
            });
            const QString shown = spec.kind == PlanRules::RuleKind::Money ? label + QStringLiteral(" (") + _currency +
                                                                                QStringLiteral(")")
                                                                          : label;
            auto* caption = new QLabel(shown, box);
            caption->setAlignment(readingSideAlignment());
            line->addWidget(caption);
            line->addWidget(field);
            _fields[key] = field;
            control = box;
        }
        controls.push_back(control);
    }
    // Two equal columns while the tab is 720 wide or more, one below.
    const auto arrange = [grid, controls](int width) {
        const int perRow = width >= 720 ? 2 : 1;
        for (QWidget* control : controls) grid->removeWidget(control);
        for (std::size_t i = 0; i < controls.size(); ++i) {
            grid->addWidget(controls[i], static_cast<int>(i) / perRow, static_cast<int>(i) % perRow, Qt::AlignBottom);
        }
        for (int row = 0; row <= static_cast<int>(controls.size()); ++row) grid->setRowStretch(row, 0);
        grid->setRowStretch(static_cast<int>(controls.size()) / perRow + 1, 1);
        grid->setColumnStretch(1, perRow == 2 ? 1 : 0);
    };
    arrange(860);
    WidthWatch::follow(tab, arrange);
    return tab;
}

QLineEdit* MembershipPlanDialog::ruleField(const std::string& key) const {
    const auto found = _fields.find(key);
    return found == _fields.end() ? nullptr : found->second;
}

QPushButton* MembershipPlanDialog::ruleToggle(const std::string& key) const {
    const auto found = _toggles.find(key);
    return found == _toggles.end() ? nullptr : found->second;
}

QPushButton* MembershipPlanDialog::libraryChip(const std::string& id) const {
    const auto found = _chips.find(id);
    return found == _chips.end() ? nullptr : found->second;
}

void MembershipPlanDialog::refresh() {
    for (const auto& [key, field] : _fields) field->setReadOnly(!_state.rules.editable(key));
    _saveButton->setEnabled(!_saving && _state.dirty());
    _cancelButton->setEnabled(!_saving);
    _closeButton->setEnabled(!_saving);
    showCatalogueButtonBusy(_saveButton, _saving);
}

void MembershipPlanDialog::keyPressEvent(QKeyEvent* event) {
    // Enter does not save the plan; Esc closes it like "Cancel" unless a save runs.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    if (event->key() == Qt::Key_Escape && _saving) return;
    QDialog::keyPressEvent(event);
}

void MembershipPlanDialog::submit() {
    if (_saving) return;
    switch (_state.check()) {
        case MembershipPlanSubmitError::NameRequired: _error->setText(catalogueText(&T::planNameRequired)); return;
        case MembershipPlanSubmitError::CodeRequired: _error->setText(catalogueText(&T::planCodeRequired)); return;
        case MembershipPlanSubmitError::LibraryRequired:
            _error->setText(catalogueText(&T::planLibraryRequired));
            return;
        case MembershipPlanSubmitError::None: break;
    }
    _saving = true;
    _error->clear();
    refresh();
    if (_save) _save(_state.draft());
}

void MembershipPlanDialog::saveFinished(const std::optional<MembershipPlan>& saved, const QString& error) {
    if (saved && error.isEmpty()) {
        _saved = saved;
        accept();
        return;
    }
    _saving = false;
    _error->setText(error.isEmpty() ? catalogueText(&T::planSaveFailed) : error);
    refresh();
}

}  // namespace shelvora

#include "moc_membership_plan_dialog.cpp"
