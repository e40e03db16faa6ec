#include "features/interlibrary_loans/presentation/ill_page.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QUuid>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <cmath>

#include "core/widgets/app_config_notifier.h"
#include "core/config/app_config.h"
#include "core/localization/ill_page_texts.h"
#include "core/localization/refusal_catalogue.h"
#include "core/localization/service_message_localizer.h"
#include "core/services/caller_failure_text.h"
#include "core/theme/app_theme.h"
#include "core/utils/date_formatter.h"
#include "core/utils/support_logger.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/data_pagination.h"
#include "core/widgets/field_limits.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/operational_table_view.h"
#include "core/widgets/section_refresh.h"
#include "core/widgets/small_data_table.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/typed_date_notice.h"
#include "core/widgets/width_watch.h"
#include "core/widgets/workspace_section_tabs.h"
#include "features/dashboard/presentation/main_page_header.h"
#include "features/interlibrary_loans/data/ill_partner_list.h"
#include "features/interlibrary_loans/domain/ill_page_rules.h"
#include "features/interlibrary_loans/presentation/ill_dialogs.h"
#include "features/interlibrary_loans/presentation/ill_settings_panel.h"
#include "features/settings/presentation/settings_page_parts.h"
#include "core/utils/typed_date.h"

namespace shelvora {
namespace {

using Json = InterlibraryLoansPage::Json;

const IllPageTexts& illTexts() { return illPageTexts(LocalizationScope::current().language()); }
QString illText(std::string_view text) { return LocalizationScope::text(text); }
QString illQ(const std::string& text) { return QString::fromStdString(text); }

std::string illSectionTitle(const std::string& section) {
    const auto& list = ill_page::sections();
    for (std::size_t index = 0; index < list.size(); ++index) {
        if (list[index] == section) return std::string(illTexts().sections[index]);
    }
    return std::string(illTexts().title);
}

std::string illTextOf(const Json& data, const char* key) {
    const auto it = data.find(key);
    if (it == data.end() || it->is_null()) return "";
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// A tab's text: "&" would read as a mnemonic marker in a button ("Due & Renewals").
QString illTabTitle(const std::string& section) {
    return illQ(illSectionTitle(section)).replace(QStringLiteral("&"), QStringLiteral("&&"));
}

constexpr int kIllWideFilters = 700;

// What the support log records of a failure: the store's code, or the failure's own text.
std::string illFailureDetail(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const IllException& failure) {
        return failure.code();
    } catch (const std::exception& failure) {
        return failure.what();
    } catch (...) {
    }
    return "unknown";
}

// The one sentence a librarian reads for a failed interlibrary-loan operation, in the page's
// language: a store code through the message catalogue, the cloud's message as it came (translated
// when the catalogue knows it), the generic failure only for a code nobody words.
std::string illFailureText(std::exception_ptr error) {
    const AppLanguage language = appLanguageFromCode(LocalizationScope::currentLanguage());
    try {
        if (error) std::rethrow_exception(error);
    } catch (const IllException& failure) {
        if (failure.message()) return ServiceMessageLocalizer::localize(language, *failure.message());
        if (auto text = refusalText(language, failure.refusalCode(), {})) return *text;
        return std::string(illTexts().actionFailed);
    } catch (const std::exception& failure) {
        return localizedFailureText(language, failure, "InterlibraryLoansPage");
    } catch (...) {
    }
    return std::string(illTexts().actionFailed);
}

}  // namespace

InterlibraryLoansPage::InterlibraryLoansPage(AppConfig& config, std::string section,
                                             InterlibraryLoansPageOptions options, QWidget* parent)
    : QWidget(parent), _config(config), _options(std::move(options)), _resource(std::move(section)) {
    setObjectName(QStringLiteral("interlibrary-loans-page"));
    if (!_options.askAction) {
        _options.askAction = [this](QWidget* owner, const std::string& resource, const std::string& action,
                                    const std::string& label, IllSave save) {
            return IllActionDialog::ask(owner, resource, action, label, _config, std::move(save));
        };
    }
    if (!_options.askCreate) {
        _options.askCreate = [this](QWidget* owner, const std::string& resource, const std::vector<IllItem>& partners,
                                    const std::vector<IllItem>& requests, const std::optional<Json>& initial,
                                    IllSave save) {
            return IllCreateDialog::ask(owner, resource, partners, requests, initial, _config, std::move(save));
        };
    }
    if (!_options.showDetail) {
        _options.showDetail = [](QWidget* owner, const std::string& resource, const Json& detail) {
            IllDetailDialog::present(owner, resource, detail);
        };
    }
    _searchDebounce.setSingleShot(true);
    _searchDebounce.setInterval(300);
    connect(&_searchDebounce, &QTimer::timeout, this, [this] {
        _page = 1;
        load();
    });
    build();
    auto* notifier = new AppConfigNotifier(_config, this);
    connect(notifier, &AppConfigNotifier::changed, this, [this] { contextCheck(); });
    contextCheck();
}

InterlibraryLoansPage::~InterlibraryLoansPage() {
    _generation.invalidate();
    _partnerLoads.invalidate();
}

void InterlibraryLoansPage::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    if (_options.makeHeader) {
        outer->addWidget(_options.makeHeader(this));
    } else {
        MainPageHeaderOptions header;
        header.onBack = _options.onBack;
        outer->addWidget(new MainPageHeader(_config, std::move(header), this));
    }
    auto* column = new QVBoxLayout();
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(12);
    outer->addLayout(column, 1);

    // Header card: title and count, with the buttons beside it from 700 wide, else under it.
    auto* card = makeSettingsCard(this, "ill-header-card");
    auto* cardColumn = new QBoxLayout(QBoxLayout::LeftToRight, card);
    cardColumn->setContentsMargins(18, 12, 18, 12);
    cardColumn->setSpacing(10);
    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(12);
    titleRow->addWidget(makeSettingsIconTile(card, QStringLiteral("⇄"), 40));
    _title = new QLabel(card);
    _title->setObjectName(QStringLiteral("ill-title"));
    AppTheme::setTextRole(_title, TextRole::TitleLarge);
    _title->setStyleSheet(QStringLiteral("font-weight: 800;"));
    titleRow->addWidget(_title);
    _count = new QLabel(card);
    _count->setObjectName(QStringLiteral("ill-count"));
    _count->setStyleSheet(QStringLiteral(
        "QLabel { background: rgba(20,184,166,0.14); color: #0F766E; border-radius: 10px; padding: 2px 10px; "
        "font-weight: bold; }"));
    titleRow->addWidget(_count);
    titleRow->addStretch(1);
    cardColumn->addLayout(titleRow, 1);
    _buttons = new QWidget(card);
    auto* buttons = new QHBoxLayout(_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    _reports = new QPushButton(_buttons);
    _reports->setObjectName(QStringLiteral("ill-report-action"));
    connect(_reports, &QPushButton::clicked, this, [this] {
        if (_resource != "settings" && _options.openReports) _options.openReports();
    });
    _refresh = new SectionRefreshButton(QString(), [this] { load(); }, false, _buttons);
    _refresh->setObjectName(QStringLiteral("ill-refresh-action"));
    _add = new QPushButton(_buttons);
    _add->setObjectName(QStringLiteral("ill-add-action"));
    AppTheme::setButtonVariant(_add, ButtonVariant::Primary);
    connect(_add, &QPushButton::clicked, this, [this] { create(); });
    for (QPushButton* button : {static_cast<QPushButton*>(_reports), static_cast<QPushButton*>(_refresh), _add}) {
        button->setMinimumHeight(32);
        buttons->addWidget(button);
    }
    cardColumn->addWidget(_buttons);
    WidthWatch::follow(card, [cardColumn, this](int width) {
        const bool wide = width >= kIllWideFilters;
        cardColumn->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        for (QPushButton* button : {static_cast<QPushButton*>(_reports), static_cast<QPushButton*>(_refresh), _add}) {
            if (wide) {
                button->setMinimumSize(0, 32);
                button->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            } else {
                button->setFixedSize(std::max((width - 36 - 8) / 2, 80), 36);
            }
        }
    });
    column->addWidget(card);

    _unavailable = new QLabel(this);
    _unavailable->setObjectName(QStringLiteral("ill-unavailable"));
    _unavailable->setAlignment(Qt::AlignCenter);
    _unavailable->setWordWrap(true);
    column->addWidget(_unavailable, 1);

    _content = new QWidget(this);
    auto* content = new QVBoxLayout(_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(10);
    column->addWidget(_content, 1);

    _filterScroll = new QScrollArea(_content);
    _filterScroll->setObjectName(QStringLiteral("ill-filter-scroll"));
    _filterScroll->setWidgetResizable(true);
    _filterScroll->setFrameShape(QFrame::NoFrame);
    _filterScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _filterArea = new QWidget(_filterScroll);
    _filterFlow = new FlowLayout(_filterArea, 12, 12);
    _filterFlow->setContentsMargins(0, 0, 0, 0);
    _filterScroll->setWidget(_filterArea);
    content->addWidget(_filterScroll);

    std::vector<AppSelectItem<QString>> tabs;
    for (const std::string& key : ill_page::sections()) tabs.push_back({illQ(key), illTabTitle(key)});
    _tabs = new WorkspaceSectionTabs(illText(illTexts().title), tabs, illQ(_resource), [this](const QString& value) {
        selectSection(value.toStdString());
    }, _filterArea);
    _tabs->setObjectName(QStringLiteral("ill-section-navigation"));
    _filterFlow->addWidget(_tabs);

    _search = new QLineEdit(_filterArea);
    field_limits::limitSearchField(_search);
    _search->setObjectName(QStringLiteral("ill-search-filter"));
    _search->setClearButtonEnabled(true);
    connect(_search, &QLineEdit::textEdited, this, [this] { _searchDebounce.start(); });
    connect(_search, &QLineEdit::returnPressed, this, [this] { submitFilters(); });
    _filterFlow->addWidget(_search);

    std::vector<AppSelectItem<std::string>> statusItems{{"", QString()}};
    for (const std::string& status : ill_page::statuses()) statusItems.push_back({status, illQ(ill_page::statusLabel(status))});
    AppSelectFieldOptions statusOptions;
    statusOptions.dense = true;
    _statusField = new AppSelectField<std::string>(statusOptions, statusItems, std::string(),
                                                   [this](std::optional<std::string> value) {
                                                       setStatusFilter(value.value_or(""));
                                                   }, _filterArea);
    _statusField->setObjectName(QStringLiteral("ill-status-filter"));
    _filterFlow->addWidget(_statusField);

    AppSelectFieldOptions partnerOptions;
    partnerOptions.dense = true;
    partnerOptions.searchable = true;
    _partnerField = new AppSelectField<std::string>(partnerOptions, {}, std::string(),
                                                    [this](std::optional<std::string> value) {
                                                        setPartnerFilter(value.value_or(""));
                                                    }, _filterArea);
    _partnerField->setObjectName(QStringLiteral("ill-partner-filter"));
    _filterFlow->addWidget(_partnerField);

    _requiredBy = new QLineEdit(_filterArea);
    field_limits::limitField(_requiredBy, "Required by", field_bounds::TextKind::Number);
    _requiredBy->setObjectName(QStringLiteral("ill-required-by-filter"));
    _requiredBy->setPlaceholderText(QStringLiteral("Required by"));
    connect(_requiredBy, &QLineEdit::returnPressed, this, [this] { submitFilters(); });
    _filterFlow->addWidget(_requiredBy);
    _expectedArrival = new QLineEdit(_filterArea);
    field_limits::limitField(_expectedArrival, "Expected arrival", field_bounds::TextKind::Number);
    _expectedArrival->setObjectName(QStringLiteral("ill-expected-arrival-filter"));
    _expectedArrival->setPlaceholderText(QStringLiteral("Expected arrival"));
    connect(_expectedArrival, &QLineEdit::returnPressed, this, [this] { submitFilters(); });
    _filterFlow->addWidget(_expectedArrival);

    AppSelectFieldOptions sortOptions;
    sortOptions.dense = true;
    _sortField = new AppSelectField<std::string>(sortOptions, {}, _sort, [this](std::optional<std::string> value) {
        setSort(value.value_or("created_at"));
    }, _filterArea);
    _sortField->setObjectName(QStringLiteral("ill-record-filter"));
    _filterFlow->addWidget(_sortField);
    WidthWatch::follow(_filterScroll, [this](int width) { arrangeFilters(width); });

    _dateError = new QLabel(_content);
    _dateError->setObjectName(QStringLiteral("ill-date-message"));
    _dateError->setStyleSheet(QStringLiteral("color: #DC2626;"));
    _dateError->hide();
    content->addWidget(_dateError);

    _progress = new QProgressBar(_content);
    _progress->setRange(0, 0);
    _progress->setTextVisible(false);
    _progress->setFixedHeight(4);
    content->addWidget(_progress);

    _errorRow = new QWidget(_content);
    auto* errorRow = new QHBoxLayout(_errorRow);
    errorRow->setContentsMargins(0, 0, 0, 0);
    _errorLabel = new QLabel(_errorRow);
    _errorLabel->setObjectName(QStringLiteral("ill-error"));
    _errorLabel->setStyleSheet(QStringLiteral("color: #DC2626; font-weight: bold;"));
    _errorLabel->setWordWrap(true);
    _retry = new QPushButton(_errorRow);
    _retry->setObjectName(QStringLiteral("ill-retry-action"));
    connect(_retry, &QPushButton::clicked, this, [this] { load(); });
    errorRow->addWidget(_errorLabel, 1);
    errorRow->addWidget(_retry);
    content->addWidget(_errorRow);

    _listArea = new QVBoxLayout();
    _listArea->setContentsMargins(0, 0, 0, 0);
    content->addLayout(_listArea, 1);

    DataPaginationOptions pager;
    pager.onPageChanged = [this](int page) { goToPage(page); };
    pager.onPerPageChanged = [this](int size) { setPageSize(size); };
    _pagination = new DataPagination(DataPaginationState{0, 0, _pageSize, 0, false}, pager, _content);
    _pagination->setObjectName(QStringLiteral("ill-pagination-spacing"));
    content->addWidget(_pagination);

    retranslate();
}

void InterlibraryLoansPage::retranslate() {
    const IllPageTexts& t = illTexts();
    _reports->setText(illText(t.reports));
    _refresh->setText(illText(t.refresh));
    _add->setText(illText(t.add));
    _unavailable->setText(illText(t.loadFailed));
    _search->setPlaceholderText(illText(t.search));
    _retry->setText(illText(t.refresh));
    std::vector<AppSelectItem<QString>> tabs;
    for (const std::string& key : ill_page::sections()) tabs.push_back({illQ(key), illTabTitle(key)});
    _tabs->setItems(std::move(tabs));
    _tabs->setAccessibleName(illText(t.title));
    std::vector<AppSelectItem<std::string>> statusItems{{"", illText(t.status)}};
    for (const std::string& status : ill_page::statuses()) statusItems.push_back({status, illQ(ill_page::statusLabel(status))});
    _statusField->setItems(std::move(statusItems));
    _sortField->setItems({{"created_at", illText(t.record)}, {"status", illText(t.status)}});
    refreshPartnerChoices();
    refreshState();
    rebuildTable();
}

void InterlibraryLoansPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && _tabs) retranslate();
}

std::string InterlibraryLoansPage::contextKey() const {
    const auto part = [](const std::optional<std::string>& value) { return value ? *value : std::string("null"); };
    std::string user = _config.lastLoginUserId().value_or("");
    if (user.empty()) user = _config.sessionEmail().value_or("");
    if (user.empty()) user = _config.adminEmail();
    std::string key = std::string(_config.mode() == AppMode::Cloud ? "AppMode.cloud" : "AppMode.local") + "|" +
                      part(_config.tenantId()) + "|" + part(_config.activeLibraryId()) + "|" +
                      part(_config.sessionUserId()) + "|" + (user.empty() ? "null" : user) + "|";
    for (const std::string& permission : ill_page::contextPermissions()) {
        key += _config.hasPermission(permission) ? "true" : "false";
    }
    return key;
}

void InterlibraryLoansPage::contextCheck() {
    const std::string key = contextKey();
    if (_contextKey && *_contextKey == key) return;
    _contextKey = key;
    _generation.invalidate();
    _repository = std::make_shared<IllRepository>(_config, _options.backends);
    _items.clear();
    _page = 1;
    rebuildTable();
    refreshState();
    QPointer<InterlibraryLoansPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        self->load();
        self->loadPartners();
    });
}

bool InterlibraryLoansPage::available() const {
    const auto library = _config.activeLibraryId();
    return _config.hasPermission("ill.view") && library && !library->empty();
}

bool InterlibraryLoansPage::mayManage() const {
    return ill_page::isManaged(_resource) && _config.hasPermission(ill_page::permissionOf(_resource));
}

std::optional<std::string> InterlibraryLoansPage::readDate(QLineEdit* box) const {
    const std::string text = box->text().trimmed().toStdString();
    if (text.empty()) return std::string();
    return typed_date::normalize(text, _config.dateTimeFormat());
}

void InterlibraryLoansPage::load() {
    if (!available() || !_repository) return;
    const auto from = readDate(_requiredBy);
    const auto to = readDate(_expectedArrival);
    if (!from || !to) {
        QLineEdit* unread = from ? _expectedArrival : _requiredBy;
        _dateMessage = typedDateProblemText(unread->placeholderText(), unread->text().trimmed().toStdString(),
                                            _config.dateTimeFormat(),
                                            illText(illTexts().invalidDate).arg(illQ(_config.dateTimeFormat())));
        refreshState();
        return;
    }
    _dateMessage.clear();
    const auto token = _generation.next();
    _loading = true;
    _error.clear();
    refreshState();
    if (_items.empty()) rebuildTable();
    auto repository = _repository;
    const std::string resource = _resource;
    QPointer<InterlibraryLoansPage> self(this);
    if (resource == "settings") {
        runInBackground(
            this, [repository] { return repository->settings(); },
            [self, token](Json settings) {
                if (!self || !self->_generation.isNewest(token)) return;
                self->_items.clear();
                self->_total = 0;
                self->_settings = std::move(settings);
                self->_loading = false;
                self->rebuildSettings();
                self->refreshState();
            },
            [self, token](std::exception_ptr) {
                if (!self || !self->_generation.isNewest(token)) return;
                self->_error = illText(illTexts().loadFailed);
                self->_loading = false;
                self->refreshState();
            });
        return;
    }
    IllListQuery query;
    query.page = _page;
    query.pageSize = _pageSize;
    query.search = _search->text().trimmed().toStdString();
    query.status = _status;
    query.partnerId = ill_page::offersPartnerFilter(resource) ? _partnerId : std::string();
    query.dateFrom = *from;
    query.dateTo = *to;
    query.sort = _sort;
    runInBackground(
        this, [repository, resource, query] { return repository->list(resource, query); },
        [self, token](IllPage page) {
            if (!self || !self->_generation.isNewest(token)) return;
            self->_items = std::move(page.items);
            self->_total = page.total;
            self->_loading = false;
            self->rebuildTable();
            self->refreshState();
        },
        [self, token](std::exception_ptr) {
            if (!self || !self->_generation.isNewest(token)) return;
            self->_error = illText(illTexts().loadFailed);
            self->_loading = false;
            self->rebuildTable();
            self->refreshState();
        });
}

void InterlibraryLoansPage::loadPartners() {
    if (!available() || !_repository) return;
    const auto token = _partnerLoads.next();
    auto repository = _repository;
    QPointer<InterlibraryLoansPage> self(this);
    runInBackground(
        this, [repository] { return illActivePartners(*repository); },
        [self, token](std::vector<IllItem> partners) {
            if (!self || !self->_partnerLoads.isNewest(token)) return;
            self->_partners = std::move(partners);
            self->refreshPartnerChoices();
        },
        [](std::exception_ptr) {});
}

void InterlibraryLoansPage::refreshPartnerChoices() {
    std::vector<AppSelectItem<std::string>> items{{"", illText(illTexts().partner)}};
    for (const IllItem& partner : _partners) items.push_back({partner.id(), illQ(illTextOf(partner.data(), "name"))});
    _partnerField->setItems(std::move(items));
    _partnerField->setValue(_partnerId);
}

void InterlibraryLoansPage::selectSection(const std::string& section) {
    _resource = section;
    _page = 1;
    _items.clear();
    _total = 0;
    _search->clear();
    _searchDebounce.stop();
    _generation.invalidate();
    _tabs->setValue(illQ(section));
    rebuildTable();
    refreshState();
    load();
}

void InterlibraryLoansPage::setStatusFilter(const std::string& status) {
    _status = status;
    _statusField->setValue(status);
    _page = 1;
    load();
}

void InterlibraryLoansPage::setPartnerFilter(const std::string& partnerId) {
    _partnerId = partnerId;
    _partnerField->setValue(partnerId);
    _page = 1;
    load();
}

void InterlibraryLoansPage::setSort(const std::string& sort) {
    _sort = sort.empty() ? "created_at" : sort;
    _sortField->setValue(_sort);
    load();
}

void InterlibraryLoansPage::goToPage(int pageIndex) {
    if (_loading || _busy) return;
    _page = std::max(pageIndex, 0) + 1;
    load();
}

void InterlibraryLoansPage::setPageSize(int size) {
    if (_loading || _busy) return;
    _pageSize = size;
    _page = 1;
    load();
}

void InterlibraryLoansPage::submitFilters() {
    _searchDebounce.stop();
    _page = 1;
    load();
}

QString InterlibraryLoansPage::errorText() const { return _error; }
QString InterlibraryLoansPage::dateMessage() const { return _dateMessage; }
bool InterlibraryLoansPage::showsUnavailable() const { return !available(); }

void InterlibraryLoansPage::setBusy(bool busy) {
    _busy = busy;
    refreshState();
}

void InterlibraryLoansPage::arrangeFilters(int width) {
    const bool wide = width >= kIllWideFilters;
    const int half = width < 320 ? width : width / 2 - 6;
    _tabs->setFixedWidth(std::max(width, 1));
    _search->setFixedWidth(wide ? 320 : width);
    _statusField->setFixedWidth(wide ? 190 : half);
    _partnerField->setFixedWidth(wide ? 220 : half);
    _requiredBy->setFixedWidth(wide ? 170 : half);
    _expectedArrival->setFixedWidth(wide ? 170 : half);
    _sortField->setFixedWidth(wide ? 190 : width);
    // Narrow windows scroll the filters in a region of two shares of the height against the table's one.
    const bool scrolls = window() && window()->width() < 600;
    _filterScroll->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    const int natural = _filterFlow->heightForWidth(std::max(width, 1));
    _filterScroll->setFixedHeight(scrolls ? std::min(natural, std::max(height() * 2 / 5, 120)) : natural);
}

void InterlibraryLoansPage::refreshState() {
    const bool shown = available();
    const bool settings = _resource == "settings";
    _title->setText(illQ(illSectionTitle(_resource)));
    _count->setText(QString::number(_total));
    _count->setVisible(!settings);
    _reports->setVisible(!settings);
    _reports->setEnabled(!_loading && shown);
    _refresh->setEnabled(!_loading && shown);
    _refresh->setLoading(_loading);
    _add->setVisible(mayManage() && shown);
    _add->setEnabled(!_loading && !_busy);
    _unavailable->setVisible(!shown);
    _content->setVisible(shown);
    for (QWidget* filter : std::initializer_list<QWidget*>{_search, _statusField, _requiredBy, _expectedArrival, _sortField}) {
        filter->setVisible(!settings);
    }
    _partnerField->setVisible(!settings && ill_page::offersPartnerFilter(_resource));
    _dateError->setText(_dateMessage);
    _dateError->setVisible(!_dateMessage.isEmpty());
    _progress->setVisible(_loading || _busy);
    _errorRow->setVisible(!_error.isEmpty());
    _errorLabel->setText(_error);
    _retry->setEnabled(!_loading);
    _pagination->setVisible(!settings);
    const int pages = static_cast<int>(std::ceil(static_cast<double>(_total) / std::max(_pageSize, 1)));
    _pagination->setState(DataPaginationState{_page - 1, pages, _pageSize, _total, _loading || _busy});
    if (_filterScroll->width() > 0) arrangeFilters(_filterScroll->width());
}

void InterlibraryLoansPage::rebuildSettings() {
    if (_settingsPanel) {
        _settingsPanel->setState(_settings, _loading, _busy, _config.hasPermission("ill.settings.manage"));
    }
}

void InterlibraryLoansPage::rebuildTable() {
    if (_table) {
        _listArea->removeWidget(_table);
        _table->deleteLater();
        _table = nullptr;
    }
    if (_resource == "settings") {
        if (!_settingsPanel) {
            _settingsPanel = new IllSettingsPanel([this](const Json& values) { saveSettings(values); }, _content);
            _settingsPanel->setObjectName(QStringLiteral("ill-settings-panel"));
            _listArea->addWidget(_settingsPanel);
        }
        _settingsPanel->show();
        rebuildSettings();
        return;
    }
    if (_settingsPanel) _settingsPanel->hide();
    const IllPageTexts& t = illTexts();
    const int rows = static_cast<int>(_items.size());
    auto* model = new QStandardItemModel(rows, 4);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < 4; ++column) model->setItem(row, column, new QStandardItem);
    }
    SmallDataTableOptions options;
    options.columns = {{illText(t.record), 320},
                       {illText(t.partner), 220},
                       {illText(t.status), 180},
                       {illText(t.actions), 80, Qt::AlignTrailing | Qt::AlignVCenter, true}};
    options.rowHeight = 64;
    // A page of 100 rows scrolls inside a body of its own: the page keeps the window's height, its
    // pagination stays in view under the filters (three rows of them on a narrow window), and only
    // the rows in view are drawn.
    options.maxBodyHeight = 384;
    options.virtualized = true;
    auto* empty = new QLabel(illText(_loading ? t.loading : t.empty));
    empty->setObjectName(QStringLiteral("ill-empty"));
    empty->setAlignment(Qt::AlignCenter);
    _table = new SmallDataTable(model, options, empty, {}, nullptr, _content);
    _table->setObjectName(QStringLiteral("ill-table"));
    model->setParent(_table);
    for (int row = 0; row < rows; ++row) {
        const IllItem& item = _items[static_cast<std::size_t>(row)];
        const Json& data = item.data();
        const bool partnerRow = _resource == "partners";
        QString record = _resource == "history" ? illActionText(illTextOf(data, "action"))
                         : partnerRow           ? illQ(illTextOf(data, "code"))
                                                : illQ(item.title());
        // A partner's record is its code and contact; its name stands under "Partner".
        const std::string second = partnerRow ? illTextOf(data, "contact_person") : illTextOf(data, "item_title");
        if (!second.empty()) record += QStringLiteral("\n") + illQ(second);
        auto* recordLabel = new QLabel(record);
        recordLabel->setObjectName(QStringLiteral("ill-record"));
        recordLabel->setWordWrap(true);
        auto* partner = new QLabel(illQ(illTextOf(data, partnerRow ? "name" : "partner_name")));
        partner->setObjectName(QStringLiteral("ill-partner"));
        auto* status = new QLabel(illQ(ill_page::statusLabel(item.status())));
        status->setObjectName(QStringLiteral("ill-status"));
        TableActionMenuOptions menuOptions;
        menuOptions.tooltip = illText(t.actions);
        auto* menu = new TableActionMenu(rowActions(item), menuOptions);
        // Numbers, partner names and the English status words still start at the reading edge.
        const Qt::Alignment start = Qt::AlignAbsolute | Qt::AlignVCenter | (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft);
        for (QLabel* label : {recordLabel, partner, status}) label->setAlignment(start);
        const std::vector<QWidget*> cells{recordLabel, partner, status, menu};
        for (int column = 0; column < 4; ++column) {
            OperationalTableView* view = column == 3 && _table->stickyView() ? _table->stickyView() : _table->scrollingView();
            view->setIndexWidget(model->index(row, column), cells[static_cast<std::size_t>(column)]);
        }
    }
    _listArea->addWidget(_table);
}

TableActionItems InterlibraryLoansPage::rowActions(const IllItem& item) {
    const IllPageTexts& t = illTexts();
    QPointer<InterlibraryLoansPage> self(this);
    TableActionItems actions;
    actions.push_back(TableActionItem{illText(t.record), QIcon(), [self, item] {
                                          if (self) self->view(item);
                                      }});
    if (_resource == "partners" && _config.hasPermission("ill.partners.manage")) {
        actions.push_back(TableActionItem{illText(t.edit), QIcon(), [self, item] {
                                              if (self) self->editPartner(item);
                                          }});
        if (ill_page::isTrue(item.data().value("active", Json()))) {
            actions.push_back(TableActionItem{illText(t.cancel), QIcon(), [self, item] {
                                                  if (self) self->disablePartner(item);
                                              },
                                              true});
        }
    }
    if (ill_page::takesNotes(_resource, item.status())) {
        actions.push_back(TableActionItem{illText(t.addNote), QIcon(), [self, item] {
                                              if (self) self->act(item, "add-note");
                                          }});
    }
    for (const std::string& action :
         ill_page::availableActions(_resource, item.status(), _config.hasPermission("ill.requests.approve"))) {
        const QString label = action == "cancel" ? illText(t.cancel) : illQ(ill_page::actionLabel(action));
        actions.push_back(TableActionItem{label, QIcon(), [self, item, action] {
                                              if (self) self->act(item, action);
                                          },
                                          ill_page::isDestructive(action)});
    }
    return actions;
}

void InterlibraryLoansPage::notify(const QString& message, bool success) {
    if (!isVisible()) return;
    showAppNotification(this, message, success ? AppNotificationType::success : AppNotificationType::error);
}

void InterlibraryLoansPage::runCommand(const std::string& resource, const std::string& action, const Json& values,
                                       const std::optional<std::string>& id, std::optional<long long> version,
                                       bool reloadPartners, bool announceSave, InPlaceSave::Reply reply) {
    setBusy(true);
    auto repository = _repository;
    // The same command sent again (same record, version and values) keeps its key, so that one whose
    // answer was lost is replayed by the store instead of applied twice.
    const std::string fingerprint =
        Json::array({resource, action, id.value_or(""), version.value_or(-1), values}).dump();
    if (!_pendingCommand || _pendingCommand->first != fingerprint) {
        _pendingCommand = std::make_pair(fingerprint, QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString());
    }
    const std::string key = _pendingCommand->second;
    const Json body = values;
    QPointer<InterlibraryLoansPage> self(this);
    runInBackground(
        this, [repository, resource, action, body, key, id, version] {
            return repository->mutate(resource, action, body, key, id, version);
        },
        [self, reloadPartners, announceSave, fingerprint, reply](IllItem) {
            if (reply) reply(std::nullopt);
            if (!self) return;
            if (self->_pendingCommand && self->_pendingCommand->first == fingerprint) self->_pendingCommand.reset();
            self->setBusy(false);
            if (announceSave) self->notify(illText(illTexts().saved), true);
            self->load();
            if (reloadPartners) self->loadPartners();
        },
        [self, reply](std::exception_ptr error) {
            SupportLogger::error("InterlibraryLoansPage", "command", illFailureDetail(error));
            const std::string sentence = illFailureText(error);
            // A dialog that sent the command shows the refusal itself and keeps its input.
            if (reply) reply(sentence);
            if (!self) return;
            self->setBusy(false);
            if (!reply) self->notify(illText(sentence), false);
        });
}

IllSave InterlibraryLoansPage::dialogSave(const std::string& resource, const std::string& action,
                                          const std::optional<std::string>& id, std::optional<long long> version,
                                          bool reloadPartners, bool announceSave) {
    QPointer<InterlibraryLoansPage> self(this);
    return [self, resource, action, id, version, reloadPartners, announceSave](const Json& values,
                                                                               InPlaceSave::Reply reply) {
        if (!self) {
            reply(std::string(illTexts().actionFailed));
            return;
        }
        self->runCommand(resource, action, values, id, version, reloadPartners, announceSave, std::move(reply));
    };
}

void InterlibraryLoansPage::act(const IllItem& item, const std::string& action) {
    if (_busy) return;
    const std::string label = action == "cancel" || action == "add-note" ? std::string(action == "cancel" ? illTexts().cancel : illTexts().addNote)
                                                                          : ill_page::actionLabel(action);
    _options.askAction(this, _resource, action, label,
                       dialogSave(_resource, action, item.id(), item.version(), false, false));
}

void InterlibraryLoansPage::editPartner(const IllItem& item) {
    _options.askCreate(this, "partners", _partners, {}, item.data(),
                       dialogSave("partners", "save", item.id(), item.version(), true, true));
}

void InterlibraryLoansPage::disablePartner(const IllItem& item) {
    Json copy = item.data();
    copy["active"] = false;
    runCommand("partners", "save", copy, item.id(), item.version(), true, false);
}

void InterlibraryLoansPage::view(const IllItem& item) {
    const Json& data = item.data();
    const std::string resource = illTextOf(data, "record_kind") == "due" ? illTextOf(data, "direction") : _resource;
    setBusy(true);
    auto repository = _repository;
    const std::string id = item.id();
    QPointer<InterlibraryLoansPage> self(this);
    runInBackground(
        this, [repository, resource, id] { return repository->detail(resource, id); },
        [self, resource](Json detail) {
            if (!self) return;
            self->_options.showDetail(self, resource, detail);
            if (self) self->setBusy(false);
        },
        [self](std::exception_ptr) {
            if (!self) return;
            self->setBusy(false);
            self->notify(illText(illTexts().loadFailed), false);
        });
}

void InterlibraryLoansPage::create() {
    if (!_repository || _busy) return;
    setBusy(true);
    auto repository = _repository;
    const std::string resource = _resource;
    const std::vector<IllItem> known = _partners;
    struct Gathered {
        std::vector<IllItem> partners;
        std::vector<IllItem> requests;
    };
    QPointer<InterlibraryLoansPage> self(this);
    runInBackground(
        this,
        [repository, resource, known] {
            Gathered gathered{known, {}};
            if (resource != "partners" && gathered.partners.empty()) {
                try {
                    gathered.partners = illActivePartners(*repository);
                } catch (...) {
                    SupportLogger::error("InterlibraryLoansPage", "load_create_partners", illFailureDetail(std::current_exception()));
                }
            }
            if (resource == "shipments" || resource == "renewals" || resource == "fees") {
                try {
                    for (const char* direction : {"borrowing", "lending"}) {
                        for (IllItem& item : repository->list(direction).items) gathered.requests.push_back(std::move(item));
                    }
                } catch (...) {
                    gathered.requests.clear();
                    SupportLogger::error("InterlibraryLoansPage", "load_create_requests", illFailureDetail(std::current_exception()));
                }
            }
            return gathered;
        },
        [self, resource](Gathered gathered) {
            if (!self) return;
            self->setBusy(false);
            self->_options.askCreate(self, resource, gathered.partners, gathered.requests, std::nullopt,
                                     self->dialogSave(resource, "save", std::nullopt, std::nullopt, false, true));
        },
        [self](std::exception_ptr) {
            if (self) self->setBusy(false);
        });
}

void InterlibraryLoansPage::saveSettings(const Json& values) {
    std::optional<long long> version;
    if (_settings && _settings->contains("version") && (*_settings)["version"].is_number_integer()) {
        version = (*_settings)["version"].get<long long>();
    }
    runCommand("settings", "save", values, std::nullopt, version, false, false);
}

}  // namespace shelvora

#include "moc_ill_page.cpp"
