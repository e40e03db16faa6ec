#include "features/scheduled_reporting/presentation/scheduled_reporting_page.h"

#include <QSaveFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/date_formatter.h"
#include "core/utils/support_logger.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/data_pagination.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/operational_table_view.h"
#include "core/widgets/small_data_table.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/table_action_menu.h"
#include "core/widgets/table_icons.h"
#include "core/widgets/title_actions_placement.h"
#include "features/scheduled_reporting/domain/scheduled_list_answer.h"
#include "core/domain/scheduled_reporting/scheduled_report_recurrence.h"
#include "features/scheduled_reporting/presentation/scheduled_reporting_ui_text.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kLogSource = "ScheduledReportingPage";
constexpr int kScheduledHeaderOneLineWidth = 700;

const std::vector<std::string>& columnsOf(const std::string& view) {
    static const std::vector<std::string> schedules{"name", "status", "nextRun", "lastRun", "action"};
    static const std::vector<std::string> runs{"name", "status", "scheduledFor", "ready", "failed", "missed", "action"};
    static const std::vector<std::string> downloads{"name", "status", "expires", "rows", "emailStatus", "action"};
    if (view == "runs") return runs;
    if (view == "downloads") return downloads;
    return schedules;
}

std::string stringAt(const Json& row, const char* key) {
    const auto found = row.find(key);
    if (found == row.end() || found->is_null()) return {};
    if (found->is_string()) return found->get<std::string>();
    return found->dump();
}

bool isTrue(const Json& row, const char* key) {
    const auto found = row.find(key);
    return found != row.end() && found->is_boolean() && found->get<bool>();
}

QString numberCell(const Json& row, const char* key) {
    const auto found = row.find(key);
    if (found == row.end() || !found->is_number()) return QStringLiteral("0");
    return QString::number(static_cast<long long>(found->get<double>()));
}

// The notice of local mode; the page holds its three languages itself.
QString localNoticeText(AppLanguage language) {
    switch (language) {
        case AppLanguage::Bengali:
            return QString::fromUtf8(
                "লোকাল সেটআপে, স্ট্যান্ডঅ্যালোন অ্যাপ খোলা থাকলে এবং সময়সূচির মালিকের অ্যাকাউন্টে সাইন ইন করা থাকলে "
                "সময়সূচি চলে। আবার খুললে কেবল সর্বশেষ বাদ পড়া সময়টি পূরণ হয়। কনফিগার করা ইমেল একটি সংযুক্তি পাঠায়; "
                "ক্লাউড সেটআপ ব্যক্তিগত সাইন-ইন ডাউনলোড লিংক ব্যবহার করে।");
        case AppLanguage::Arabic:
            return QString::fromUtf8(
                "في الإعداد المحلي، تعمل الجداول الزمنية ما دام التطبيق المستقل مفتوحًا وحساب مالك الجدول مسجَّل الدخول. "
                "عند إعادة الفتح يُستدرك آخر موعد فائت فقط. يرسل البريد الإلكتروني المُعدّ مرفقًا؛ ويستخدم الإعداد "
                "السحابي روابط تنزيل خاصة تتطلب تسجيل الدخول.");
        default:
            return QStringLiteral(
                "In Local setup, schedules run while the Standalone app is open with the schedule owner's account signed "
                "in. Reopening catches up only the latest missed occurrence. Configured email sends an attachment; Cloud "
                "setup uses private sign-in download links.");
    }
}

QIcon entryIcon(const std::string& key) {
    const QColor colour = QColor::fromRgba(AppColors::brandTeal);
    if (key == "actions_edit") return QIcon(ControlIcons::pencil(18, colour));
    if (key == "actions_pause") return QIcon(ControlIcons::pause(18, colour));
    if (key == "actions_resume") return QIcon(ControlIcons::play(18, colour));
    if (key == "actions_retry") return QIcon(ControlIcons::refresh(18, colour));
    if (key == "actions_download") return QIcon(ControlIcons::download(18, colour));
    return QIcon();
}

}  // namespace

ScheduledReportingPage::ScheduledReportingPage(ScheduledReportingPageServices services, QWidget* parent)
    : QWidget(parent), _services(std::move(services)) {
    setObjectName(QStringLiteral("scheduled-reporting-page"));
    if (!_services.newIdempotencyKey) _services.newIdempotencyKey = [] { return std::string(); };
    build();
    QPointer<ScheduledReportingPage> self(this);
    if (_services.watchSettings) {
        _services.watchSettings(this, [self] {
            if (self) self->resetOnScope();
        });
    }
    resetOnScope();
}

ScheduledReportingPage::~ScheduledReportingPage() { _generation.invalidate(); }

QString ScheduledReportingPage::text(const std::string& key) const {
    return scheduledReportingUiText(key);
}

bool ScheduledReportingPage::hasPermission(std::string_view key) const {
    const auto& allowed = _repository->backend().hasPermission;
    return allowed && allowed(key);
}

bool ScheduledReportingPage::isCurrent(const std::string& scope) const { return _scope && *_scope == scope; }

std::vector<std::string> ScheduledReportingPage::offeredViews() const {
    std::vector<std::string> views;
    if (_repository && _repository->canView()) views = {"schedules", "runs"};
    if (_repository && _repository->canDownload()) views.push_back("downloads");
    return views;
}

void ScheduledReportingPage::build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (_services.makeHeader) {
        QPointer<ScheduledReportingPage> self(this);
        column->addWidget(_services.makeHeader(this, [self] {
            if (!self) return;
            self->resetOnScope();
            self->load();
        }));
    }
    auto* body = new QVBoxLayout;
    body->setContentsMargins(24, 16, 24, 16);
    body->setSpacing(12);
    column->addLayout(body, 1);

    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("scheduled-reporting-header"));
    AppTheme::setCard(card);
    auto* headColumn = new QVBoxLayout(card);
    headColumn->setContentsMargins(16, 12, 16, 12);
    headColumn->setSpacing(10);
    auto* headRow = new QHBoxLayout;
    headColumn->addLayout(headRow);
    auto* clock = new QLabel(card);
    clock->setPixmap(TableIcons::clock(24, QColor::fromRgba(AppColors::brandTeal)));
    auto* title = new QLabel(text("title"), card);
    AppTheme::setTextRole(title, TextRole::TitleMedium);
    _count = new QLabel(QStringLiteral("0"), card);
    _count->setObjectName(QStringLiteral("scheduled-reporting-total"));
    _count->setStyleSheet(QStringLiteral("border-radius: 10px; padding: 2px 10px; background: rgba(15,118,110,0.12);"
                                         " color: #0F766E; font-weight: 700;"));
    auto* headActions = new QWidget(card);
    headActions->setObjectName(QStringLiteral("scheduled-reporting-header-actions"));
    auto* actionsRow = new QHBoxLayout(headActions);
    actionsRow->setContentsMargins(0, 0, 0, 0);
    actionsRow->setSpacing(8);
    _refresh = new QPushButton(text("actions_refresh"), headActions);
    _refresh->setObjectName(QStringLiteral("scheduled-reporting-refresh"));
    connect(_refresh, &QPushButton::clicked, this, &ScheduledReportingPage::load);
    _create = new QPushButton(text("actions_create"), headActions);
    _create->setObjectName(QStringLiteral("scheduled-reporting-create"));
    connect(_create, &QPushButton::clicked, this, [this] { edit(std::nullopt); });
    headRow->addWidget(clock);
    headRow->addWidget(title);
    headRow->addWidget(_count);
    headRow->addStretch(1);
    actionsRow->addWidget(_refresh);
    actionsRow->addWidget(_create);
    // From 700 wide the buttons stand at the end of the title row; narrower they go under it.
    new TitleActionsPlacement(card, headColumn, headRow, headActions, kScheduledHeaderOneLineWidth);
    body->addWidget(card);

    _noAccess = new QLabel(text("help_noAccess"), this);
    _noAccess->setObjectName(QStringLiteral("scheduled-reporting-no-access"));
    _noAccess->setAlignment(Qt::AlignCenter);
    _noAccess->setWordWrap(true);
    body->addWidget(_noAccess, 1);

    _content = new QWidget(this);
    auto* content = new QVBoxLayout(_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(12);
    _notice = new QLabel(localNoticeText(scheduledReportingUiLanguage()), _content);
    _notice->setObjectName(QStringLiteral("scheduled-reporting-local-notice"));
    _notice->setWordWrap(true);
    _notice->setStyleSheet(QStringLiteral("border-radius: 10px; padding: 10px 14px; background: rgba(59,130,246,0.10);"));
    content->addWidget(_notice);

    AppSelectFieldOptions viewOptions;
    viewOptions.label = text("actions_view");
    viewOptions.height = 48;
    _viewField = new AppSelectField<std::string>(viewOptions, {}, _tab, {}, _content);
    _viewField->setObjectName(QStringLiteral("scheduled-reporting-view"));
    _viewField->setFixedWidth(260);
    _viewField->setOnChanged([this](std::optional<std::string> value) {
        if (value) selectView(*value);
    });
    content->addWidget(_viewField);

    _progress = new QProgressBar(_content);
    _progress->setRange(0, 0);
    _progress->setTextVisible(false);
    _progress->setFixedHeight(4);
    content->addWidget(_progress);

    _errorRow = new QWidget(_content);
    auto* errorRow = new QHBoxLayout(_errorRow);
    errorRow->setContentsMargins(0, 0, 0, 0);
    _errorLabel = new QLabel(_errorRow);
    _errorLabel->setObjectName(QStringLiteral("scheduled-reporting-error"));
    _errorLabel->setStyleSheet(QStringLiteral("color: #DC2626; font-weight: 600;"));
    auto* retry = new QPushButton(text("actions_retryLoad"), _errorRow);
    connect(retry, &QPushButton::clicked, this, &ScheduledReportingPage::load);
    errorRow->addWidget(_errorLabel, 1);
    errorRow->addWidget(retry);
    content->addWidget(_errorRow);

    _tableArea = new QVBoxLayout;
    content->addLayout(_tableArea, 1);

    DataPaginationOptions pager;
    pager.pageSizeOptions = {10, 25, 50, 100};
    pager.onPageChanged = [this](int index) {
        if (_loading || _busy) return;
        _page = index + 1;
        load();
    };
    pager.onPerPageChanged = [this](int size) {
        if (_loading || _busy) return;
        _perPage = size;
        _page = 1;
        load();
    };
    _pagination = new DataPagination(DataPaginationState{}, std::move(pager), _content);
    _pagination->setObjectName(QStringLiteral("scheduled-reporting-pagination"));
    content->addWidget(_pagination);
    body->addWidget(_content, 1);
}

void ScheduledReportingPage::resetOnScope() {
    _repository.emplace(_services.repository());
    const std::string scope = _repository->scopeKey();
    std::vector<AppSelectItem<std::string>> views;
    for (const std::string& view : offeredViews()) views.push_back({view, text("tabs_" + view)});
    _viewField->setItems(std::move(views));
    if (_scope && *_scope == scope) {
        refreshControls();
        return;
    }
    _scope = scope;
    _generation.invalidate();
    _page = 1;
    _items = Json::array();
    _total = 0;
    _loading = false;
    if (!hasPermission("scheduled_reports.view")) _tab = "downloads";
    _viewField->setValue(_tab);
    showRows();
    QPointer<ScheduledReportingPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->load();
    });
}

void ScheduledReportingPage::selectView(const std::string& view) {
    if (_busy) return;
    _tab = view;
    _viewField->setValue(_tab);
    _page = 1;
    _items = Json::array();
    showRows();
    load();
}

void ScheduledReportingPage::load() {
    if (!_repository) return;
    if (_tab != "downloads" && !_repository->canView()) return;
    if (_tab == "downloads" && !_repository->canDownload()) return;
    const std::string scope = _scope.value_or("");
    _loading = true;
    _error.reset();
    refreshControls();
    const std::string action = _tab == "runs" ? "listRuns" : _tab == "downloads" ? "listDownloads" : "listSchedules";
    const Json payload{{"page", _page}, {"perPage", _perPage}};
    QPointer<ScheduledReportingPage> self(this);
    runInBackground(
        this, [repository = *_repository, action, payload] { return repository.call(action, payload); },
        [self, scope](Json answer) {
            if (!self) return;
            self->_loading = false;
            if (!self->isCurrent(scope)) {
                self->refreshControls();
                return;
            }
            ScheduledListAnswer page = ScheduledListAnswer::read(answer);
            self->_items = std::move(page.items);
            self->_total = page.total;
            self->showRows();
        },
        [self](std::exception_ptr failure) {
            if (!self) return;
            SupportLogger::error(kLogSource, "load scheduled reporting", failureDetail(failure));
            self->_loading = false;
            self->_error = "help_loadFailed";
            self->refreshControls();
        },
        BackgroundOptions{&_generation});
}

QString ScheduledReportingPage::errorText() const { return _errorRow->isHidden() ? QString() : _errorLabel->text(); }

void ScheduledReportingPage::notice(const std::string& key) { SnackBar::showMessage(this, text(key)); }

QString ScheduledReportingPage::dateCell(const Json& row, const char* key) const {
    const std::string value = stringAt(row, key);
    if (value.empty()) return QStringLiteral("—");
    const auto& backend = _repository->backend();
    const std::string shown = DateFormatter::formatIsoStringWithSettings(
        value, backend.timeFormat ? backend.timeFormat() : "h:i A", backend.timezone ? backend.timezone() : "UTC",
        backend.dateTimeFormat ? backend.dateTimeFormat() : "d/m/Y");
    // The formatter hands back what it cannot read.
    if (shown == value) return QStringLiteral("—");
    const QString text = QString::fromStdString(shown);
    return isRightToLeft() ? QChar(0x202A) + text + QChar(0x202C) : text;
}

QString ScheduledReportingPage::cellText(const Json& row, const std::string& column) const {
    if (column == "name") {
        std::string name = stringAt(row, "name");
        if (name.empty()) name = stringAt(row, "scheduleName");
        return name.empty() ? text("help_unavailable") : QString::fromStdString(name);
    }
    if (column == "status") {
        if (_tab == "schedules") return text(isTrue(row, "enabled") ? "statuses_enabled" : "statuses_paused");
        return text("statuses_" + stringAt(row, "status"));
    }
    if (column == "nextRun") return dateCell(row, "nextRunAt");
    if (column == "lastRun") return dateCell(row, "lastRunAt");
    if (column == "scheduledFor") return dateCell(row, "scheduledFor");
    if (column == "expires") return dateCell(row, "expiresAt");
    if (column == "ready") return numberCell(row, "readyCount");
    if (column == "failed") return numberCell(row, "failedCount");
    if (column == "missed") return numberCell(row, "missedWindows");
    if (column == "rows") {
        const auto found = row.find("rowCount");
        return found != row.end() && found->is_number() ? numberCell(row, "rowCount") : QStringLiteral("—");
    }
    if (column == "emailStatus") return text("statuses_" + stringAt(row, "emailStatus"));
    return QStringLiteral("—");
}

// The entries of a row's menu by text key, present or not, with their enabled flag.
std::vector<std::optional<std::pair<std::string, bool>>> ScheduledReportingPage::menuOf(const Json& row) const {
    std::vector<std::optional<std::pair<std::string, bool>>> entries;
    const bool manage = hasPermission("scheduled_reports.manage");
    const bool run = hasPermission("scheduled_reports.run");
    if (_tab == "schedules") {
        if (manage && _services.editSchedule) entries.push_back(std::pair{std::string("actions_edit"), !_busy});
        if (manage) entries.push_back(std::pair{std::string(isTrue(row, "enabled") ? "actions_pause" : "actions_resume"), !_busy});
        if (run) entries.push_back(std::pair{std::string("actions_run"), !_busy});
    } else if (_tab == "runs") {
        const std::string status = stringAt(row, "status");
        if (run && (status == "failed" || status == "partial")) entries.push_back(std::pair{std::string("actions_retry"), !_busy});
    } else {
        entries.push_back(std::pair{std::string("actions_download"), !_busy && isTrue(row, "downloadAvailable")});
    }
    return entries;
}

void ScheduledReportingPage::runMenuEntry(const std::string& key, const Json& row) {
    if (key == "actions_edit") edit(row);
    else if (key == "actions_pause" || key == "actions_resume") toggleEnabled(row);
    else if (key == "actions_run") runAction("run", row);
    else if (key == "actions_retry") runAction("retry", row);
    else if (key == "actions_download") download(row);
}

std::vector<std::pair<QString, bool>> ScheduledReportingPage::rowActions(int row) const {
    std::vector<std::pair<QString, bool>> shown;
    if (row < 0 || row >= static_cast<int>(_items.size())) return shown;
    for (const auto& entry : menuOf(_items[static_cast<std::size_t>(row)])) {
        if (entry) shown.emplace_back(text(entry->first), entry->second);
    }
    return shown;
}

void ScheduledReportingPage::triggerRowAction(int row, const QString& label) {
    if (row < 0 || row >= static_cast<int>(_items.size())) return;
    const Json item = _items[static_cast<std::size_t>(row)];
    for (const auto& entry : menuOf(item)) {
        if (entry && entry->second && text(entry->first) == label) return runMenuEntry(entry->first, item);
    }
}

void ScheduledReportingPage::showRows() {
    if (_table) {
        _tableArea->removeWidget(_table);
        _table->hide();
        _table->deleteLater();
        _table = nullptr;
    }
    const std::vector<std::string>& columns = columnsOf(_tab);
    const int count = static_cast<int>(_items.size());
    const int width = static_cast<int>(columns.size());
    auto* model = new QStandardItemModel(count, width);
    SmallDataTableOptions options;
    double total = 0;
    for (const std::string& column : columns) {
        const double columnWidth = column == "name" ? 300 : column == "action" ? 90 : 160;
        options.columns.push_back({text("fields_" + column), columnWidth});
        total += columnWidth;
    }
    options.columns.back().sticky = true;
    options.minTableWidth = total;
    options.maxBodyHeight = 520;
    options.virtualized = true;
    // One height for every row: the tallest name wrapped at 260, and never under 100.
    const QFontMetrics metrics(font());
    int height = 100;
    for (int row = 0; row < count; ++row) {
        const QString name = cellText(_items[static_cast<std::size_t>(row)], "name");
        height = std::max(height, metrics.boundingRect(QRect(0, 0, 260, 100000), Qt::TextWordWrap, name).height() + 32);
    }
    options.rowHeight = height;
    QPointer<ScheduledReportingPage> self(this);
    options.rowActions = [self](int row) -> std::optional<TableRowMenu> {
        if (!self || row < 0 || row >= static_cast<int>(self->_items.size())) return std::nullopt;
        TableRowMenu menu;
        const Json item = self->_items[static_cast<std::size_t>(row)];
        for (const auto& entry : self->menuOf(item)) {
            if (!entry) continue;
            const std::string key = entry->first;
            TableActionItem action;
            action.label = self->text(key);
            action.icon = entryIcon(key);
            action.onSelected = [self, key, item] {
                if (self) self->runMenuEntry(key, item);
            };
            action.enabled = entry->second;
            menu.items.push_back(std::move(action));
        }
        return menu;
    };
    for (int row = 0; row < count; ++row) {
        for (int column = 0; column + 1 < width; ++column) {
            auto* cell = new QStandardItem(cellText(_items[static_cast<std::size_t>(row)], columns[static_cast<std::size_t>(column)]));
            cell->setEditable(false);
            model->setItem(row, column, cell);
        }
        model->setItem(row, width - 1, new QStandardItem);
    }
    auto* empty = new QLabel(text(_loading ? "help_loading" : "help_empty"));
    empty->setObjectName(QStringLiteral("scheduled-reporting-empty"));
    empty->setAlignment(Qt::AlignCenter);
    _table = new SmallDataTable(model, options, empty, {}, nullptr, _content);
    _table->setObjectName(QStringLiteral("scheduled-reporting-table"));
    model->setParent(_table);
    if (OperationalTableView* view = _table->scrollingView()) view->setWordWrap(true);
    for (int row = 0; row < count; ++row) {
        const std::optional<TableRowMenu> menu = options.rowActions(row);
        TableActionMenuOptions menuOptions;
        menuOptions.tooltip = text("fields_action");
        // Centred in the cell, which is as tall as the row.
        auto* holder = new QWidget;
        auto* centre = new QHBoxLayout(holder);
        centre->setContentsMargins(0, 0, 0, 0);
        centre->addWidget(new TableActionMenu(TableActionItems(menu->items.begin(), menu->items.end()), menuOptions),
                          0, Qt::AlignCenter);
        OperationalTableView* view = _table->stickyView() ? _table->stickyView() : _table->scrollingView();
        view->setIndexWidget(model->index(row, width - 1), holder);
    }
    _tableArea->addWidget(_table);
    refreshControls();
}

void ScheduledReportingPage::refreshControls() {
    const bool anyView = !offeredViews().empty();
    _noAccess->setVisible(!anyView);
    _content->setVisible(anyView);
    _notice->setVisible(_repository && _repository->isLocal());
    _create->setVisible(_repository && hasPermission("scheduled_reports.manage") && _services.editSchedule);
    _create->setEnabled(!_busy);
    _refresh->setEnabled(!_loading && !_busy);
    _viewField->setEnabled(!_busy);
    _progress->setVisible(_loading || _busy);
    _errorLabel->setText(_error ? text(*_error) : QString());
    _errorRow->setVisible(_error.has_value());
    _count->setText(QString::number(_total));
    DataPaginationState state;
    state.page = _page - 1;
    state.perPage = _perPage;
    state.total = _total;
    state.lastPage = std::max<long long>(1, (_total + _perPage - 1) / _perPage);
    state.loading = _loading || _busy;
    _pagination->setState(state);
    _pagination->setEnabled(!_loading && !_busy);
}

void ScheduledReportingPage::toggleEnabled(const Json& row) {
    if (_busy) return;
    const auto enabled = row.find("enabled");
    const bool next = enabled == row.end() || !enabled->is_boolean() ? true : !enabled->get<bool>();
    Json payload{{"id", row.value("id", Json())}, {"expectedVersion", row.value("version", Json())}, {"enabled", next},
                 {"idempotencyKey", _services.newIdempotencyKey()}};
    _busy = true;
    refreshControls();
    QPointer<ScheduledReportingPage> self(this);
    runInBackground(
        this, [repository = *_repository, payload] { repository.call("enabled", payload); },
        [self] {
            if (!self) return;
            self->_busy = false;
            self->notice("help_updated");
            self->load();
        },
        [self](std::exception_ptr failure) {
            if (!self) return;
            SupportLogger::error(kLogSource, "pause or enable a schedule", failureDetail(failure));
            self->_busy = false;
            self->notice("help_actionFailed");
            self->refreshControls();
        });
}

void ScheduledReportingPage::runAction(const std::string& action, const Json& row) {
    if (_busy) return;
    const QString entry = text(action == "run" ? "actions_run" : "actions_retry");
    if (!_services.confirm ||
        !_services.confirm(this, entry, text("help_runConfirm"), text("actions_cancel"), entry)) {
        return;
    }
    Json payload{{"id", row.value("id", Json())}, {"expectedVersion", row.value("version", Json())},
                 {"idempotencyKey", _services.newIdempotencyKey()}};
    _busy = true;
    refreshControls();
    const bool local = _repository->isLocal();
    QPointer<ScheduledReportingPage> self(this);
    auto queued = std::make_shared<bool>(false);
    runInBackground(
        this,
        [repository = *_repository, action, payload, local, runOnce = _services.runOnce, queued] {
            repository.call(action, payload);
            *queued = true;
            // The report is produced now, not at the background runner's next minute.
            if (local && runOnce) runOnce(repository);
        },
        [self] {
            if (!self) return;
            self->_busy = false;
            self->notice("help_runQueued");
            self->load();
        },
        [self, queued](std::exception_ptr failure) {
            if (!self) return;
            SupportLogger::error(kLogSource, "run a schedule", failureDetail(failure));
            self->_busy = false;
            self->notice("help_actionFailed");
            if (*queued) self->load();
            else self->refreshControls();
        });
}

void ScheduledReportingPage::download(const Json& row) {
    if (_busy) return;
    _busy = true;
    refreshControls();
    const std::string id = stringAt(row, "id");
    std::string suggested = stringAt(row, "filename");
    if (suggested.empty()) suggested = "report." + stringAt(row, "format");
    QPointer<ScheduledReportingPage> self(this);
    runInBackground(
        this, [repository = *_repository, id] { return repository.download(id); },
        [self, suggested](std::string bytes) {
            if (!self) return;
            const std::optional<std::filesystem::path> path =
                self->_services.chooseSavePath
                    ? self->_services.chooseSavePath(self, self->text("actions_download"), QString::fromStdString(suggested))
                    : std::nullopt;
            if (!self) return;
            if (path) {
                // Written under a temporary name and renamed, so a failed write leaves no file behind.
                QSaveFile file(QString::fromStdString(path->string()));
                const bool written = file.open(QIODevice::WriteOnly) &&
                                     file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
                                         static_cast<qint64>(bytes.size()) &&
                                     file.commit();
                self->notice(written ? "help_downloadReady" : "help_downloadUnavailable");
            }
            self->_busy = false;
            self->refreshControls();
        },
        [self](std::exception_ptr failure) {
            if (!self) return;
            SupportLogger::error(kLogSource, "download a report file", failureDetail(failure));
            self->_busy = false;
            self->notice("help_downloadUnavailable");
            self->refreshControls();
        });
}

void ScheduledReportingPage::edit(const std::optional<Json>& row) {
    if (_busy || !_services.editSchedule) return;
    _busy = true;
    refreshControls();
    const std::string scope = _scope.value_or("");
    const std::string id = row ? stringAt(*row, "id") : std::string();
    QPointer<ScheduledReportingPage> self(this);
    const auto open = [self, scope](std::optional<Json> detail) {
        if (!self) return;
        self->_busy = false;
        self->refreshControls();
        if (!self->isCurrent(scope)) return;
        bool saved = false;
        try {
            saved = self->_services.editSchedule(self, *self->_repository,
                                                 [self, scope] { return self && self->isCurrent(scope); }, detail);
        } catch (...) {
            SupportLogger::error(kLogSource, "edit a schedule", failureDetail(std::current_exception()));
            if (self) self->notice("help_loadFailed");
            return;
        }
        if (saved && self) {
            self->notice("help_saveDone");
            self->load();
        }
    };
    if (!row) {
        open(std::nullopt);
        return;
    }
    runInBackground(
        this, [repository = *_repository, id] { return repository.call("detail", Json{{"id", id}}); },
        [open](Json answer) { open(scheduledMap(answer.is_object() ? answer.value("item", Json()) : Json())); },
        [self](std::exception_ptr failure) {
            if (!self) return;
            SupportLogger::error(kLogSource, "load a schedule", failureDetail(failure));
            self->_busy = false;
            self->notice("help_loadFailed");
            self->refreshControls();
        });
}

std::vector<std::vector<QString>> ScheduledReportingPage::tableRows() const {
    std::vector<std::vector<QString>> rows;
    if (!_table || !_table->scrollingView()) return rows;
    const QAbstractItemModel* model = _table->scrollingView()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        std::vector<QString> cells;
        for (int column = 0; column + 1 < model->columnCount(); ++column) {
            cells.push_back(model->index(row, column).data().toString());
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

}  // namespace shelvora

#include "moc_scheduled_reporting_page.cpp"
