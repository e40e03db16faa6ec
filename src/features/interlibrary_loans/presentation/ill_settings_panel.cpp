#include "features/interlibrary_loans/presentation/ill_settings_panel.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/localization/ill_page_texts.h"
#include "core/theme/app_theme.h"
#include "core/utils/money_amount.h"
#include "core/utils/text.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/localization_scope.h"
#include "features/interlibrary_loans/domain/ill_page_rules.h"
#include "core/widgets/field_limits.h"
#include "core/widgets/reading_side.h"

namespace shelvora {
namespace {

using Json = IllSettingsPanel::Json;

constexpr const char* kIllFlags[4] = {"enabled", "allow_renewals", "renewal_approval_required",
                                      "tracking_number_required"};
constexpr const char* kIllFields[8] = {"request_validity_days",       "default_due_days",
                                       "maximum_renewals",            "default_borrowing_fee_minor",
                                       "default_lending_fee_minor",   "default_shipping_fee_minor",
                                       "currency_code",               "default_carrier"};
constexpr const char* kIllEvents[11] = {"ill_request_created",  "ill_request_approved",  "ill_request_rejected",
                                        "ill_shipment_sent",    "ill_shipment_received", "ill_due_approaching",
                                        "ill_overdue",          "ill_renewal_requested", "ill_renewal_approved",
                                        "ill_renewal_rejected", "ill_transaction_completed"};

const IllPageTexts& illPanelTexts() { return illPageTexts(LocalizationScope::current().language()); }
QString illPanelText(std::string_view text) { return LocalizationScope::text(text); }

bool illNumericKey(const std::string& key) {
    return key.find("days") != std::string::npos || key.find("renewals") != std::string::npos;
}

// Fees are kept in minor units and typed as money ("5.00").
bool illFeeKey(const std::string& key) { return key.find("_fee_minor") != std::string::npos; }

// A stored fee as the field shows it: minor units as money, anything else as it is.
QString illFeeText(const Json& value) {
    if (value.is_number_integer()) return QString::fromStdString(moneyMinorText(value.get<long long>()));
    if (value.is_string()) {
        if (const auto minor = ill_page::wholeNumber(value.get<std::string>())) {
            return QString::fromStdString(moneyMinorText(*minor));
        }
        return QString::fromStdString(value.get<std::string>());
    }
    return QString();
}

// The text form of a map: entries in order, values written as text.
std::string illFormText(const Json& map) {
    std::string text;
    for (const auto& [key, value] : map.items()) text += key + "=" + (value.is_string() ? value.get<std::string>() : value.dump()) + ";";
    return text;
}

}  // namespace

IllSettingsPanel::IllSettingsPanel(std::function<void(const Json& form)> onSave, QWidget* parent)
    : QWidget(parent), _onSave(std::move(onSave)) {
    build();
}

std::optional<Json> IllSettingsPanel::formFrom(const std::optional<Json>& settings) {
    if (!settings || !settings->is_object()) return std::nullopt;
    Json form = *settings;
    for (const char* flag : kIllFlags) {
        const Json value = form.value(flag, Json());
        form[flag] = ill_page::isTrue(value) || (value.is_string() && value.get<std::string>() == "1");
    }
    return form;
}

void IllSettingsPanel::build() {
    const IllPageTexts& t = illPanelTexts();
    _stack = new QStackedLayout(this);
    _loadingText = new QLabel(illPanelText(t.loading), this);
    _loadingText->setAlignment(Qt::AlignCenter);
    _stack->addWidget(_loadingText);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    _card = new QFrame(scroll);
    _card->setObjectName(QStringLiteral("ill-settings-card"));
    auto* column = new QVBoxLayout(_card);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(8);
    for (int index = 0; index < 4; ++index) {
        auto* box = new QCheckBox(illPanelText(t.switches[index]), _card);
        box->setObjectName(QStringLiteral("ill-settings-%1").arg(QString::fromLatin1(kIllFlags[index])));
        const std::string key = kIllFlags[index];
        connect(box, &QCheckBox::toggled, this, [this, key](bool on) {
            if (_filling || !_form) return;
            (*_form)[key] = on;
            refresh();
        });
        column->addWidget(box);
        _switches.emplace_back(key, box);
    }
    auto* fields = new QWidget(_card);
    auto* flow = new FlowLayout(fields, 16, 16);
    for (int index = 0; index < 8; ++index) {
        const std::string key = kIllFields[index];
        auto* box = new QWidget(fields);
        box->setFixedWidth(300);
        auto* lines = new QVBoxLayout(box);
        lines->setContentsMargins(0, 0, 0, 0);
        auto* caption = new QLabel(illPanelText(t.fields[index]), box);
        keepOnReadingSide(caption);
        lines->addWidget(caption);
        auto* edit = new QLineEdit(box);
        field_limits::limitField(edit, field_bounds::TextKind::Name);
        edit->setObjectName(QString::fromStdString("ill-settings-" + key));
        if (illNumericKey(key)) edit->setInputMethodHints(Qt::ImhDigitsOnly);
        lines->addWidget(edit);
        if (illFeeKey(key)) {
            edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            edit->setPlaceholderText(QStringLiteral("0.00"));
            edit->setMaxLength(20);
            auto* problem = new QLabel(box);
            problem->setObjectName(QString::fromStdString("ill-settings-" + key + "-error"));
            problem->setWordWrap(true);
            problem->setStyleSheet(QStringLiteral("color: #DC2626;"));
            keepOnReadingSide(problem);
            problem->hide();
            lines->addWidget(problem);
            _feeErrors.emplace_back(key, problem);
        }
        connect(edit, &QLineEdit::textEdited, this, [this, key](const QString& text) {
            if (!_form) return;
            if (illFeeKey(key)) {
                const std::string typed = text.toStdString();
                const auto minor = parseMoneyMinor(typed);
                if (minor || trim(typed).empty()) {
                    (*_form)[key] = minor.value_or(0);
                    _unreadableFees.erase(key);
                } else {
                    _unreadableFees.insert(key);
                }
            } else if (illNumericKey(key)) {
                (*_form)[key] = ill_page::wholeNumber(text.toStdString()).value_or(0);
            } else {
                (*_form)[key] = text.toStdString();
            }
            refresh();
        });
        flow->addWidget(box);
        _fields.emplace_back(key, edit);
    }
    column->addWidget(fields);
    column->addSpacing(20);
    auto* heading = new QLabel(illPanelText(t.sections[7]), _card);
    AppTheme::setTextRole(heading, TextRole::TitleMedium);
    column->addWidget(heading);
    auto* note = new QLabel(illPanelText(t.eventsNote), _card);
    note->setWordWrap(true);
    AppTheme::setTextRole(note, TextRole::LabelSmall);
    column->addWidget(note);
    auto* events = new QWidget(_card);
    auto* eventFlow = new FlowLayout(events, 12, 8);
    for (int index = 0; index < 11; ++index) {
        const std::string event = kIllEvents[index];
        auto* box = new QCheckBox(illPanelText(t.events[index]), events);
        box->setObjectName(QString::fromStdString("ill-settings-event-" + event));
        box->setFixedWidth(300);
        connect(box, &QCheckBox::toggled, this, [this, event](bool on) {
            if (_filling || !_form) return;
            Json list = _form->contains("notification_events") && (*_form)["notification_events"].is_array()
                            ? (*_form)["notification_events"]
                            : Json::array();
            Json next = Json::array();
            bool present = false;
            for (const Json& entry : list) {
                if (entry == event) {
                    present = true;
                    if (!on) continue;
                }
                next.push_back(entry);
            }
            if (on && !present) next.push_back(event);
            (*_form)["notification_events"] = next;
            refresh();
        });
        eventFlow->addWidget(box);
        _events.emplace_back(event, box);
    }
    column->addWidget(events);
    column->addSpacing(20);
    _save = new QPushButton(illPanelText(t.save), _card);
    _save->setObjectName(QStringLiteral("ill-settings-save"));
    AppTheme::setButtonVariant(_save, ButtonVariant::Primary);
    connect(_save, &QPushButton::clicked, this, [this] {
        if (_form && _onSave) _onSave(*_form);
    });
    column->addWidget(_save, 0, Qt::AlignTrailing);
    column->addStretch(1);
    scroll->setWidget(_card);
    _stack->addWidget(scroll);
    refresh();
}

void IllSettingsPanel::setState(const std::optional<Json>& settings, bool loading, bool saving, bool mayManage) {
    _loading = loading;
    _saving = saving;
    _mayManage = mayManage;
    if (settings != _settings || (!_form && settings)) {
        _settings = settings;
        _form = formFrom(settings);
        fillControls();
    }
    refresh();
}

void IllSettingsPanel::fillControls() {
    if (!_form) return;
    _filling = true;
    for (auto& [key, box] : _switches) box->setChecked((*_form)[key].get<bool>());
    _unreadableFees.clear();
    for (auto& [key, edit] : _fields) {
        const auto it = _form->find(key);
        if (illFeeKey(key)) {
            edit->setText(it == _form->end() ? QString() : illFeeText(*it));
            continue;
        }
        edit->setText(it == _form->end() || it->is_null()
                          ? QString()
                          : QString::fromStdString(it->is_string() ? it->get<std::string>() : it->dump()));
    }
    const Json events = _form->value("notification_events", Json::array());
    for (auto& [event, box] : _events) {
        bool ticked = false;
        if (events.is_array()) {
            for (const Json& entry : events) ticked = ticked || entry == event;
        }
        box->setChecked(ticked);
    }
    _filling = false;
}

void IllSettingsPanel::refresh() {
    const IllPageTexts& t = illPanelTexts();
    _stack->setCurrentIndex(_form ? 1 : 0);
    _loadingText->setText(_loading ? illPanelText(t.loading) : QString());
    const bool editable = _mayManage && !_saving;
    for (auto& entry : _switches) entry.second->setEnabled(editable);
    for (auto& entry : _fields) entry.second->setEnabled(editable);
    for (auto& entry : _events) entry.second->setEnabled(editable);
    _save->setText(illPanelText(_saving ? t.saving : t.save));
    for (auto& [key, problem] : _feeErrors) {
        problem->setText(illPanelText(t.feeInvalid));
        problem->setVisible(_unreadableFees.count(key) > 0);
    }
    _save->setEnabled(!_saving && _form && _settings && _unreadableFees.empty() &&
                      illFormText(*_form) != illFormText(*_settings));
}

QCheckBox* IllSettingsPanel::switchBox(const std::string& key) const {
    for (const auto& [name, box] : _switches) {
        if (name == key) return box;
    }
    return nullptr;
}

QLineEdit* IllSettingsPanel::field(const std::string& key) const {
    for (const auto& [name, edit] : _fields) {
        if (name == key) return edit;
    }
    return nullptr;
}

QCheckBox* IllSettingsPanel::eventBox(const std::string& event) const {
    for (const auto& [name, box] : _events) {
        if (name == event) return box;
    }
    return nullptr;
}

}  // namespace shelvora

#include "moc_ill_settings_panel.cpp"
