#include "features/setup_wizard/presentation/steps/registration_step.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/config/app_config.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "features/setup_wizard/presentation/setup_save_queue.h"
#include "features/setup_wizard/presentation/widgets/country_code_picker.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

// Only the digits of typed or pasted text, in order.
QString digitsOf(const QString& text) {
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
    }
    return digits;
}

}  // namespace

RegistrationStep::RegistrationStep(SetupStepContext& context, QWidget* parent) : SetupStepView(context, parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 0, 32, 0);
    layout->setSpacing(0);
    addHeading(layout);

    const AppConfig& c = config();
    _name = makeSetupTextField(QStringLiteral("name_field"), this);
    _designation = makeSetupTextField(QStringLiteral("designation_field"), this);
    _phone = makeSetupTextField(QStringLiteral("phone_field"), this);
    _email = makeSetupTextField(QStringLiteral("email_field"), this);
    field_limits::limitField(_name.edit, field_bounds::TextKind::Name);
    field_limits::limitField(_designation.edit, field_bounds::TextKind::Name);
    field_limits::limitField(_phone.edit, field_bounds::TextKind::Phone);
    field_limits::limitField(_email.edit, field_bounds::TextKind::Email);
    _phone.edit->setInputMethodHints(Qt::ImhDigitsOnly);
    _email.edit->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    setTextQuietly(_name.edit, QString::fromStdString(c.adminName()));
    setTextQuietly(_designation.edit, QString::fromStdString(c.adminDesignation()));
    setTextQuietly(_phone.edit, QString::fromStdString(c.adminPhone()));
    setTextQuietly(_email.edit, QString::fromStdString(c.adminEmail()));
    _country = CountryService::getByCodeOrDialingCode(c.adminDialingCode(), c.adminCountryIso());

    auto* prefixBox = new QWidget(this);
    auto* prefixColumn = new QVBoxLayout(prefixBox);
    prefixColumn->setContentsMargins(0, 0, 0, 0);
    prefixColumn->setSpacing(6);
    _prefixLabel = new QLabel(prefixBox);
    _prefixLabel->setFont(AppTheme::textFont(13, QFont::DemiBold));
    _picker = new CountryCodePicker(_country, [this](const Country& picked) {
        _country = picked;
        _picker->setCountry(picked);
        updateConfig();
    }, prefixBox);
    _prefixLabel->setBuddy(_picker);
    prefixColumn->addWidget(_prefixLabel);
    prefixColumn->addWidget(_picker);

    auto* phoneRow = new QHBoxLayout;
    phoneRow->setSpacing(8);
    phoneRow->addWidget(prefixBox, 3, Qt::AlignTop);
    phoneRow->addWidget(_phone.box, 4, Qt::AlignTop);

    layout->addWidget(_name.box);
    layout->addSpacing(16);
    layout->addWidget(_designation.box);
    layout->addSpacing(16);
    layout->addLayout(phoneRow);
    layout->addSpacing(16);
    layout->addWidget(_email.box);
    layout->addStretch();
    // The dialing code stands before the phone number on screen; Tab visits them in that order.
    setTabOrder(_designation.edit, _picker);
    setTabOrder(_picker, _phone.edit);
    setTabOrder(_phone.edit, _email.edit);

    // Attached after filling, so the filling stores nothing.
    for (QLineEdit* edit : {_name.edit, _designation.edit, _email.edit}) {
        connect(edit, &QLineEdit::textEdited, this, [this] { updateConfig(); });
    }
    connect(_phone.edit, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString digits = digitsOf(text);
        if (digits != text) {
            const int cursor = static_cast<int>(digitsOf(text.left(_phone.edit->cursorPosition())).size());
            setTextQuietly(_phone.edit, digits);
            _phone.edit->setCursorPosition(cursor);
        }
        updateConfig();
    });
    retranslate();
}

void RegistrationStep::updateConfig() {
    RegistrationUpdate update{
        .name = _name.edit->text().trimmed().toStdString(),
        .designation = _designation.edit->text().trimmed().toStdString(),
        .email = _email.edit->text().trimmed().toStdString(),
        .phone = _phone.edit->text().trimmed().toStdString(),
        .dialingCode = _country.dialingCode,
        .countryName = _country.name,
        .countryIso = _country.isoCode(),
    };
    AppConfig& c = config();
    saves().post(QStringLiteral("registration"), [&c, update] { c.updateRegistration(update); });
}

void RegistrationStep::retranslate() {
    const SetupWizardTexts& t = texts();
    _title->setText(LocalizationScope::text(t.adminTitle));
    _subtitle->setText(LocalizationScope::text(t.adminSubtitle));
    _name.label->setText(LocalizationScope::text(t.fullName));
    _designation.label->setText(LocalizationScope::text(t.designation));
    _prefixLabel->setText(LocalizationScope::text(t.prefix));
    _phone.label->setText(LocalizationScope::text(t.phoneNumber));
    _email.label->setText(LocalizationScope::text(t.emailAddress));
}

}  // namespace shelvora

#include "moc_registration_step.cpp"
