#include "features/settings/presentation/backup_settings_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/localization/database_backup_texts.h"
#include "core/localization/restore_texts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/required_field_label.h"
#include "features/settings/domain/database_backup_labels.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

using LocalizationScope::text;

QLabel* settingsFieldLabel(const QString& caption, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    AppTheme::setTextRole(label, TextRole::BodyMedium);
    return label;
}

// A digits-only field: letters are refused, and a cleared field leaves the last number in force.
QLineEdit* settingsNumberField(int value, QWidget* parent, std::function<void(int)> onNumber) {
    auto* field = new QLineEdit(QString::number(value), parent);
    field_limits::limitField(field, field_bounds::TextKind::Number);
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), field));
    QObject::connect(field, &QLineEdit::textEdited, field, [onNumber = std::move(onNumber)](const QString& typed) {
        bool ok = false;
        const int number = typed.toInt(&ok);
        if (ok) onNumber(number);
    });
    return field;
}

QString settingsTimeText(int hour, int minute) {
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

}  // namespace

BackupSettingsDialog::BackupSettingsDialog(const BackupConfiguration& initial, const DatabaseBackupTexts& texts,
                                           ChooseFolder chooseFolder, PickTime pickTime, QWidget* parent)
    : QDialog(parent),
      _initial(initial),
      _edited(initial),
      _texts(texts),
      _chooseFolder(std::move(chooseFolder)),
      _pickTime(std::move(pickTime)) {
    setObjectName(QStringLiteral("backup-settings-dialog"));
    setWindowTitle(text(texts.backupSettings));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 20);
    auto* title = new QLabel(text(texts.backupSettings), this);
    AppTheme::setTextRole(title, TextRole::TitleLarge);
    outer->addWidget(title);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    content->setMaximumWidth(620);
    auto* form = new QVBoxLayout(content);
    form->setContentsMargins(0, 8, 0, 8);
    form->setSpacing(14);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    _enabled = new QCheckBox(text(texts.automaticBackup), content);
    _enabled->setChecked(_edited.enabled);
    connect(_enabled, &QCheckBox::toggled, this, [this](bool on) {
        _edited.enabled = on;
        apply();
    });
    form->addWidget(_enabled);

    _type = new AppSelectField<BackupType>(
        {.label = text(texts.backupType), .required = true, .labelAbove = true},
        {{BackupType::Database, text(texts.databaseOnly)}, {BackupType::Full, text(texts.fullBackup)}}, _edited.type,
        [this](std::optional<BackupType> value) {
            if (value) _edited.type = *value;
            _type->setValue(_edited.type);
            apply();
        },
        content);
    form->addWidget(_type);

    _frequency = new AppSelectField<BackupFrequency>(
        {.label = text(texts.backupFrequency), .required = true, .labelAbove = true},
        {{BackupFrequency::Hourly, text(texts.everyHour)},
         {BackupFrequency::EveryHours, text(texts.everyXHours)},
         {BackupFrequency::Daily, text(texts.daily)},
         {BackupFrequency::Weekly, text(texts.weekly)}},
        _edited.frequency,
        [this](std::optional<BackupFrequency> value) {
            if (value) _edited.frequency = *value;
            _frequency->setValue(_edited.frequency);
            apply();
        },
        content);
    form->addWidget(_frequency);

    _intervalRow = new QWidget(content);
    auto* intervalLayout = new QVBoxLayout(_intervalRow);
    intervalLayout->setContentsMargins(0, 0, 0, 0);
    intervalLayout->addWidget(settingsFieldLabel(text(texts.hoursBetween), _intervalRow));
    _interval = settingsNumberField(_edited.intervalHours, _intervalRow, [this](int hours) {
        _edited.intervalHours = hours;
        apply();
    });
    _interval->setObjectName(QStringLiteral("backup-settings-interval"));
    intervalLayout->addWidget(_interval);
    form->addWidget(_intervalRow);

    _dayTimeRow = new QWidget(content);
    auto* dayTime = new QHBoxLayout(_dayTimeRow);
    dayTime->setContentsMargins(0, 0, 0, 0);
    dayTime->setSpacing(12);
    _dayBox = new QWidget(_dayTimeRow);
    auto* dayLayout = new QVBoxLayout(_dayBox);
    dayLayout->setContentsMargins(0, 0, 0, 0);
    std::vector<AppSelectItem<int>> days;
    for (int day = 1; day <= 7; ++day) {
        days.push_back({day, QString::fromStdString(database_backup_labels::weekday(day, texts))});
    }
    // A hand-edited day outside 1..7 matches no item, so the field shows none.
    _day = new AppSelectField<int>({.label = text(texts.day), .labelAbove = true}, days, _edited.weekday,
                                   [this](std::optional<int> value) {
                                       if (value) _edited.weekday = *value;
                                       _day->setValue(_edited.weekday);
                                       apply();
                                   },
                                   _dayBox);
    dayLayout->addWidget(_day);
    dayTime->addWidget(_dayBox, 1);
    auto* timeBox = new QWidget(_dayTimeRow);
    auto* timeLayout = new QVBoxLayout(timeBox);
    timeLayout->setContentsMargins(0, 0, 0, 0);
    timeLayout->addWidget(settingsFieldLabel(text(texts.time), timeBox));
    _time = new QPushButton(timeBox);
    _time->setObjectName(QStringLiteral("backup-settings-time"));
    AppTheme::setButtonVariant(_time, ButtonVariant::Secondary);
    connect(_time, &QPushButton::clicked, this, &BackupSettingsDialog::pickTime);
    timeLayout->addWidget(_time);
    dayTime->addWidget(timeBox, 1);
    form->addWidget(_dayTimeRow);

    form->addWidget(settingsFieldLabel(text(texts.backupLocation), content));
    auto* locationRow = new QHBoxLayout;
    _location = new QLineEdit(QString::fromStdString(_edited.location), content);
    _location->setObjectName(QStringLiteral("backup-settings-location"));
    _location->setReadOnly(true);
    auto* browseButton = new QPushButton(text(texts.browse), content);
    AppTheme::setButtonVariant(browseButton, ButtonVariant::Secondary);
    connect(browseButton, &QPushButton::clicked, this, &BackupSettingsDialog::browse);
    locationRow->addWidget(_location, 1);
    locationRow->addWidget(browseButton);
    form->addLayout(locationRow);

    form->addWidget(settingsFieldLabel(text(texts.keepPrevious), content));
    _retention = settingsNumberField(_edited.retentionCount, content, [this](int count) {
        _edited.retentionCount = count;
        apply();
    });
    _retention->setObjectName(QStringLiteral("backup-settings-retention"));
    form->addWidget(_retention);
    auto* explanation = new QLabel(text(texts.keepExplanation), content);
    explanation->setWordWrap(true);
    AppTheme::setTextRole(explanation, TextRole::LabelSmall);
    form->addWidget(explanation);
    form->addStretch();
    _content = content;
    _form = form;

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(text(texts.cancel), this);
    AppTheme::setButtonVariant(cancel, ButtonVariant::Secondary);
    _save = new QPushButton(text(texts.saveSettings), this);
    _save->setObjectName(QStringLiteral("backup-settings-save"));
    AppTheme::setButtonVariant(_save, ButtonVariant::Primary);
    buttons->addWidget(cancel);
    buttons->addWidget(_save);
    outer->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_save, &QPushButton::clicked, this, &QDialog::accept);

    resize(560, 700);
    apply();
}

void BackupSettingsDialog::offerRecoveryKey(RecoveryKeyDialog::Reveal reveal) {
    if (_reveal || !reveal) return;
    _reveal = std::move(reveal);
    const auto& t = restoreTexts(LocalizationScope::current().language());
    auto* section = new QWidget(_content);
    section->setObjectName(QStringLiteral("backup-settings-recovery-key"));
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(6);
    auto* heading = new QLabel(text(t.keyTitle), section);
    AppTheme::setTextRole(heading, TextRole::TitleMedium);
    auto* advice = new QLabel(text(t.keyAdvice), section);
    advice->setWordWrap(true);
    AppTheme::setTextRole(advice, TextRole::LabelSmall);
    auto* show = new QPushButton(text(t.keyShow), section);
    show->setObjectName(QStringLiteral("backup-settings-show-key"));
    AppTheme::setButtonVariant(show, ButtonVariant::Secondary);
    show->setAutoDefault(false);
    connect(show, &QPushButton::clicked, this, &BackupSettingsDialog::openRecoveryKey);
    layout->addWidget(heading);
    layout->addWidget(advice);
    layout->addWidget(show, 0, Qt::AlignLeading);
    _form->insertWidget(_form->count() - 1, section);
}

void BackupSettingsDialog::openRecoveryKey() {
    if (!_reveal) return;
    auto* dialog = new RecoveryKeyDialog(_reveal, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void BackupSettingsDialog::browse() {
    if (!_chooseFolder) return;
    QPointer<BackupSettingsDialog> self(this);
    const auto folder = _chooseFolder(this, text(_texts.selectFolder));
    if (!self || !folder || folder->isEmpty()) return;
    _edited.location = folder->toStdString();
    _location->setText(*folder);
    apply();
}

void BackupSettingsDialog::pickTime() {
    if (!_pickTime) return;
    QPointer<BackupSettingsDialog> self(this);
    const auto time = _pickTime(this, QTime(std::clamp(_edited.timeHour, 0, 23), std::clamp(_edited.timeMinute, 0, 59)));
    if (!self || !time) return;
    _edited.timeHour = time->hour();
    _edited.timeMinute = time->minute();
    apply();
}

void BackupSettingsDialog::apply() {
    _intervalRow->setVisible(_edited.frequency == BackupFrequency::EveryHours);
    _dayTimeRow->setVisible(_edited.frequency == BackupFrequency::Daily || _edited.frequency == BackupFrequency::Weekly);
    _dayBox->setVisible(_edited.frequency == BackupFrequency::Weekly);
    _time->setText(settingsTimeText(_edited.timeHour, _edited.timeMinute));
    _save->setEnabled(!(_edited == _initial));
}

}  // namespace shelvora

#include "moc_backup_settings_dialog.cpp"
