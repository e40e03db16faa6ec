#include "features/settings/presentation/calendar/organization_calendar_page.h"

#include <QBoxLayout>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>

#include "core/config/app_config.h"
#include "core/localization/organization_calendar_texts.h"
#include "core/services/backend/backend_manager.h"
#include "core/services/interfaces/library_service.h"
#include "core/services/interfaces/organization_calendar_service.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/clock.h"
#include "core/utils/support_logger.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/localization_scope.h"
#include "features/dashboard/presentation/main_page_header.h"
#include "features/settings/presentation/settings_page_parts.h"
#include "features/settings/presentation/calendar/calendar_dialogs.h"

namespace shelvora {
namespace {

using namespace organization_calendar;
using IntSelect = AppSelectField<int>;

constexpr const char* kCalendarSource = "OrganizationCalendarPage";
constexpr int kGridMinimumWidth = 760;
constexpr int kSideBySide = 1050;
constexpr QRgb kAmber = 0xFFB45309;
constexpr QRgb kRedAccent = 0xFFE11D48;

QLocale userLocale() { return QLocale(QString::fromStdString(LocalizationScope::currentLanguage())); }

void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        if (QLayout* inner = item->layout()) clearLayout(inner);
        delete item;
    }
}

}  // namespace

// --- Day cell ----------------------------------------------------------------------------------

CalendarDayCell::CalendarDayCell(const GridCell& cell, QWidget* parent) : QAbstractButton(parent), _cell(cell) {
    setObjectName(QStringLiteral("calendar-day"));
    setMinimumSize(84, 80);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (!_cell.date) {
        setEnabled(false);
        setFocusPolicy(Qt::NoFocus);
        return;
    }
    setCursor(Qt::PointingHandCursor);
    const OrganizationCalendarTexts& t = calendarTexts();
    const std::string reason = _cell.holiday ? reasonOf(*_cell.holiday) : std::string();
    const QString what = !reason.empty() ? QString::fromStdString(reason)
                         : _cell.holiday ? calendarText(t.customHoliday)
                         : _cell.weekly  ? calendarText(t.weeklyHoliday)
                                         : calendarText(t.workingDay);
    setAccessibleName(calendarFullDate(*_cell.date) + QStringLiteral(". ") + what);
    setToolTip(accessibleName());
}

QString CalendarDayCell::caption() const {
    if (!_cell.date || !_cell.closed()) return {};
    const std::string reason = _cell.holiday ? reasonOf(*_cell.holiday) : std::string();
    if (!reason.empty()) return QString::fromStdString(reason);
    return _cell.weekly ? calendarText(calendarTexts().weeklyHoliday) : QString();
}

QSize CalendarDayCell::sizeHint() const { return {108, 100}; }

void CalendarDayCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = AppTheme::isDarkActive();
    const auto& colours = AppColors::forTheme(dark);
    const QRect area = rect();
    if (_cell.date && _cell.closed()) painter.fillRect(area, AppColors::withOpacity(0xFFF59E0B, dark ? 0.16 : 0.10));
    if (underMouse() && _cell.date) painter.fillRect(area, AppColors::withOpacity(AppColors::brandTeal, 0.08));
    painter.setPen(QPen(QColor::fromRgba(colours.border), 1));
    painter.drawLine(area.topRight(), area.bottomRight());
    painter.drawLine(area.bottomLeft(), area.bottomRight());
    if (!_cell.date) return;
    QFont number = font();
    number.setBold(true);
    painter.setFont(number);
    const QRect circle(area.left() + 8, area.top() + 8, 28, 28);
    if (_cell.today) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(AppColors::brandTeal));
        painter.drawEllipse(circle);
        painter.setPen(Qt::white);
    } else {
        painter.setPen(QColor::fromRgba(colours.text));
    }
    painter.drawText(circle, Qt::AlignCenter, QString::number(_cell.date->day));
    if (hasFocus()) {
        painter.setPen(QPen(QColor::fromRgba(AppColors::brandTeal), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(area.adjusted(1, 1, -2, -2));
    }
    const QString text = caption();
    if (text.isEmpty()) return;
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    small.setBold(true);
    painter.setFont(small);
    painter.setPen(QColor::fromRgba(_cell.holiday ? kRedAccent : kAmber));
    const QRect captionArea(area.left() + 8, circle.bottom() + 4, area.width() - 16, area.bottom() - circle.bottom() - 8);
    // At most two lines, cut with an ellipsis.
    const QFontMetrics metrics(small);
    QString shown = text;
    if (metrics.horizontalAdvance(text) > captionArea.width() * 2) {
        shown = metrics.elidedText(text, Qt::ElideRight, captionArea.width() * 2 - metrics.averageCharWidth() * 2);
    }
    painter.drawText(captionArea, Qt::AlignLeading | Qt::AlignTop | Qt::TextWordWrap, shown);
}

// --- Page --------------------------------------------------------------------------------------

OrganizationCalendarPage::OrganizationCalendarPage(AppConfig& config, OrganizationCalendarPageOptions options,
                                                   QWidget* parent)
    : QWidget(parent), _config(config), _options(std::move(options)) {
    setObjectName(QStringLiteral("organization-calendar-page"));
    // The organization's month, not the machine's: a library ahead of UTC opens on its own day.
    const CalendarDate start = organizationToday(_config.timezone(), _options.clock ? *_options.clock : systemClockInstance());
    _month = {start.year, start.month};
    build();
    QTimer::singleShot(0, this, [this] { load(); });
}

OrganizationCalendarPage::~OrganizationCalendarPage() = default;

bool OrganizationCalendarPage::mayManage() const { return _config.hasPermission("calendar.update"); }

CalendarDate OrganizationCalendarPage::today() const {
    return organizationToday(_data ? zoneOf(*_data) : std::string("UTC"), _options.clock ? *_options.clock : systemClockInstance());
}

std::shared_ptr<LibraryService> OrganizationCalendarPage::libraryService() const {
    if (_options.library) return _options.library();
    auto* manager = dynamic_cast<ServiceBackendManager*>(&_config.backendManager());
    return manager ? manager->library() : nullptr;
}

std::shared_ptr<OrganizationCalendarService> OrganizationCalendarPage::calendarService() const {
    if (_options.calendar) return _options.calendar();
    auto* manager = dynamic_cast<ServiceBackendManager*>(&_config.backendManager());
    return manager ? manager->organizationCalendar() : nullptr;
}

void OrganizationCalendarPage::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    MainPageHeaderOptions header;
    header.onBack = _options.onBack;
    header.library = _options.library;
    outer->addWidget(new MainPageHeader(_config, std::move(header), this));
    _body = new QStackedWidget(this);
    outer->addWidget(_body, 1);

    auto* skeleton = new QWidget(_body);
    skeleton->setObjectName(QStringLiteral("organization-calendar-skeleton"));
    auto* blocks = new QVBoxLayout(skeleton);
    blocks->setContentsMargins(24, 20, 24, 24);
    blocks->setSpacing(16);
    auto* shortBlock = makeSettingsCard(skeleton, "calendar-skeleton-header");
    shortBlock->setFixedHeight(90);
    auto* tallBlock = makeSettingsCard(skeleton, "calendar-skeleton-grid");
    tallBlock->setMinimumHeight(480);
    blocks->addWidget(shortBlock);
    blocks->addWidget(tallBlock, 1);
    _body->addWidget(skeleton);

    auto [scroll, content, column] = makeSettingsScrollingColumn(_body, 16);

    // Header card: title, month and year, navigation, and the actions of "calendar.update".
    _header = makeSettingsCard(content, "calendar-header");
    auto* headerRow = new QHBoxLayout(_header);
    headerRow->setContentsMargins(18, 14, 18, 14);
    headerRow->setSpacing(10);
    auto* icon = makeSettingsIconTile(_header, QStringLiteral("▦"), 40);
    _title = new QLabel(_header);
    AppTheme::setTextRole(_title, TextRole::TitleLarge);
    _title->setStyleSheet(QStringLiteral("font-weight: 700;"));
    headerRow->addWidget(icon);
    headerRow->addWidget(_title);
    headerRow->addSpacing(12);
    AppSelectFieldOptions monthOptions;
    monthOptions.dense = true;
    auto* monthSelect = new IntSelect(monthOptions, {}, _month.month, [this](std::optional<int> month) {
        if (month) selectMonth(std::nullopt, month);
    }, _header);
    monthSelect->setObjectName(QStringLiteral("calendar-month"));
    monthSelect->setMinimumWidth(170);
    _monthSelect = monthSelect;
    auto* yearSelect = new IntSelect(monthOptions, {}, _month.year, [this](std::optional<int> year) {
        if (year) selectMonth(year, std::nullopt);
    }, _header);
    yearSelect->setObjectName(QStringLiteral("calendar-year"));
    yearSelect->setMinimumWidth(110);
    _yearSelect = yearSelect;
    headerRow->addWidget(monthSelect);
    headerRow->addWidget(yearSelect);
    _previous = new QPushButton(QStringLiteral("‹"), _header);
    _previous->setObjectName(QStringLiteral("calendar-previous"));
    _next = new QPushButton(QStringLiteral("›"), _header);
    _next->setObjectName(QStringLiteral("calendar-next"));
    for (QPushButton* arrow : {_previous, _next}) {
        AppTheme::setButtonVariant(arrow, ButtonVariant::Text);
        arrow->setFixedWidth(44);
        arrow->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 700;"));
    }
    // The arrows point the way time runs on the screen: in Arabic the previous month is on the right.
    connect(_previous, &QPushButton::clicked, this, [this] { moveMonth(-1); });
    connect(_next, &QPushButton::clicked, this, [this] { moveMonth(1); });
    _today = new QPushButton(_header);
    _today->setObjectName(QStringLiteral("calendar-today"));
    AppTheme::setButtonVariant(_today, ButtonVariant::Secondary);
    connect(_today, &QPushButton::clicked, this, &OrganizationCalendarPage::goToToday);
    headerRow->addWidget(_previous);
    headerRow->addWidget(_next);
    headerRow->addWidget(_today);
    headerRow->addStretch(1);
    _settings = new QPushButton(_header);
    _settings->setObjectName(QStringLiteral("calendar-settings"));
    AppTheme::setButtonVariant(_settings, ButtonVariant::Primary);
    connect(_settings, &QPushButton::clicked, this, &OrganizationCalendarPage::openSettings);
    _import = new QPushButton(_header);
    _import->setObjectName(QStringLiteral("calendar-import"));
    AppTheme::setButtonVariant(_import, ButtonVariant::Secondary);
    connect(_import, &QPushButton::clicked, this, &OrganizationCalendarPage::openImport);
    headerRow->addWidget(_settings);
    headerRow->addWidget(_import);
    column->addWidget(_header);

    _noticeLabel = new QLabel(content);
    _noticeLabel->setObjectName(QStringLiteral("calendar-notice"));
    _noticeLabel->setWordWrap(true);
    _noticeLabel->setStyleSheet(QStringLiteral("background: rgba(34,197,94,0.14); color: #15803D; border-radius: 12px;"
                                               "padding: 10px 14px; font-weight: 700;"));
    _noticeLabel->hide();
    column->addWidget(_noticeLabel);

    _errorCard = makeSettingsCard(content, "calendar-error");
    auto* errorColumn = new QVBoxLayout(_errorCard);
    errorColumn->setContentsMargins(24, 28, 24, 28);
    auto* alert = new QLabel(QStringLiteral("⚠"), _errorCard);
    alert->setAlignment(Qt::AlignCenter);
    alert->setStyleSheet(QStringLiteral("color: #DC2626; font-size: 30px;"));
    _errorLabel = new QLabel(_errorCard);
    _errorLabel->setAlignment(Qt::AlignCenter);
    _errorLabel->setWordWrap(true);
    _retry = new QPushButton(_errorCard);
    _retry->setObjectName(QStringLiteral("calendar-retry"));
    AppTheme::setButtonVariant(_retry, ButtonVariant::Secondary);
    connect(_retry, &QPushButton::clicked, this, [this] { load(); });
    errorColumn->addWidget(alert);
    errorColumn->addWidget(_errorLabel);
    errorColumn->addWidget(_retry, 0, Qt::AlignHCenter);
    _errorCard->hide();
    column->addWidget(_errorCard);

    _calendarBody = new QWidget(content);
    _calendarLayout = new QBoxLayout(QBoxLayout::LeftToRight, _calendarBody);
    _calendarLayout->setContentsMargins(0, 0, 0, 0);
    _calendarLayout->setSpacing(16);
    auto* gridCard = makeSettingsCard(_calendarBody, "calendar-grid");
    auto* gridColumn = new QVBoxLayout(gridCard);
    gridColumn->setContentsMargins(12, 12, 12, 12);
    auto* gridScroll = new QScrollArea(gridCard);
    gridScroll->setFrameShape(QFrame::NoFrame);
    gridScroll->setWidgetResizable(true);
    gridScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _grid = new QWidget(gridScroll);
    _grid->setMinimumWidth(kGridMinimumWidth);
    _gridLayout = new QGridLayout(_grid);
    _gridLayout->setSpacing(0);
    _gridLayout->setContentsMargins(0, 0, 0, 0);
    gridScroll->setWidget(_grid);
    gridColumn->addWidget(gridScroll, 1);
    _legend = new QLabel(gridCard);
    _legend->setTextFormat(Qt::RichText);
    gridColumn->addWidget(_legend);
    _calendarLayout->addWidget(gridCard, 1);
    _summary = makeSettingsCard(_calendarBody, "calendar-summary");
    _summary->setMinimumWidth(300);
    _summaryList = new QVBoxLayout(_summary);
    _summaryList->setContentsMargins(18, 16, 18, 16);
    _calendarLayout->addWidget(_summary);
    column->addWidget(_calendarBody, 1);
    _body->addWidget(scroll);
    rebuild();
}

void OrganizationCalendarPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) rebuild();
    QWidget::changeEvent(event);
}

void OrganizationCalendarPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool wide = width() - 48 >= kSideBySide;
    _calendarLayout->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    _summary->setFixedWidth(wide ? 320 : QWIDGETSIZE_MAX);
    if (!wide) _summary->setMinimumWidth(0);
}

void OrganizationCalendarPage::rebuild() {
    _body->setCurrentIndex(_loading ? 0 : 1);
    rebuildHeader();
    _noticeLabel->setText(_notice);
    _noticeLabel->setVisible(!_notice.isEmpty());
    _errorCard->setVisible(!_error.isEmpty());
    _errorLabel->setText(_error);
    _calendarBody->setVisible(_error.isEmpty());
    if (_error.isEmpty()) {
        rebuildGrid();
        rebuildSummary();
    }
}

void OrganizationCalendarPage::rebuildHeader() {
    const OrganizationCalendarTexts& t = calendarTexts();
    _title->setText(calendarText(t.calendar));
    const QLocale locale = userLocale();
    std::vector<AppSelectItem<int>> months;
    for (int month = 1; month <= 12; ++month) months.push_back({month, locale.standaloneMonthName(month, QLocale::LongFormat)});
    auto* monthSelect = static_cast<IntSelect*>(_monthSelect);
    monthSelect->setItems(std::move(months));
    monthSelect->setValue(_month.month);
    monthSelect->setAccessibleName(calendarText(t.month));
    // The year choices run from five years back to fifteen ahead of the machine's year.
    const int thisYear = QDate::currentDate().year();
    std::vector<AppSelectItem<int>> years;
    for (int year = thisYear - 5; year <= thisYear + 15; ++year) years.push_back({year, QString::number(year)});
    auto* yearSelect = static_cast<IntSelect*>(_yearSelect);
    yearSelect->setItems(std::move(years));
    yearSelect->setValue(_month.year);
    yearSelect->setAccessibleName(calendarText(t.year));
    _previous->setToolTip(calendarText(t.previousMonth));
    _previous->setAccessibleName(calendarText(t.previousMonth));
    _next->setToolTip(calendarText(t.nextMonth));
    _next->setAccessibleName(calendarText(t.nextMonth));
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    _previous->setText(rightToLeft ? QStringLiteral("›") : QStringLiteral("‹"));
    _next->setText(rightToLeft ? QStringLiteral("‹") : QStringLiteral("›"));
    _today->setText(calendarText(t.today));
    _settings->setText(QStringLiteral("⚙  ") + calendarText(t.calendarSettings));
    _import->setText(QStringLiteral("⤒  ") + calendarText(t.importHolidays));
    const bool manage = mayManage();
    _settings->setVisible(manage);
    _import->setVisible(manage);
    _retry->setText(calendarText(t.retry));
}

void OrganizationCalendarPage::rebuildGrid() {
    const OrganizationCalendarTexts& t = calendarTexts();
    clearLayout(_gridLayout);
    _cells.clear();
    const QLocale locale = userLocale();
    for (int day = 0; day < 7; ++day) {
        // 23 to 29 August 2026 run from Sunday to Saturday.
        auto* name = new QLabel(locale.dayName(QDate(2026, 8, 23 + day).dayOfWeek(), QLocale::ShortFormat), _grid);
        name->setAlignment(Qt::AlignCenter);
        name->setStyleSheet(QStringLiteral("font-weight: 700; padding: 6px;"));
        _gridLayout->addWidget(name, 0, day);
    }
    const auto cells = monthGrid(_month, _data.value_or(Map::object()), today());
    _gridCellCount = static_cast<int>(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        auto* cell = new CalendarDayCell(cells[i], _grid);
        if (cells[i].date) {
            const CalendarDate date = *cells[i].date;
            connect(cell, &QAbstractButton::clicked, this, [this, date] { openHoliday(date); });
            _cells.push_back(cell);
        }
        _gridLayout->addWidget(cell, static_cast<int>(i / 7) + 1, static_cast<int>(i % 7));
    }
    const auto dot = [](QRgb colour, std::string_view label) {
        return QStringLiteral("<span style='color:%1'>●</span> %2&nbsp;&nbsp;&nbsp;")
            .arg(QColor::fromRgba(colour).name(), calendarText(label).toHtmlEscaped());
    };
    _legend->setText(dot(AppColors::brandTeal, t.today) + dot(kAmber, t.weeklyHoliday) + dot(kRedAccent, t.customHoliday));
}

void OrganizationCalendarPage::rebuildSummary() {
    const OrganizationCalendarTexts& t = calendarTexts();
    clearLayout(_summaryList);
    auto* title = new QLabel(calendarText(t.customHolidays), _summary);
    AppTheme::setTextRole(title, TextRole::TitleMedium);
    title->setStyleSheet(QStringLiteral("font-weight: 700;"));
    auto* subtitle = new QLabel(calendarText(t.closuresThisMonth), _summary);
    AppTheme::setTextRole(subtitle, TextRole::LabelSmall);
    _summaryList->addWidget(title);
    _summaryList->addWidget(subtitle);
    const Map holidays = _data ? _data->value("holidays", Map::array()) : Map::array();
    if (!holidays.is_array() || holidays.empty()) {
        auto* empty = new QLabel(calendarText(t.noCustomHolidays), _summary);
        empty->setObjectName(QStringLiteral("calendar-summary-empty"));
        empty->setWordWrap(true);
        empty->setAlignment(Qt::AlignCenter);
        empty->setStyleSheet(QStringLiteral("border: 1px solid palette(mid); border-radius: 12px; padding: 18px;"));
        _summaryList->addWidget(empty);
    } else {
        for (const Map& holiday : holidays) {
            const std::string date = holiday.value("date", Map()).is_string() ? holiday["date"].get<std::string>() : "";
            const QDate parsed = QDate::fromString(QString::fromStdString(date), Qt::ISODate);
            if (!parsed.isValid()) continue;
            const std::string reason = reasonOf(holiday);
            auto* entry = new QPushButton(_summary);
            entry->setObjectName(QStringLiteral("calendar-summary-entry"));
            const CalendarDate day{parsed.year(), parsed.month(), parsed.day()};
            const QString heading = reason.empty() ? calendarText(t.customHoliday) : QString::fromStdString(reason);
            entry->setText(heading + QStringLiteral("\n") + calendarFullDate(day) + QStringLiteral("   ›"));
            entry->setProperty("heading", heading);
            entry->setStyleSheet(QStringLiteral("text-align: left; padding: 8px 10px; border-radius: 10px; color: palette(text);"
                                                "background: rgba(225,29,72,0.06);"));
            connect(entry, &QPushButton::clicked, this, [this, day] { openHoliday(day); });
            _summaryList->addWidget(entry);
        }
    }
    _summaryList->addStretch(1);
}

std::vector<QString> OrganizationCalendarPage::summaryTitles() const {
    std::vector<QString> titles;
    for (auto* entry : _summary->findChildren<QPushButton*>(QStringLiteral("calendar-summary-entry"))) {
        if (!entry->property("heading").isNull()) titles.push_back(entry->property("heading").toString());
    }
    return titles;
}

void OrganizationCalendarPage::load(bool quiet) {
    if (!quiet) _loading = true;
    _error.clear();
    ++_loadCount;
    rebuild();
    auto library = libraryService();
    auto calendar = calendarService();
    AppConfig* config = &_config;
    const Month month = _month;
    struct Answer {
        std::string organizationId;
        Map calendar;
    };
    runInBackground(
        this,
        [library, calendar, config, month] {
            if (!library || !calendar) throw std::runtime_error("no calendar service");
            std::vector<std::string> ids;
            for (const Tenant& tenant : library->getTenants()) ids.push_back(tenant.id);
            Answer answer;
            answer.organizationId = config->tenantIdForCurrentMode(ids);
            answer.calendar = calendar->getCalendar(answer.organizationId, month.month, month.year);
            return answer;
        },
        [this, quiet](Answer answer) {
            _organizationId = std::move(answer.organizationId);
            _data = std::move(answer.calendar);
            if (!quiet) _loading = false;
            rebuild();
        },
        [this, quiet](std::exception_ptr failure) {
            const std::string text = describeFailure(failure);
            SupportLogger::error(kCalendarSource, "load", text);
            _error = text.empty() ? calendarText(calendarTexts().loadFailed) : QString::fromStdString(text);
            if (!quiet) _loading = false;
            rebuild();
        },
        BackgroundOptions{&_loads});
}

void OrganizationCalendarPage::moveMonth(int delta) {
    _month = movedMonth(_month, delta);
    load();
}

void OrganizationCalendarPage::selectMonth(std::optional<int> year, std::optional<int> month) {
    const Month chosen{year.value_or(_month.year), month.value_or(_month.month)};
    if (chosen == _month) return;
    _month = chosen;
    load();
}

void OrganizationCalendarPage::goToToday() {
    const CalendarDate now = today();
    selectMonth(now.year, now.month);
}

void OrganizationCalendarPage::showNotice(const QString& message) {
    _notice = message;
    rebuild();
    QPointer<OrganizationCalendarPage> self(this);
    QTimer::singleShot(_options.noticeMs, this, [self, message] {
        // A newer notice keeps its own full time.
        if (self && self->_notice == message) {
            self->_notice.clear();
            self->rebuild();
        }
    });
}

void OrganizationCalendarPage::runDialog(QDialog& dialog) {
    if (_options.runDialog) {
        _options.runDialog(dialog);
    } else {
        dialog.exec();
    }
}

void OrganizationCalendarPage::openHoliday(const CalendarDate& date) {
    if (!_organizationId) return;
    const std::string key = dayKey(date);
    const Map data = _data.value_or(Map::object());
    const auto holiday = holidayOn(data, key);
    const bool weekly = weeklyHolidaysOf(data.value("settings", Map::object())).contains(weekdayNumber(date));
    SupportLogger::action(kCalendarSource, "openHolidayDialog",
                          "date=" + key + " existing=" + std::string(holiday ? "true" : "false"));
    auto calendar = calendarService();
    const std::string organization = *_organizationId;
    HolidayDialog::Setup setup;
    setup.date = date;
    setup.holiday = holiday;
    setup.weekly = weekly;
    setup.mayManage = mayManage();
    setup.save = [calendar, organization, key](const std::string& reason) {
        try {
            Map answer = calendar->saveHoliday(organization, Map{{"date", key}, {"reason", reason}});
            SupportLogger::action(kCalendarSource, "saveHolidaySuccess", "date=" + key);
            return answer;
        } catch (...) {
            SupportLogger::error(kCalendarSource, "saveHoliday", "date=" + key);
            throw;
        }
    };
    if (holiday) {
        const Map id = holiday->value("id", Map());
        const std::string holidayId = id.is_string() ? id.get<std::string>() : id.dump();
        setup.remove = [calendar, organization, key, holidayId] {
            try {
                Map answer = calendar->deleteHoliday(organization, holidayId);
                SupportLogger::action(kCalendarSource, "removeHolidaySuccess", "date=" + key);
                return answer;
            } catch (...) {
                SupportLogger::error(kCalendarSource, "removeHoliday", "date=" + key);
                throw;
            }
        };
    }
    HolidayDialog dialog(std::move(setup), this);
    runDialog(dialog);
    if (dialog.message()) {
        load(true);
        showNotice(*dialog.message());
    }
}

void OrganizationCalendarPage::openImport() {
    if (!_organizationId || !mayManage()) return;
    SupportLogger::action(kCalendarSource, "openHolidayImportDialog");
    auto calendar = calendarService();
    const std::string organization = *_organizationId;
    HolidayImportDialog::Setup setup;
    const Map settings = _data ? _data->value("settings", Map::object()) : Map::object();
    const Map format = settings.is_object() ? settings.value("dateFormat", Map()) : Map();
    setup.dateFormat = format.is_string() && !format.get<std::string>().empty() ? format.get<std::string>() : "d/m/Y";
    setup.preview = [calendar, organization](const std::vector<Map>& rows) {
        try {
            return calendar->previewHolidayImport(organization, rows);
        } catch (...) {
            SupportLogger::error(kCalendarSource, "previewHolidayImport", "rows=" + std::to_string(rows.size()));
            throw;
        }
    };
    setup.apply = [calendar, organization](const std::vector<Map>& rows) {
        try {
            Map answer = calendar->applyHolidayImport(organization, rows);
            SupportLogger::action(kCalendarSource, "applyHolidayImportSuccess", "rows=" + std::to_string(rows.size()));
            return answer;
        } catch (...) {
            SupportLogger::error(kCalendarSource, "applyHolidayImport", "rows=" + std::to_string(rows.size()));
            throw;
        }
    };
    setup.chooseFile = _options.chooseImportFile;
    HolidayImportDialog dialog(std::move(setup), this);
    runDialog(dialog);
    if (dialog.message()) {
        load(true);
        showNotice(*dialog.message());
    }
}

void OrganizationCalendarPage::openSettings() {
    if (!_organizationId || !mayManage()) return;
    SupportLogger::action(kCalendarSource, "openCalendarSettingsDialog");
    auto calendar = calendarService();
    const std::string organization = *_organizationId;
    const Map settings = _data ? _data->value("settings", Map::object()) : Map::object();
    CalendarSettingsDialog dialog(settings, [calendar, organization](const Map& chosen) {
        try {
            Map answer = calendar->saveSettings(organization, chosen);
            SupportLogger::action(kCalendarSource, "saveCalendarSettingsSuccess");
            return answer;
        } catch (...) {
            SupportLogger::error(kCalendarSource, "saveCalendarSettings", "");
            throw;
        }
    }, this);
    runDialog(dialog);
    if (dialog.message()) {
        load(true);
        showNotice(*dialog.message());
    }
}

}  // namespace shelvora

#include "moc_organization_calendar_page.cpp"
