#include "features/setup_wizard/presentation/steps/system_settings_step.h"

#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

#include <array>

#include "core/config/app_config.h"
#include "core/services/currency_service.h"
#include "core/utils/currency_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/utils/timezone_utils.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/async_task.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/snack_bar.h"
#include "features/setup_wizard/domain/timezone_choices.h"
#include "features/setup_wizard/presentation/setup_save_queue.h"
#include "core/widgets/field_limits.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

// The date patterns the page offers, in their order (more are accepted as stored values).
constexpr std::array<std::string_view, 15> kOfferedDatePatterns{
    "d/m/Y", "Y-m-d", "m/d/Y", "d-m-Y", "m-d-Y", "d.m.Y", "Y/m/d", "Y.m.d",
    "j/n/Y", "n/j/Y", "j-n-Y", "n-j-Y", "d M Y", "j M Y", "M j, Y"};
constexpr int kStackBelowWidth = 450;

QString systemSettingsText(std::string_view text) { return LocalizationScope::text(text); }

}  // namespace

SystemSettingsStep::SystemSettingsStep(SetupStepContext& context, QWidget* parent)
    : SetupStepView(context, parent), _zones(std::make_unique<TimezoneChoiceCache>()) {
    const SetupWizardTexts& t = texts();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 0, 32, 0);
    layout->setSpacing(0);
    addHeading(layout);

    // Currency: a field that opens the searchable currency dialog.
    _currencyLabel = new QLabel(this);
    _currencyLabel->setFont(AppTheme::textFont(13, QFont::DemiBold));
    _currency = new QFrame(this);
    _currency->setObjectName(QStringLiteral("currency_field"));
    _currency->setFrameShape(QFrame::StyledPanel);
    _currency->setFocusPolicy(Qt::StrongFocus);
    _currency->setCursor(Qt::PointingHandCursor);
    _currency->installEventFilter(this);
    auto* currencyRow = new QHBoxLayout(_currency);
    currencyRow->setContentsMargins(12, 10, 12, 10);
    _currencyText = new QLabel(_currency);
    _currencyText->setFont(AppTheme::textFont(14, QFont::Bold));
    _currencySymbol = new QLabel(_currency);
    _currencySymbol->setFont(AppTheme::textFont(18, QFont::Black));
    currencyRow->addWidget(_currencyText, 1);
    currencyRow->addWidget(_currencySymbol);
    _currencyLabel->setBuddy(_currency);
    layout->addWidget(_currencyLabel);
    layout->addSpacing(6);
    layout->addWidget(_currency);
    layout->addSpacing(16);

    // Backup folder: read-only; a click or Enter opens the folder dialog.
    _backup = makeSetupTextField(QStringLiteral("backup_location_field"), this);
    field_limits::limitField(_backup.edit, field_bounds::TextKind::WebAddress);
    _backup.edit->setReadOnly(true);
    _backup.edit->installEventFilter(this);
    _backupNote = new QLabel(this);
    _backupNote->setFont(AppTheme::textFont(12));
    layout->addWidget(_backup.box);
    layout->addSpacing(4);
    layout->addWidget(_backupNote);
    layout->addSpacing(20);

    _regional = new QLabel(this);
    _regional->setFont(AppTheme::textFont(18, QFont::Bold));
    _regional->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(AppColors::brandTeal).name()));
    _regionalNote = new QLabel(this);
    layout->addWidget(_regional);
    layout->addWidget(_regionalNote);
    layout->addSpacing(12);

    AppConfig& c = config();
    _timezone = new AppSelectField<std::string>(
        {.label = systemSettingsText(t.timezone), .dense = true, .labelAbove = true, .searchable = true,
         .searchHint = systemSettingsText(t.timezoneSearchHint)},
        {}, std::nullopt,
        [this, &c](std::optional<std::string> zone) {
            if (!zone) return;
            saves().post(QStringLiteral("timezone"), [&c, zone] { c.updateSystemSettings({.timezone = *zone}); });
        },
        this);
    _timezone->setObjectName(QStringLiteral("timezone_field"));
    std::vector<AppSelectItem<std::string>> dateItems;
    for (const std::string_view pattern : kOfferedDatePatterns) {
        dateItems.push_back({std::string(pattern), QString::fromStdString(TimezoneUtils::getDateFormatExample(pattern))});
    }
    _dateFormat = new AppSelectField<std::string>(
        {.label = systemSettingsText(t.dateFormat), .dense = true, .labelAbove = true}, std::move(dateItems), std::nullopt,
        [this, &c](std::optional<std::string> pattern) {
            if (!pattern) return;
            saves().post(QStringLiteral("dateFormat"), [&c, pattern] { c.updateSystemSettings({.dateTimeFormat = *pattern}); });
        },
        this);
    _dateFormat->setObjectName(QStringLiteral("date_format_field"));
    _timeFormat = new AppSelectField<std::string>(
        {.label = systemSettingsText(t.timeFormat), .dense = true, .labelAbove = true}, {}, std::nullopt,
        [this, &c](std::optional<std::string> pattern) {
            if (!pattern) return;
            saves().post(QStringLiteral("timeFormat"), [&c, pattern] { c.updateSystemSettings({.timeFormat = *pattern}); });
        },
        this);
    _timeFormat->setObjectName(QStringLiteral("time_format_field"));
    layout->addWidget(_timezone);
    layout->addSpacing(12);
    _formats = new QGridLayout;
    _formats->setHorizontalSpacing(12);
    _formats->setVerticalSpacing(12);
    layout->addLayout(_formats);
    placeFormatFields();
    layout->addSpacing(16);

    _dst = new QLabel(this);
    _dst->setObjectName(QStringLiteral("dst_note"));
    _dst->setWordWrap(true);
    _dst->setContentsMargins(12, 10, 12, 10);
    _dst->setStyleSheet(QStringLiteral("#dst_note { border: 1px solid %1; border-radius: 12px; background: %2; }")
                            .arg(AppColors::withOpacity(AppColors::brandTeal, 0.1).name(QColor::HexArgb),
                                 AppColors::withOpacity(AppColors::brandTeal, 0.05).name(QColor::HexArgb)));
    layout->addWidget(_dst);
    layout->addStretch();
    retranslate();
    refreshFromConfig();
}

SystemSettingsStep::~SystemSettingsStep() = default;

// The currency as the wizard shows it: its name in the screen's language, then its code; the
// stored (English) name is what is saved.
QString SystemSettingsStep::shownCurrencyLabel(const CurrencyOption& option) const {
    const std::string name = currencyDisplayName(option.code, normalizeLanguage(config().language()), option.name);
    return QString::fromStdString(name + " (" + option.code + ")");
}

void SystemSettingsStep::refreshFromConfig() {
    const AppConfig& c = config();
    const CurrencyOption currency =
        CurrencyService::normalize(c.currencyCode(), c.currencyName(), c.currencySafeSymbol(), c.currencySymbol());
    _currencyText->setText(shownCurrencyLabel(currency));
    _currencySymbol->setText(QString::fromStdString(currency.symbol));
    _backup.edit->setText(QString::fromStdString(c.backupLocation().value_or("")));

    std::vector<AppSelectItem<std::string>> zones;
    const auto choices = _zones->choices();
    zones.reserve(choices->size());
    for (const TimezoneChoice& choice : *choices) {
        zones.push_back({choice.id, QString::fromStdString(choice.label), {}, QString::fromStdString(choice.searchText)});
    }
    _timezone->setItems(std::move(zones));
    _timezone->setValue(TimezoneUtils::normalizeTimezone(c.timezone()));
    const std::string date = c.dateTimeFormat();
    _dateFormat->setValue(TimezoneUtils::isAllowedDateFormat(date) ? date : std::string("d/m/Y"));
    refreshTimeItems();
}

void SystemSettingsStep::refreshTimeItems() {
    const AppConfig& c = config();
    const SetupWizardTexts& t = texts();
    const std::string zone = c.timezone();
    _timeFormat->setItems({
        {"H:i", systemSettingsText(t.hour24) + QStringLiteral(" (") +
                    QString::fromStdString(TimezoneUtils::getTimeInTimezone(zone, "H:i")) + QStringLiteral(")")},
        {"h:i A", systemSettingsText(t.hour12) + QStringLiteral(" (") +
                      QString::fromStdString(TimezoneUtils::getTimeInTimezone(zone, "h:i A")) + QStringLiteral(")")},
    });
    _timeFormat->setValue(c.timeFormat());
}

void SystemSettingsStep::placeFormatFields() {
    _formats->removeWidget(_dateFormat);
    _formats->removeWidget(_timeFormat);
    if (_stacked) {
        _formats->addWidget(_dateFormat, 0, 0);
        _formats->addWidget(_timeFormat, 1, 0);
    } else {
        _formats->addWidget(_dateFormat, 0, 0);
        _formats->addWidget(_timeFormat, 0, 1);
    }
}

void SystemSettingsStep::resizeEvent(QResizeEvent* event) {
    SetupStepView::resizeEvent(event);
    const bool stacked = width() - 64 < kStackBelowWidth;
    if (stacked != _stacked) {
        _stacked = stacked;
        placeFormatFields();
    }
}

bool SystemSettingsStep::eventFilter(QObject* watched, QEvent* event) {
    const bool activate =
        event->type() == QEvent::MouseButtonRelease ||
        (event->type() == QEvent::KeyPress &&
         (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space || static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
          static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter));
    if (activate && watched == _currency) {
        openCurrencyDialog();
        return true;
    }
    if (activate && watched == _backup.edit) {
        chooseBackupFolder();
        return true;
    }
    return SetupStepView::eventFilter(watched, event);
}

void SystemSettingsStep::chooseBackupFolder() {
    const QString title = systemSettingsText(texts().backupHint);
    const QString folder = options().chooseFolder ? options().chooseFolder(this, title)
                                                  : QFileDialog::getExistingDirectory(this, title);
    if (folder.isEmpty()) return;
    AppConfig& c = config();
    const std::string path = folder.toStdString();
    QPointer<SystemSettingsStep> self(this);
    saves().postThen(
        [&c, path] {
            if (c.mode() == AppMode::Local) {
                c.backupService().saveConfiguration(c.backupService().configuration().withLocation(path));
            } else {
                c.setBackupLocation(path);
            }
            SupportLogger::action("SystemSettingsStep", "selectBackupLocation");
        },
        [] {},
        [self](std::exception_ptr failure) {
            const std::string message = describeFailure(failure);
            SupportLogger::error("SystemSettingsStep", "selectBackupLocation", message);
            if (self) showAppNotification(self, QString::fromStdString(message), AppNotificationType::error);
        });
}

void SystemSettingsStep::openCurrencyDialog() {
    SupportLogger::action("SystemSettingsStep", "openCurrencyDialog");
    const std::string current = config().currencyCode();
    QDialog dialog(window());
    dialog.setObjectName(QStringLiteral("currency_dialog"));
    dialog.resize(std::min(540, window()->width()), std::min(460, window()->height()));
    auto* column = new QVBoxLayout(&dialog);
    auto* search = new QLineEdit(&dialog);
    field_limits::limitSearchField(search);
    search->setObjectName(QStringLiteral("currency_search_field"));
    search->setPlaceholderText(systemSettingsText(texts().currencySearchHint));
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("currency_list"));
    column->addWidget(search);
    column->addWidget(list, 1);
    std::vector<CurrencyOption> shown;
    const auto fill = [&](const QString& query) {
        list->clear();
        shown = CurrencyService::search(query.toStdString());
        for (const CurrencyOption& option : shown) {
            auto* item = new QListWidgetItem(QStringLiteral("%1   %2\n      %3")
                                                 .arg(QString::fromStdString(option.symbol),
                                                      shownCurrencyLabel(option),
                                                      QString::fromStdString(option.code)),
                                             list);
            if (option.code == current) {
                item->setBackground(AppColors::withOpacity(AppColors::brandTeal, 0.08));
                item->setText(item->text() + QStringLiteral("   ✓"));
                list->setCurrentItem(item);
            }
        }
    };
    fill(QString());
    QObject::connect(search, &QLineEdit::textChanged, &dialog, fill);
    std::optional<CurrencyOption> chosen;
    const auto pick = [&](QListWidgetItem* item) {
        const int row = list->row(item);
        if (row < 0 || row >= static_cast<int>(shown.size())) return;
        chosen = shown[static_cast<size_t>(row)];
        dialog.accept();
    };
    QObject::connect(list, &QListWidget::itemClicked, &dialog, pick);
    QObject::connect(list, &QListWidget::itemActivated, &dialog, pick);
    search->setFocus();
    if (dialog.exec() != QDialog::Accepted || !chosen) return;
    AppConfig& c = config();
    const CurrencyOption option = *chosen;
    saves().post(QStringLiteral("currency"), [&c, option] {
        c.updateSystemSettings({.currencyCode = option.code,
                                .currencyName = option.name,
                                .currencySafeSymbol = option.safeSymbol,
                                .currencySymbol = option.symbol});
        SupportLogger::action("SystemSettingsStep", "selectCurrency", "currencyCode=" + option.code);
    });
    // Shown at once; AppConfig's change confirms it.
    _currencyText->setText(shownCurrencyLabel(option));
    _currencySymbol->setText(QString::fromStdString(option.symbol));
}

void SystemSettingsStep::retranslate() {
    const SetupWizardTexts& t = texts();
    _title->setText(systemSettingsText(t.systemTitle));
    _subtitle->setText(systemSettingsText(t.systemSubtitle));
    _currencyLabel->setText(systemSettingsText(t.currencyName));
    _backup.label->setText(systemSettingsText(t.backupLocation));
    _backup.edit->setPlaceholderText(systemSettingsText(t.backupHint));
    _backupNote->setText(QStringLiteral("ⓘ ") + systemSettingsText(t.backupNote));
    _regional->setText(systemSettingsText(t.regionalSettings));
    _regionalNote->setText(systemSettingsText(t.regionalSubtitle));
    _dst->setText(QStringLiteral("ⓘ  ") + systemSettingsText(t.dstNote));
}

}  // namespace shelvora

#include "moc_system_settings_step.cpp"
