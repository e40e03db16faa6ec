#include "features/members/presentation/member_form_inputs.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "core/utils/text.h"
#include "core/widgets/field_limits.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/required_field_label.h"
#include "features/members/domain/member_field_validation.h"
#include "features/members/domain/member_field_vocabulary.h"
#include "features/members/presentation/member_form_texts_access.h"
#include "features/setup_wizard/presentation/widgets/country_code_picker.h"

namespace shelvora {

namespace {

using InputJson = nlohmann::ordered_json;

QString memberInputText(const InputJson& value) { return QString::fromStdString(memberDisplayValue(value)); }

QString memberInputLabel(const MemberTypeField& field) {
    return QString::fromStdString(memberFieldLabel(field, LocalizationScope::current().language()));
}

// The label above an input, with the required mark.
QWidget* memberLabelledInput(const MemberTypeField& field, QWidget* input, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(new RequiredFieldLabel(memberInputLabel(field), field.required, box));
    input->setParent(box);
    layout->addWidget(input);
    box->setObjectName(QStringLiteral("member-field-") + QString::fromStdString(field.fieldKey));
    return box;
}

QWidget* memberSelectInput(const MemberTypeField& field, const InputJson& value, MemberValueChanged onChanged) {
    auto* box = new QComboBox;
    box->addItem(QString(), QString());
    for (const auto& option : field.options) box->addItem(memberChoiceText(option), QString::fromStdString(option));
    const QString current = memberInputText(value);
    if (!current.isEmpty()) {
        int index = box->findData(current);
        if (index < 0) {
            box->addItem(current, current);
            index = box->count() - 1;
        }
        box->setCurrentIndex(index);
    }
    QObject::connect(box, &QComboBox::currentIndexChanged, box, [box, onChanged] {
        onChanged(InputJson(box->currentData().toString().toStdString()));
    });
    return box;
}

QWidget* memberChipsInput(const MemberTypeField& field, const InputJson& value, MemberValueChanged onChanged) {
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto chosen = std::make_shared<std::vector<std::string>>();
    if (value.is_array()) {
        for (const auto& item : value) chosen->push_back(memberDisplayValue(item));
    }
    for (const auto& option : field.options) {
        auto* chip = new QPushButton(memberChoiceText(option), box);
        chip->setCheckable(true);
        chip->setAutoDefault(false);
        chip->setChecked(std::find(chosen->begin(), chosen->end(), option) != chosen->end());
        QObject::connect(chip, &QPushButton::toggled, box, [chosen, option, onChanged](bool on) {
            chosen->erase(std::remove(chosen->begin(), chosen->end(), option), chosen->end());
            if (on) chosen->push_back(option);
            onChanged(InputJson(*chosen));
        });
        layout->addWidget(chip);
    }
    layout->addStretch(1);
    return box;
}

QWidget* memberCheckboxInput(const MemberTypeField& field, const InputJson& value, MemberValueChanged onChanged) {
    auto* box = new QCheckBox(memberInputLabel(field));
    const std::string text = value.is_boolean() ? (value.get<bool>() ? "true" : "false") : memberDisplayValue(value);
    box->setChecked(text == "true" || text == "1");
    box->setObjectName(QStringLiteral("member-field-") + QString::fromStdString(field.fieldKey));
    QObject::connect(box, &QCheckBox::toggled, box, [onChanged](bool on) { onChanged(InputJson(on)); });
    return box;
}

QWidget* memberPhoneInput(const MemberTypeField& field, const InputJson& value, const Country& defaultCountry,
                    MemberValueChanged onChanged) {
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    const auto parts = memberPhoneParts(value);
    auto country = std::make_shared<Country>(
        parts ? CountryService::getByCodeOrDialingCode(parts->dialingCode, parts->countryIso, parts->country)
              : defaultCountry);
    auto* number = new QLineEdit(box);
    field_limits::limitField(number, "Phone", field_bounds::TextKind::Phone);
    number->setLayoutDirection(Qt::LeftToRight);
    number->setText(QString::fromStdString(parts ? parts->phone : memberDisplayValue(value)));
    number->setPlaceholderText(memberInputLabel(field));
    number->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 +()\\-]*")), number));
    number->setObjectName(QStringLiteral("member-phone-number"));
    const auto report = [country, number, onChanged] {
        onChanged(InputJson{{"phone", trim(number->text().toStdString())},
                            {"dialing_code", country->dialingCode},
                            {"country", country->name},
                            {"country_iso", country->isoCode()}});
    };
    QObject::connect(number, &QLineEdit::textEdited, box, report);
    // The picker shows the country it is given; the input keeps the choice and sets it again.
    auto shown = std::make_shared<QPointer<CountryCodePicker>>();
    auto* chooser = new CountryCodePicker(
        *country,
        [country, report, shown](const Country& picked) {
            *country = picked;
            if (*shown) (*shown)->setCountry(picked);
            report();
        },
        box);
    *shown = chooser;
    layout->addWidget(chooser);
    layout->addWidget(number, 1);
    box->setLayoutDirection(Qt::LeftToRight);
    return box;
}

// Shows the date in the user's pattern; a click opens a calendar from 1900-01-01 to 2100-01-01.
QWidget* memberDateInput(const MemberTypeField& field, const InputJson& value, MemberValueChanged onChanged) {
    auto* button = new QPushButton;
    button->setAutoDefault(false);
    const std::string iso = normalizeMemberDate(memberDisplayValue(value));
    button->setText(iso.empty() ? memberInputLabel(field) : QString::fromStdString(iso));
    button->setObjectName(QStringLiteral("member-date-input"));
    QObject::connect(button, &QPushButton::clicked, button, [button, onChanged] {
        QDialog picker(button);
        picker.setWindowTitle(memberFormText(&MemberFormTexts::chooseDate));
        auto* layout = new QVBoxLayout(&picker);
        auto* calendar = new QCalendarWidget(&picker);
        calendar->setDateRange(QDate(1900, 1, 1), QDate(2100, 1, 1));
        const auto shown = parseMemberIsoDate(button->text().toStdString());
        calendar->setSelectedDate(shown ? QDate(shown->year, shown->month, shown->day) : QDate::currentDate());
        layout->addWidget(calendar);
        QObject::connect(calendar, &QCalendarWidget::activated, &picker, &QDialog::accept);
        if (picker.exec() != QDialog::Accepted) return;
        const QDate date = calendar->selectedDate();
        const std::string chosen = memberDateToIso(CalendarDate{date.year(), date.month(), date.day()});
        button->setText(QString::fromStdString(chosen));
        onChanged(InputJson(chosen));
    });
    return button;
}

QWidget* memberTextInput(const MemberTypeField& field, const InputJson& value, MemberValueChanged onChanged) {
    if (field.inputType == "multiline") {
        auto* edit = new QPlainTextEdit;
        edit->setPlainText(memberInputText(value));
        field_limits::limitField(edit, memberInputLabel(field).toStdString(), field_bounds::TextKind::Notes);
        edit->setTabChangesFocus(true);
        edit->setMinimumHeight(3 * edit->fontMetrics().lineSpacing() + 12);
        edit->setMaximumHeight(5 * edit->fontMetrics().lineSpacing() + 12);
        QObject::connect(edit, &QPlainTextEdit::textChanged, edit,
                         [edit, onChanged] { onChanged(InputJson(edit->toPlainText().toStdString())); });
        return edit;
    }
    auto* edit = new QLineEdit;
    edit->setText(value.is_string() ? QString::fromStdString(value.get<std::string>()) : memberInputText(value));
    edit->setPlaceholderText(memberInputLabel(field));
    // The same bounds the store checks: e-mail 320, every other single line 255.
    field_limits::limitField(edit, memberInputLabel(field).toStdString(),
                             field.inputType == "email" ? field_bounds::TextKind::Email : field_bounds::TextKind::Name);
    if (field.inputType == "number") {
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), edit));
    }
    if (field.inputType == "email" || field.inputType == "number") edit->setLayoutDirection(Qt::LeftToRight);
    QObject::connect(edit, &QLineEdit::textEdited, edit,
                     [onChanged](const QString& text) { onChanged(InputJson(text.toStdString())); });
    return edit;
}

}  // namespace

QWidget* createMemberDynamicField(const MemberTypeField& field, const InputJson& value, const Country& defaultCountry,
                                  MemberValueChanged onChanged, QWidget* parent) {
    const std::string& type = field.inputType;
    if (type == "checkbox") {
        QWidget* box = memberCheckboxInput(field, value, std::move(onChanged));
        box->setParent(parent);
        return box;
    }
    QWidget* input = nullptr;
    if (type == "single_select") {
        input = memberSelectInput(field, value, std::move(onChanged));
    } else if (type == "multi_select") {
        input = memberChipsInput(field, value, std::move(onChanged));
    } else if (type == "phone") {
        input = memberPhoneInput(field, value, defaultCountry, std::move(onChanged));
    } else if (type == "date") {
        input = memberDateInput(field, value, std::move(onChanged));
    } else {
        input = memberTextInput(field, value, std::move(onChanged));
    }
    return memberLabelledInput(field, input, parent);
}

MemberLibraryPicker::MemberLibraryPicker(const std::vector<Library>& libraries, std::vector<std::string> selected,
                                         std::function<void(const std::vector<std::string>&)> onChanged, QWidget* parent)
    : QWidget(parent), _selected(std::move(selected)) {
    setObjectName(QStringLiteral("member-library-picker"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const auto& library : libraries) {
        auto* chip = new QPushButton(QString::fromStdString(library.name), this);
        chip->setObjectName(QStringLiteral("member-library-") + QString::fromStdString(library.id));
        chip->setCheckable(true);
        chip->setAutoDefault(false);
        chip->setChecked(std::find(_selected.begin(), _selected.end(), library.id) != _selected.end());
        connect(chip, &QPushButton::toggled, this, [this, id = library.id, onChanged](bool on) {
            _selected.erase(std::remove(_selected.begin(), _selected.end(), id), _selected.end());
            if (on) _selected.push_back(id);
            onChanged(_selected);
        });
        layout->addWidget(chip);
    }
    layout->addStretch(1);
}

MemberGeneratedField::MemberGeneratedField(Kind kind, const QString& label, bool required,
                                           std::function<void(const QString&)> onChanged,
                                           std::function<void()> openSettings, QWidget* parent)
    : QWidget(parent), _kind(kind), _label(label) {
    setObjectName(kind == Kind::MemberId ? QStringLiteral("member-id-field") : QStringLiteral("member-email-field"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(new RequiredFieldLabel(label, required, this));
    auto* row = new QHBoxLayout;
    _input = new QLineEdit(this);
    field_limits::limitField(_input, kind == Kind::MemberId ? field_bounds::TextKind::Name : field_bounds::TextKind::Email);
    _input->setLayoutDirection(Qt::LeftToRight);
    _input->setObjectName(kind == Kind::MemberId ? QStringLiteral("member-id-input") : QStringLiteral("member-email-input"));
    connect(_input, &QLineEdit::textEdited, this, [onChanged](const QString& text) { onChanged(text); });
    if (kind == Kind::MemberId) {
        // A card number scanned into a typed member id ends with Enter: move on, never save.
        connect(_input, &QLineEdit::returnPressed, this, [this] {
            if (_generated) return;
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QCoreApplication::sendEvent(_input, &tab);
        });
    }
    row->addWidget(_input, 1);
    _badge = new QLabel(memberFormText(&MemberFormTexts::autoBadge), this);
    _badge->setObjectName(QStringLiteral("member-generated-badge"));
    _badge->setToolTip(memberFormText(&MemberFormTexts::generatedBadgeTooltip));
    _badge->hide();
    row->addWidget(_badge);
    if (openSettings) {
        _settings = new QToolButton(this);
        _settings->setText(QStringLiteral("⚙"));
        _settings->setToolTip(memberFormText(kind == Kind::MemberId ? &MemberFormTexts::memberIdSettings
                                                                     : &MemberFormTexts::memberEmailSettings));
        connect(_settings, &QToolButton::clicked, this, [openSettings] { openSettings(); });
        row->addWidget(_settings);
    }
    layout->addLayout(row);
}

void MemberGeneratedField::display(const QString& text, bool generated) {
    _generated = generated;
    _input->setReadOnly(generated);
    _input->setPlaceholderText(generated ? memberFormText(&MemberFormTexts::autoGeneratedOnSave) : _label);
    _badge->setVisible(generated);
    if (_input->text() == text) return;
    if (_kind == Kind::MemberId && !generated && _input->hasFocus()) return;
    _input->setText(text);
    _input->setCursorPosition(static_cast<int>(text.size()));
}

}  // namespace shelvora

#include "moc_member_form_inputs.cpp"
