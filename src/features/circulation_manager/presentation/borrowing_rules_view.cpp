#include "core/localization/plural_forms.h"
#include "features/circulation_manager/presentation/borrowing_rules_view.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/theme/app_fonts.h"
#include "core/localization/circulation_records_texts.h"
#include "core/services/interfaces/circulation_service.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/async_task.h"
#include "core/widgets/destructive_confirmation.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/required_field_label.h"
#include "core/widgets/table_action_menu.h"
#include "features/circulation_manager/domain/borrowing_rule_drafts.h"
#include "features/circulation_manager/presentation/circulation_desk_state.h"
#include "features/circulation_manager/presentation/desk_widgets.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

const CirculationRecordsTexts& rulesTexts() { return circulationRecordsTexts(LocalizationScope::current()); }
QString rulesText(std::string_view text) { return LocalizationScope::text(text); }

QLabel* rulesFieldMessage(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setStyleSheet(QStringLiteral("color: #d32f2f;"));
    label->setWordWrap(true);
    label->hide();
    return label;
}

void showRulesMessage(QLabel* label, const QString& text) {
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

}  // namespace

// --- Rule editor -----------------------------------------------------------------------------

BorrowingRuleEditorDialog::BorrowingRuleEditorDialog(const Json& rule, QWidget* parent)
    : QDialog(parent), _rule(rule.is_object() ? rule : Json::object()) {
    setObjectName(QStringLiteral("borrowing-rule-editor"));
    const auto& t = rulesTexts();
    setWindowTitle(rulesText(t.ruleEditor));
    setFixedWidth(520);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new RequiredFieldLabel(rulesText(t.ruleName), true, this));
    _name = new QLineEdit(QString::fromStdString(borrowing_rules::ruleSummary(_rule).name), this);
    field_limits::limitField(_name, "Rule name", field_bounds::TextKind::Name);
    layout->addWidget(_name);
    layout->addWidget(new QLabel(rulesText(t.sameTitleLimit), this));
    std::string limit = borrowing_rules::limitText(_rule);
    _limit = new QLineEdit(QString::fromStdString(limit.empty() ? "1" : limit), this);
    field_limits::limitField(_limit, "Limit", field_bounds::TextKind::Number);
    _limit->setInputMethodHints(Qt::ImhDigitsOnly);
    layout->addWidget(_limit);
    auto* help = new QLabel(rulesText(t.cannotIncreasePlan), this);
    help->setWordWrap(true);
    layout->addWidget(help);
    _limitMessage = rulesFieldMessage(this);
    layout->addWidget(_limitMessage);
    connect(_limit, &QLineEdit::textChanged, this, [this] { showRulesMessage(_limitMessage, {}); });
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(rulesText(t.cancel), QDialogButtonBox::RejectRole);
    QPushButton* save = buttons->addButton(rulesText(t.save), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("borrowing-rule-save"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { this->save(); });
    layout->addWidget(buttons);
}

void BorrowingRuleEditorDialog::save() {
    const auto limit = borrowing_rules::readRuleLimit(_limit->text().toStdString(), false);
    if (!limit.valid || !limit.value) {
        // A limit that is not a whole number stays in the field with its message; nothing is saved.
        showRulesMessage(_limitMessage, rulesText(rulesTexts().wholeNumberRequired));
        return;
    }
    const QString name = _name->text().trimmed();
    if (!name.isEmpty()) _result = borrowing_rules::ruleForSave(_rule, name.toStdString(), *limit.value);
    accept();
}

// --- Policy dialog ---------------------------------------------------------------------------

CirculationPolicyDialog::CirculationPolicyDialog(std::vector<Json> rules, std::string activeLibraryId, QWidget* parent)
    : QDialog(parent), _rules(std::move(rules)), _libraryId(std::move(activeLibraryId)) {
    setObjectName(QStringLiteral("circulation-policy-dialog"));
    const auto& t = rulesTexts();
    setWindowTitle(rulesText(t.policySettings));
    resize(680, 480);
    _scope = _libraryId.empty() ? "organization" : "library";
    auto* layout = new QVBoxLayout(this);
    std::vector<AppSelectItem<std::string>> scopes{{"organization", rulesText(t.organizationDefault)}};
    if (!_libraryId.empty()) scopes.push_back({"library", rulesText(t.libraryOverride)});
    _scopeField = new AppSelectField<std::string>(AppSelectFieldOptions{.label = rulesText(t.policyScope), .labelAbove = true},
                                                  std::move(scopes), _scope, [this](std::optional<std::string> value) {
                                                      if (value) chooseScope(*value);
                                                  },
                                                  this);
    layout->addWidget(_scopeField);
    auto* note = new QLabel(rulesText(t.planNotOverridden), this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* tabs = new QTabWidget(this);
    auto* issue = new QWidget;
    auto* issueColumn = new QVBoxLayout(issue);
    issueColumn->addWidget(new QLabel(rulesText(t.sameTitleLimit), issue));
    _limit = new QLineEdit(issue);
    field_limits::limitField(_limit, "Limit", field_bounds::TextKind::Number);
    _limit->setObjectName(QStringLiteral("policy-limit"));
    _limit->setInputMethodHints(Qt::ImhDigitsOnly);
    issueColumn->addWidget(_limit);
    issueColumn->addWidget(new QLabel(rulesText(t.leaveBlankUnlimited), issue));
    _limitMessage = rulesFieldMessage(issue);
    issueColumn->addWidget(_limitMessage);
    issueColumn->addStretch(1);
    tabs->addTab(issue, rulesText(t.issuePolicy));
    auto* returns = new QLabel(rulesText(t.chargesContinue));
    returns->setWordWrap(true);
    tabs->addTab(returns, rulesText(t.returnPolicy));
    auto* renewals = new QLabel(rulesText(t.renewalLimitsContinue));
    renewals->setWordWrap(true);
    tabs->addTab(renewals, rulesText(t.renewalPolicy));
    layout->addWidget(tabs, 1);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(rulesText(t.cancel), QDialogButtonBox::RejectRole);
    _save = buttons->addButton(rulesText(t.save), QDialogButtonBox::AcceptRole);
    _save->setObjectName(QStringLiteral("policy-save"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    connect(_limit, &QLineEdit::textChanged, this, [this](const QString& text) { edited(text); });
    fill();
}

void CirculationPolicyDialog::fill() {
    _draft = borrowing_rules::policyDraft(_scope, _rules, _libraryId);
    _filling = true;
    _limit->setText(QString::fromStdString(borrowing_rules::limitText(_draft)));
    _filling = false;
    _changed = false;
    showRulesMessage(_limitMessage, {});
    _save->setEnabled(false);
}

void CirculationPolicyDialog::chooseScope(const std::string& scope) {
    if (scope == _scope) return;
    _scope = scope;
    _scopeField->setValue(scope);
    fill();
}

void CirculationPolicyDialog::edited(const QString& text) {
    if (_filling) return;
    const auto limit = borrowing_rules::readRuleLimit(text.toStdString(), true);
    showRulesMessage(_limitMessage, limit.valid ? QString() : rulesText(rulesTexts().wholeNumberRequired));
    if (limit.valid) {
        _draft = borrowing_rules::patchPolicyLimit(_draft, limit.value);
        _changed = true;
    }
    _save->setEnabled(_changed && limit.valid);
}

// --- The view --------------------------------------------------------------------------------

BorrowingRulesView::BorrowingRulesView(CirculationDeskState& desk, QWidget* parent) : QWidget(parent), _desk(desk) {
    setObjectName(QStringLiteral("borrowing-rules-view"));
    build();
    refresh();
}

void BorrowingRulesView::build() {
    auto* card = desk_widgets::surface(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
    outer->addStretch(1);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto* header = new QHBoxLayout;
    _title = new QLabel(card);
    QFont font = _title->font();
    font.setBold(true);
    font = AppFonts::scaled(font, 1.3);
    _title->setFont(font);
    header->addWidget(_title);
    _count = new QLabel(card);
    _count->setObjectName(QStringLiteral("borrowing-rules-count"));
    header->addWidget(_count);
    header->addStretch(1);
    _policy = new QPushButton(card);
    _policy->setObjectName(QStringLiteral("borrowing-rules-policy"));
    AppTheme::setButtonVariant(_policy, ButtonVariant::Secondary);
    connect(_policy, &QPushButton::clicked, this, [this] { editPolicySettings(); });
    header->addWidget(_policy);
    _add = new QPushButton(card);
    _add->setObjectName(QStringLiteral("borrowing-rules-add"));
    AppTheme::setButtonVariant(_add, ButtonVariant::Primary);
    connect(_add, &QPushButton::clicked, this, [this] { editRule(Json::object()); });
    header->addWidget(_add);
    column->addLayout(header);
    _band = new QLabel(card);
    _band->setObjectName(QStringLiteral("borrowing-rules-band"));
    static_cast<QLabel*>(_band)->setWordWrap(true);
    _band->setStyleSheet(QStringLiteral("QLabel { background: rgba(20, 184, 166, 0.10); border-radius: 12px; padding: 12px; }"));
    column->addWidget(_band);
    _list = new QWidget(card);
    _listLayout = new QVBoxLayout(_list);
    _listLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_list);
}

void BorrowingRulesView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && _list) refresh();
}

std::vector<Json> BorrowingRulesView::listedRules() const { return borrowing_rules::listedRules(_rules); }

void BorrowingRulesView::refresh() {
    const auto& t = rulesTexts();
    const bool editable = _desk.hasPermission("circulation.rules.update");
    _title->setText(rulesText(t.borrowingRules));
    _policy->setText(rulesText(t.policySettings));
    _add->setText(QStringLiteral("+ ") + rulesText(t.addRule));
    _policy->setVisible(editable);
    _add->setVisible(editable);
    static_cast<QLabel*>(_band)->setText(QStringLiteral("<b>%1</b><br><b>%2</b><br>%3")
                                             .arg(rulesText(t.planLimitsFirst).toHtmlEscaped(),
                                                  rulesText(t.planAuthority).toHtmlEscaped(),
                                                  rulesText(t.ruleExceptions).toHtmlEscaped()));
    _band->setVisible(_defaultRule.has_value());
    while (QLayoutItem* item = _listLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    const std::vector<Json> listed = listedRules();
    // Policy records are not listed, so they are not counted either.
    _count->setText(rulesText(pluralText(LocalizationScope::current().language(), t.rulesCount,
                                         static_cast<long long>(listed.size()))));
    for (const Json& rule : listed) {
        const auto summary = borrowing_rules::ruleSummary(rule);
        auto* row = new QFrame(_list);
        row->setObjectName(QStringLiteral("borrowing-rule-row"));
        auto* line = new QHBoxLayout(row);
        auto* text = new QLabel(QStringLiteral("<b>%1</b><br>%2")
                                    .arg(QString::fromStdString(summary.name).toHtmlEscaped(),
                                         (rulesText(t.exceptionPriority) + QString::fromStdString(summary.priority) +
                                          rulesText(t.materialPart) +
                                          (summary.materialType.empty() ? rulesText(t.allMaterials)
                                                                        : QString::fromStdString(summary.materialType)))
                                             .toHtmlEscaped()),
                                row);
        line->addWidget(text, 1);
        if (editable) {
            TableActionItems items;
            items.push_back(TableActionItem{rulesText(t.edit), {}, [this, rule] { editRule(rule); }});
            items.push_back(TableActionItem{rulesText(t.delete_), {}, [this, rule] { deleteRule(rule); }, true});
            line->addWidget(new TableActionMenu(std::move(items), {}, row));
        }
        _listLayout->addWidget(row);
    }
}

void BorrowingRulesView::loadRules() {
    auto service = _desk.circulation();
    const std::string tenant = _desk.tenantId();
    const std::string library = _desk.activeLibraryId().value_or("");
    const std::uint64_t load = ++_loads;
    runInBackground(
        this,
        [service, tenant, library] {
            if (!service) throw std::runtime_error("the circulation service is not available");
            return service->getBorrowingRules(tenant, library);
        },
        [this, load](Json answer) {
            if (load != _loads) return;
            _rules.clear();
            const auto items = answer.is_object() ? answer.find("items") : answer.end();
            if (items != answer.end() && items->is_array()) {
                for (const Json& item : *items) {
                    if (item.is_object()) _rules.push_back(item);
                }
            }
            const auto rule = answer.is_object() ? answer.find("defaultRule") : answer.end();
            _defaultRule = rule != answer.end() && rule->is_object() ? std::optional<Json>(*rule) : std::nullopt;
            refresh();
        },
        [this, load](std::exception_ptr failure) {
            if (load != _loads) return;
            SupportLogger::error("CirculationManagerPage", "loadRules", failureLogText(failure));
            _desk.showFeedback(rulesText(rulesTexts().unableToLoadRules), true);
        });
}

void BorrowingRulesView::save(const Json& rule, bool policy) {
    auto service = _desk.circulation();
    const std::string tenant = _desk.tenantId();
    runInBackground(
        this,
        [service, tenant, rule] {
            if (!service) throw std::runtime_error("the circulation service is not available");
            return service->saveBorrowingRule(tenant, rule);
        },
        [this, policy](Json) {
            _desk.showFeedback(rulesText(policy ? rulesTexts().policySaved : rulesTexts().ruleSaved), false);
            loadRules();
        },
        [this, policy](std::exception_ptr failure) {
            SupportLogger::error("CirculationManagerPage", policy ? "savePolicy" : "saveRule", failureLogText(failure));
            _desk.showFeedback(rulesText(policy ? rulesTexts().unableToSavePolicy : rulesTexts().unableToSaveRule), true);
        });
}

void BorrowingRulesView::editRule(const Json& rule) {
    if (!_desk.hasPermission("circulation.rules.update")) return;
    std::optional<Json> edited;
    if (runEditor) {
        edited = runEditor(rule);
    } else {
        BorrowingRuleEditorDialog dialog(rule, this);
        if (dialog.exec() == QDialog::Accepted) edited = dialog.result();
    }
    if (edited) save(*edited, false);
}

void BorrowingRulesView::deleteRule(const Json& rule) {
    if (!_desk.hasPermission("circulation.rules.update")) return;
    const auto& t = rulesTexts();
    const QString name = QString::fromStdString(borrowing_rules::ruleSummary(rule).name);
    bool confirmed = false;
    if (confirmDelete) {
        confirmed = confirmDelete(rule);
    } else {
        confirmed = confirmDestructive(this, rulesText(t.deleteRuleTitle), rulesText(t.deleteRuleBody).arg(name),
                                       rulesText(t.cancel), rulesText(t.delete_));
    }
    if (!confirmed) return;
    auto service = _desk.circulation();
    const std::string tenant = _desk.tenantId();
    const std::string id = borrowing_rules::ruleId(rule);
    runInBackground(
        this,
        [service, tenant, id] {
            if (!service) throw std::runtime_error("the circulation service is not available");
            service->deleteBorrowingRule(tenant, id);
        },
        [this] {
            _desk.showFeedback(rulesText(rulesTexts().ruleRemoved), false);
            loadRules();
        },
        [this](std::exception_ptr failure) {
            SupportLogger::error("CirculationManagerPage", "deleteRule", failureLogText(failure));
            _desk.showFeedback(rulesText(rulesTexts().unableToRemoveRule), true);
        });
}

void BorrowingRulesView::editPolicySettings() {
    if (!_desk.hasPermission("circulation.rules.update")) return;
    std::optional<Json> draft;
    if (runPolicy) {
        draft = runPolicy(_rules);
    } else {
        CirculationPolicyDialog dialog(_rules, _desk.activeLibraryId().value_or(""), this);
        if (dialog.exec() == QDialog::Accepted) draft = dialog.draft();
    }
    if (draft) save(*draft, true);
}

}  // namespace shelvora

#include "moc_borrowing_rules_view.cpp"
