#include "features/reading_room/presentation/reading_room_in_house_settings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/localization/reading_room_in_house_texts.h"
#include "core/localization/reading_room_setup_texts.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/widgets/async_task.h"
#include "core/widgets/localization_scope.h"
#include "features/reading_room/presentation/reading_room_desk_widgets.h"
#include "features/reading_room/presentation/reading_room_setup_widgets.h"

namespace shelvora {

namespace ihl = in_house_lending;
using Json = nlohmann::ordered_json;

namespace {

constexpr std::string_view kSettingsLogSource = "ReadingRoomPage";

const ReadingRoomInHouseTexts& settingsTexts() {
    return readingRoomInHouseTexts(LocalizationScope::current().language());
}
QString settingsText(std::string_view text) { return LocalizationScope::text(text); }

std::string_view switchLabel(std::string_view key) {
    const ReadingRoomInHouseTexts& t = settingsTexts();
    if (key == "exactScannerMatch") return t.exactScannerMatch;
    if (key == "searchByBarcode") return t.searchByBarcode;
    if (key == "searchByRfid") return t.searchByRfid;
    if (key == "searchByAccession") return t.searchByAccession;
    if (key == "searchByCallNumber") return t.searchByCallNumber;
    if (key == "searchByTitle") return t.searchByTitle;
    if (key == "showMemberPhoto") return t.showMemberPhoto;
    if (key == "showMemberStatus") return t.status;
    if (key == "showItemCover") return t.showItemCover;
    return t.preventDuplicateItems;
}

QLabel* dialogHeading(const QString& text, QWidget* parent) {
    auto* heading = new QLabel(text, parent);
    heading->setObjectName(QStringLiteral("reading-room-dialog-title"));
    QFont font = heading->font();
    font = reading_room_desk::deskScaledFont(font, 1.3);
    font.setWeight(QFont::ExtraBold);
    heading->setFont(font);
    return heading;
}

QString segmentStyle(bool dark) {
    const auto& colours = AppColors::forTheme(dark);
    return QStringLiteral(
               "QPushButton { border: 1px solid %1; padding: 7px 16px; font-weight: 600; background: transparent; color: %2; }"
               "QPushButton:checked { background: rgba(20,184,166,0.16); color: %3; border-color: #14B8A6; }")
        .arg(QColor::fromRgba(colours.border).name(), QColor::fromRgba(colours.text).name(),
             dark ? QStringLiteral("#5EEAD4") : QStringLiteral("#0F766E"));
}

}  // namespace

ReadingRoomLookupSettingsDialog::ReadingRoomLookupSettingsDialog(bool memberLookup, Json preferences,
                                                                 std::function<void(const Json&)> changed,
                                                                 QWidget* parent)
    : QDialog(parent), _memberLookup(memberLookup), _preferences(std::move(preferences)), _changed(std::move(changed)) {
    const ReadingRoomInHouseTexts& t = settingsTexts();
    const QString title = settingsText(memberLookup ? t.memberLookupSettings : t.itemLookupSettings);
    setObjectName(QStringLiteral("reading-room-lookup-settings"));
    setWindowTitle(title);
    setFixedWidth(620);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(12);
    column->addWidget(dialogHeading(title, this));

    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    const bool dark = AppTheme::isDarkActive();
    const std::string_view names[] = {t.search, t.sectionDisplay, t.sectionValidation};
    for (int index = 0; index < 3; ++index) {
        auto* segment = new QPushButton(settingsText(names[index]), this);
        segment->setObjectName(QStringLiteral("reading-room-lookup-settings-section-%1").arg(index));
        segment->setCheckable(true);
        segment->setCursor(Qt::PointingHandCursor);
        segment->setStyleSheet(segmentStyle(dark));
        group->addButton(segment, index);
        segments->addWidget(segment, 1);
        _segments.push_back(segment);
        connect(segment, &QPushButton::clicked, this,
                [this, index] { showSection(static_cast<ihl::LookupSettingsSection>(index)); });
    }
    column->addLayout(segments);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    _switches = new QVBoxLayout(body);
    _switches->setContentsMargins(0, 0, 4, 0);
    _switches->setSpacing(4);
    scroll->setWidget(body);
    scroll->setMinimumHeight(260);
    column->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    _reset = new QPushButton(settingsText(t.resetDefaults), this);
    _reset->setObjectName(QStringLiteral("reading-room-lookup-settings-reset"));
    _close = new QPushButton(settingsText(t.close), this);
    _close->setObjectName(QStringLiteral("reading-room-lookup-settings-close"));
    _close->setDefault(true);
    buttons->addWidget(_reset);
    buttons->addStretch(1);
    buttons->addWidget(_close);
    column->addLayout(buttons);
    connect(_reset, &QPushButton::clicked, this, [this] { change(ihl::defaultLookupPreferences()); });
    connect(_close, &QPushButton::clicked, this, &QDialog::accept);
    showSection(ihl::LookupSettingsSection::Search);
}

void ReadingRoomLookupSettingsDialog::showSection(ihl::LookupSettingsSection section) {
    _section = section;
    _segments[static_cast<std::size_t>(section)]->setChecked(true);
    showSwitches();
}

void ReadingRoomLookupSettingsDialog::showSwitches() {
    while (QLayoutItem* item = _switches->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    for (const std::string_view key : ihl::lookupSettingKeys(_memberLookup, _section)) {
        auto* box = reading_room_setup::switchRow(QString::fromLatin1(key.data(), static_cast<int>(key.size())),
                                                  settingsText(switchLabel(key)), ihl::preferenceOn(_preferences, key));
        const std::string name(key);
        connect(box, &QCheckBox::toggled, this, [this, name](bool on) {
            Json next = _preferences;
            next[name] = on;
            change(std::move(next));
        });
        _switches->addWidget(box);
    }
    _switches->addStretch(1);
}

void ReadingRoomLookupSettingsDialog::change(Json preferences) {
    _preferences = std::move(preferences);
    // A reset changes switches of every section; the shown ones follow.
    for (QCheckBox* box : switches()) {
        const QSignalBlocker quiet(box);
        box->setChecked(ihl::preferenceOn(_preferences, box->objectName().toStdString()));
    }
    if (_changed) _changed(_preferences);
}

QCheckBox* ReadingRoomLookupSettingsDialog::switchFor(std::string_view key) const {
    for (QCheckBox* box : switches()) {
        if (box->objectName().toStdString() == key) return box;
    }
    return nullptr;
}

std::vector<QCheckBox*> ReadingRoomLookupSettingsDialog::switches() const {
    std::vector<QCheckBox*> shown;
    for (int index = 0; index < _switches->count(); ++index) {
        if (auto* box = qobject_cast<QCheckBox*>(_switches->itemAt(index)->widget())) shown.push_back(box);
    }
    return shown;
}

QPushButton* ReadingRoomLookupSettingsDialog::segment(ihl::LookupSettingsSection section) const {
    return _segments[static_cast<std::size_t>(section)];
}

ReadingRoomAllocationPolicyDialog::ReadingRoomAllocationPolicyDialog(bool required, Save save,
                                                                     std::function<std::string(const std::exception_ptr&)> message,
                                                                     QWidget* parent)
    : QDialog(parent), _initial(required), _saveCall(std::move(save)), _message(std::move(message)) {
    const ReadingRoomInHouseTexts& t = settingsTexts();
    const ReadingRoomSetupTexts& setup = reading_room_setup::setupTexts();
    setObjectName(QStringLiteral("reading-room-allocation-policy"));
    setWindowTitle(settingsText(t.lendingSettings));
    setFixedWidth(520);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(10);
    column->addWidget(dialogHeading(settingsText(t.lendingSettings), this));
    _switch = reading_room_setup::switchRow(QStringLiteral("reading-room-allocation-policy-switch"),
                                            settingsText(setup.inHouseAllocation), required);
    column->addWidget(_switch);
    auto* description = new QLabel(settingsText(t.allocationDescription), this);
    description->setObjectName(QStringLiteral("reading-room-allocation-policy-description"));
    description->setWordWrap(true);
    description->setStyleSheet(QStringLiteral("QLabel { color: %1; }")
                                   .arg(QColor::fromRgba(AppColors::forTheme(AppTheme::isDarkActive()).mutedText).name()));
    column->addWidget(description);
    _error = new QLabel(this);
    _error->setObjectName(QStringLiteral("reading-room-allocation-policy-error"));
    _error->setWordWrap(true);
    _error->setStyleSheet(QStringLiteral("QLabel { color: #DC2626; font-weight: 600; }"));
    _error->hide();
    column->addWidget(_error);
    auto* buttons = new QDialogButtonBox(this);
    _cancel = buttons->addButton(settingsText(setup.cancel), QDialogButtonBox::RejectRole);
    _cancel->setObjectName(QStringLiteral("reading-room-allocation-policy-cancel"));
    _save = buttons->addButton(settingsText(setup.save), QDialogButtonBox::AcceptRole);
    _save->setObjectName(QStringLiteral("reading-room-allocation-policy-save"));
    _save->setDefault(true);
    connect(_cancel, &QPushButton::clicked, this, &ReadingRoomAllocationPolicyDialog::reject);
    connect(_save, &QPushButton::clicked, this, &ReadingRoomAllocationPolicyDialog::save);
    connect(_switch, &QCheckBox::toggled, this, [this] { refresh(); });
    column->addWidget(buttons);
    refresh();
}

void ReadingRoomAllocationPolicyDialog::refresh() {
    const ReadingRoomSetupTexts& setup = reading_room_setup::setupTexts();
    _switch->setEnabled(!_saving);
    _cancel->setEnabled(!_saving);
    _save->setEnabled(!_saving && _switch->isChecked() != _initial);
    _save->setText(_saving ? QStringLiteral("⟳ ") + settingsText(settingsTexts().saving) : settingsText(setup.save));
}

void ReadingRoomAllocationPolicyDialog::save() {
    if (_saving || _switch->isChecked() == _initial || !_saveCall) return;
    _saving = true;
    _error->clear();
    _error->hide();
    refresh();
    const bool value = _switch->isChecked();
    runInBackground(
        this, [call = _saveCall, value] { return call(value); },
        [this](Json settings) {
            SupportLogger::action(kSettingsLogSource, "saveInHouseAllocationPolicy.success");
            _saved = settings.is_object() ? std::move(settings) : Json::object();
            _saving = false;
            accept();
        },
        [this](std::exception_ptr failure) {
            const std::string detail = failureDetail(failure);
            SupportLogger::error(kSettingsLogSource, "saveInHouseAllocationPolicy", detail);
            _error->setText(QString::fromStdString(_message ? _message(failure) : describeFailure(failure)));
            _error->show();
            _saving = false;
            refresh();
        });
}

void ReadingRoomAllocationPolicyDialog::reject() {
    if (_saving) return;  // the answer of the running save decides
    QDialog::reject();
}

}  // namespace shelvora

#include "moc_reading_room_in_house_settings.cpp"
