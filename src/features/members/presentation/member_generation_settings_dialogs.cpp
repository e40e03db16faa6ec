#include "features/members/presentation/member_generation_settings_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <functional>

#include "features/members/domain/member_generation_settings.h"
#include "features/members/presentation/member_form_texts_access.h"
#include "core/widgets/field_limits.h"

namespace shelvora {

namespace {

// The two mode buttons; `onAuto` gets true for "Auto generate".
QWidget* memberGenerationModeButtons(QWidget* parent, bool isAuto, std::function<void(bool)> onAuto) {
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* manual = new QPushButton(memberFormText(&MemberFormTexts::manual), box);
    auto* generated = new QPushButton(memberFormText(&MemberFormTexts::autoGenerate), box);
    manual->setObjectName(QStringLiteral("generation-mode-manual"));
    generated->setObjectName(QStringLiteral("generation-mode-auto"));
    for (auto* button : {manual, generated}) {
        button->setCheckable(true);
        button->setAutoDefault(false);
        row->addWidget(button);
    }
    manual->setChecked(!isAuto);
    generated->setChecked(isAuto);
    QObject::connect(manual, &QPushButton::clicked, box, [manual, generated, onAuto] {
        manual->setChecked(true);
        generated->setChecked(false);
        onAuto(false);
    });
    QObject::connect(generated, &QPushButton::clicked, box, [manual, generated, onAuto] {
        manual->setChecked(false);
        generated->setChecked(true);
        onAuto(true);
    });
    return box;
}

QLineEdit* memberSettingsTextInput(QWidget* parent, const QString& text, std::function<void(const QString&)> onChanged,
                             bool digitsOnly = false) {
    auto* edit = new QLineEdit(text, parent);
    field_limits::limitField(edit, field_bounds::TextKind::Name);
    edit->setLayoutDirection(Qt::LeftToRight);
    if (digitsOnly) edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    QObject::connect(edit, &QLineEdit::textEdited, edit, [onChanged](const QString& value) { onChanged(value); });
    return edit;
}

long long memberSettingsNumber(const QString& text) {
    bool ok = false;
    const long long value = text.left(15).toLongLong(&ok);
    return ok ? value : 0;
}

// Cancel and Save at the bottom of a settings dialog; Save runs `onSave`.
void addMemberSettingsButtons(QDialog* dialog, QVBoxLayout* layout, std::function<void()> onSave) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* cancel = new QPushButton(memberFormText(&MemberFormTexts::cancel), dialog);
    auto* save = new QPushButton(memberFormText(&MemberFormTexts::save), dialog);
    save->setObjectName(QStringLiteral("generation-settings-save"));
    cancel->setAutoDefault(false);
    save->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(save, &QPushButton::clicked, dialog, [onSave] { onSave(); });
    row->addWidget(cancel);
    row->addWidget(save);
    layout->addLayout(row);
}

}  // namespace

MemberIdSettingsDialog::MemberIdSettingsDialog(MemberIdSettings settings, std::optional<MemberType> type,
                                               QWidget* parent)
    : QDialog(parent), _settings(std::move(settings)), _type(std::move(type)) {
    setObjectName(QStringLiteral("member-id-settings-dialog"));
    setWindowTitle(memberFormText(&MemberFormTexts::memberIdSettings));
    setMaximumWidth(720);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memberGenerationModeButtons(this, _settings.mode == "auto", [this](bool on) {
        _settings.mode = on ? "auto" : "manual";
        refresh();
    }));
    _preview = new QLabel(this);
    _preview->setObjectName(QStringLiteral("generation-preview"));
    _preview->setLayoutDirection(Qt::LeftToRight);
    layout->addWidget(_preview);

    _autoFields = new QWidget(this);
    auto* form = new QFormLayout(_autoFields);
    const auto edit = [this](auto apply) {
        return [this, apply](const QString& text) {
            apply(text);
            _settings = cleanMemberIdSettings(_settings);
            refresh();
        };
    };
    form->addRow(memberFormText(&MemberFormTexts::startingNumber),
                 memberSettingsTextInput(_autoFields, QString::number(_settings.startingNumber),
                                   edit([this](const QString& t) { _settings.startingNumber = memberSettingsNumber(t); }), true));
    form->addRow(memberFormText(&MemberFormTexts::totalDigits),
                 memberSettingsTextInput(_autoFields, QString::number(_settings.totalDigits),
                                   edit([this](const QString& t) { _settings.totalDigits = memberSettingsNumber(t); }), true));
    form->addRow(memberFormText(&MemberFormTexts::prefix),
                 memberSettingsTextInput(_autoFields, QString::fromStdString(_settings.prefix),
                                   edit([this](const QString& t) { _settings.prefix = t.toStdString(); })));
    form->addRow(memberFormText(&MemberFormTexts::postfix),
                 memberSettingsTextInput(_autoFields, QString::fromStdString(_settings.postfix),
                                   edit([this](const QString& t) { _settings.postfix = t.toStdString(); })));
    auto* useCode = new QCheckBox(memberFormText(&MemberFormTexts::useMemberTypeCode), _autoFields);
    useCode->setChecked(_settings.useMemberTypeCode);
    connect(useCode, &QCheckBox::toggled, this, [this](bool on) {
        _settings.useMemberTypeCode = on;
        refresh();
    });
    form->addRow(useCode);
    _typeCodeFields = new QWidget(_autoFields);
    auto* codeForm = new QFormLayout(_typeCodeFields);
    codeForm->setContentsMargins(0, 0, 0, 0);
    codeForm->addRow(memberFormText(&MemberFormTexts::typeCodeCharacters),
                     memberSettingsTextInput(_typeCodeFields, QString::number(_settings.memberTypeChars),
                                       edit([this](const QString& t) { _settings.memberTypeChars = memberSettingsNumber(t); }), true));
    form->addRow(_typeCodeFields);
    // The separator joins every part, with or without the type code.
    form->addRow(memberFormText(&MemberFormTexts::separator),
                 memberSettingsTextInput(_autoFields, QString::fromStdString(_settings.separator),
                                   edit([this](const QString& t) { _settings.separator = t.toStdString(); })));
    layout->addWidget(_autoFields);
    addMemberSettingsButtons(this, layout, [this] {
        _result = cleanMemberIdSettings(_settings);
        accept();
    });
    refresh();
}

QString MemberIdSettingsDialog::previewText() const { return _preview->text(); }

void MemberIdSettingsDialog::refresh() {
    _preview->setText(QString::fromStdString(memberIdSettingsDialogPreview(_settings, _type ? &*_type : nullptr)));
    _autoFields->setVisible(_settings.mode == "auto");
    _typeCodeFields->setEnabled(_settings.useMemberTypeCode);
}

MemberEmailSettingsDialog::MemberEmailSettingsDialog(const MemberEmailSettings& settings, std::optional<MemberType> type,
                                                     QWidget* parent)
    : QDialog(parent), _settings(normalizeMemberEmailSettings(settings)), _type(std::move(type)) {
    setObjectName(QStringLiteral("member-email-settings-dialog"));
    setWindowTitle(memberFormText(&MemberFormTexts::memberEmailSettings));
    setMaximumWidth(720);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memberGenerationModeButtons(this, _settings.mode == "auto", [this](bool on) {
        _settings.mode = on ? "auto" : "manual";
        refresh();
    }));
    _preview = new QLabel(this);
    _preview->setObjectName(QStringLiteral("generation-preview"));
    _preview->setLayoutDirection(Qt::LeftToRight);
    layout->addWidget(_preview);

    _autoFields = new QWidget(this);
    auto* form = new QFormLayout(_autoFields);
    const auto edit = [this](auto apply) {
        return [this, apply](const QString& text) {
            apply(text);
            _settings = normalizeMemberEmailSettings(_settings);
            refresh();
        };
    };
    form->addRow(memberFormText(&MemberFormTexts::emailDomain),
                 memberSettingsTextInput(_autoFields, QString::fromStdString(_settings.domainBase),
                                   edit([this](const QString& t) { _settings.domainBase = t.toStdString(); })));
    auto* suffix = new QComboBox(_autoFields);
    suffix->addItem(QStringLiteral(".local"), QStringLiteral("local"));
    suffix->addItem(QStringLiteral(".auto"), QStringLiteral("auto"));
    suffix->setCurrentIndex(_settings.domainSuffix == "auto" ? 1 : 0);
    connect(suffix, &QComboBox::currentIndexChanged, this, [this, suffix] {
        _settings.domainSuffix = suffix->currentData().toString().toStdString();
        _settings = normalizeMemberEmailSettings(_settings);
        refresh();
    });
    form->addRow(memberFormText(&MemberFormTexts::emailSuffix), suffix);
    auto* source = new QComboBox(_autoFields);
    source->addItem(memberFormText(&MemberFormTexts::sourceMemberName), QStringLiteral("name"));
    source->addItem(memberFormText(&MemberFormTexts::sourceMemberId), QStringLiteral("member_id"));
    source->setCurrentIndex(_settings.source == "member_id" ? 1 : 0);
    connect(source, &QComboBox::currentIndexChanged, this, [this, source] {
        _settings.source = source->currentData().toString().toStdString();
        refresh();
    });
    form->addRow(memberFormText(&MemberFormTexts::generateFrom), source);
    form->addRow(memberFormText(&MemberFormTexts::separator),
                 memberSettingsTextInput(_autoFields, QString::fromStdString(_settings.separator),
                                   edit([this](const QString& t) { _settings.separator = t.toStdString(); })));
    form->addRow(memberFormText(&MemberFormTexts::duplicateSerialDigits),
                 memberSettingsTextInput(_autoFields, QString::number(_settings.serialDigits),
                                   edit([this](const QString& t) { _settings.serialDigits = memberSettingsNumber(t); }), true));
    layout->addWidget(_autoFields);
    addMemberSettingsButtons(this, layout, [this] {
        _result = normalizeMemberEmailSettings(_settings);
        accept();
    });
    refresh();
}

QString MemberEmailSettingsDialog::previewText() const { return _preview->text(); }

void MemberEmailSettingsDialog::refresh() {
    const std::string typeName = _type ? _type->name : std::string();
    _preview->setText(QString::fromStdString(memberEmailSettingsDialogPreview(_settings, typeName)));
    _autoFields->setVisible(_settings.mode == "auto");
}

}  // namespace shelvora

#include "moc_member_generation_settings_dialogs.cpp"
