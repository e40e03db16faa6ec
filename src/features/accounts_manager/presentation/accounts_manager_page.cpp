#include "features/accounts_manager/presentation/accounts_manager_page.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>
#include <future>

#include "core/config/app_config.h"
#include "core/localization/accounts_desk_texts.h"
#include "core/services/interfaces/accounts_service.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/data_pagination.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/operational_table_view.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/sticky_data_table_viewport.h"
#include "features/accounts_manager/presentation/accounts_manager_page_dialog_parts.h"
#include "features/accounts_manager/presentation/accounts_manager_page_widgets.h"
#include "features/accounts_manager/presentation/financial_document_settings_dialog.h"
#include "features/dashboard/presentation/main_page_header.h"
#include "platform/qt_document_printer.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
namespace desk = accounts_desk;
using desk::RowAction;
using desk::Section;
using accounts_dialog_parts::text;

constexpr int kAccountsTableWidth = 1900;

QString pageText(const std::string& value) { return QString::fromStdString(value); }

// The columns of a section: label, width, numeric.
struct AccountsColumn {
    std::string_view label;
    int width;
    bool numeric = false;
    enum Kind { date, reference, party, description, category, method, paid, due, status, amount, staff, actions } kind;
};

std::vector<AccountsColumn> accountsColumnsOf(const AccountsDeskTexts& t, Section section) {
    std::vector<AccountsColumn> columns = {{t.date, 130, false, AccountsColumn::date},
                                   {t.reference, 170, false, AccountsColumn::reference},
                                   {t.memberParty, 190, false, AccountsColumn::party},
                                   {t.description, 300, false, AccountsColumn::description}};
    if (section == Section::donation || section == Section::expense) {
        columns.push_back({t.category, 160, false, AccountsColumn::category});
        columns.push_back({t.paymentMethod, 160, false, AccountsColumn::method});
    }
    if (section == Section::invoice) {
        columns.push_back({t.paidAmount, 140, true, AccountsColumn::paid});
        columns.push_back({t.amountDue, 140, true, AccountsColumn::due});
    }
    columns.push_back({t.status, 150, false, AccountsColumn::status});
    columns.push_back({t.amount, 150, true, AccountsColumn::amount});
    columns.push_back({t.responsibleStaff, 180, false, AccountsColumn::staff});
    columns.push_back({"", 72, false, AccountsColumn::actions});
    return columns;
}

QPixmap accountsSectionIcon(Section section) {
    const QColor accent(0x0F, 0x76, 0x6E);
    switch (section) {
        case Section::invoice: return ControlIcons::copy(24, accent);
        case Section::donation: return ControlIcons::heart(24, accent);
        case Section::expense: return ControlIcons::download(24, accent);
        case Section::desk: break;
    }
    return ControlIcons::table(24, accent);
}

QString accountsActionLabel(const AccountsDeskTexts& t, RowAction action) {
    switch (action) {
        case RowAction::viewDetails: return text(t.viewDetails);
        case RowAction::recordPayment: return text(t.recordPayment);
        case RowAction::editInvoice: return text(t.editInvoice);
        case RowAction::addToCatalogue: return text(t.addToCatalogue);
        case RowAction::cancelRecord: return text(t.cancelRecord);
    }
    return {};
}

}  // namespace

AccountsManagerPage::AccountsManagerPage(AppConfig& config, const std::string& section,
                                         AccountsManagerPageOptions options, QWidget* parent)
    : QWidget(parent), _config(config), _section(desk::sectionOf(section)), _options(std::move(options)) {
    setObjectName(QStringLiteral("accounts-manager-page"));
    if (!_options.printer) _options.printer = std::make_shared<QtDocumentPrinter>(this);
    SupportLogger::action(accounts_dialog_parts::kLogSource, "open", std::string(desk::sectionKey(_section)));
    build();
    refresh();
    // The first load starts after the first frame, so the page shows its progress at once.
    QMetaObject::invokeMethod(this, [this] { load(); }, Qt::QueuedConnection);
}

AccountsManagerPage::~AccountsManagerPage() { _searchTimer.cancel(); }

AccountsDeskContext AccountsManagerPage::deskContext() const {
    return _options.context ? _options.context() : AccountsDeskContext::fromConfig(_config, *_options.printer);
}

bool AccountsManagerPage::holds(std::string_view key) const {
    const AccountsDeskContext context = _options.context ? _options.context() : AccountsDeskContext{};
    return _options.context ? context.holds(key) : _config.hasPermission(key);
}

std::string AccountsManagerPage::currency() const {
    return desk::pageCurrency(_summary, _options.context ? _options.context().organizationCurrency : _config.currencyCode());
}

void AccountsManagerPage::build() {
    const AccountsDeskTexts& t = accountsDeskUiTexts();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    MainPageHeaderOptions headerOptions;
    headerOptions.onBack = [this] {
        if (_options.onBack) _options.onBack();
    };
    auto* mainHeader = new MainPageHeader(_config, std::move(headerOptions), this);
    mainHeader->setSizePolicy(QSizePolicy::Ignored, mainHeader->sizePolicy().verticalPolicy());
    outer->addWidget(mainHeader);

    QVBoxLayout* column = accounts_dialog_parts::scrollingColumn(this, outer, 24, 16, &_scroll);
    if (_section == Section::desk) _scroll->setObjectName(QStringLiteral("account-desk-page-scroll"));
    QWidget* content = column->parentWidget();

    AccountsPageHeader::Options header;
    header.icon = accountsSectionIcon(_section);
    header.title = text(desk::sectionTitle(t, _section));
    header.refreshLabel = text(t.refresh);
    header.onRefresh = [this] { load(true); };
    const auto createKey = desk::createPermission(_section);
    if (createKey && holds(*createKey)) {
        header.createLabel = text(*desk::createLabel(t, _section));
        header.onCreate = [this] { create(); };
    }
    if (_section == Section::desk && desk::mayOpenDocumentSettings([this](std::string_view key) { return holds(key); })) {
        header.settingsLabel = text(t.documentSettings);
        header.onSettings = [this] { openDocumentSettings(); };
    }
    _header = new AccountsPageHeader(std::move(header), content);
    column->addWidget(_header);
    if (_section == Section::desk) {
        _summaryView = new AccountsSummary(content);
        column->addWidget(_summaryView);
    }

    _card = new QFrame(content);
    _card->setObjectName(QStringLiteral("accounts-table-card"));
    _card->setStyleSheet(
        QStringLiteral("QFrame#accounts-table-card{border:1px solid palette(mid);border-radius:16px;background:palette(base);}"));
    auto* cardColumn = new QVBoxLayout(_card);
    cardColumn->setContentsMargins(16, 16, 16, 16);
    cardColumn->setSpacing(16);
    cardColumn->addWidget(buildFilterBar());

    const std::vector<AccountsColumn> columns = accountsColumnsOf(t, _section);
    QStringList headings;
    for (const AccountsColumn& c : columns) {
        _columnWidths.push_back(c.width);
        headings << text(c.label);
    }
    _model = new QStandardItemModel(0, static_cast<int>(columns.size()), this);
    _model->setHorizontalHeaderLabels(headings);
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        if (columns[static_cast<std::size_t>(i)].numeric) {
            _model->setHeaderData(i, Qt::Horizontal, int(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
        }
    }
    StickyDataTableOptions tableOptions;
    tableOptions.minTableWidth = kAccountsTableWidth;
    tableOptions.columnWidths = _columnWidths;
    tableOptions.headingRowHeight = 48;
    tableOptions.minRowHeight = 56;
    tableOptions.maxRowHeight = 60;
    tableOptions.enableRowContextMenus = true;
    _tableArea = new QStackedWidget(_card);
    auto* progress = new QProgressBar(_tableArea);
    progress->setObjectName(QStringLiteral("accounts-table-progress"));
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedHeight(4);
    auto* progressBox = new QWidget(_tableArea);
    auto* progressColumn = new QVBoxLayout(progressBox);
    progressColumn->addStretch();
    progressColumn->addWidget(progress);
    progressColumn->addStretch();
    _progress = progressBox;
    _empty = new QLabel(text(t.noRecords), _tableArea);
    _empty->setObjectName(QStringLiteral("accounts-table-empty"));
    _empty->setAlignment(Qt::AlignCenter);
    _table = new StickyDataTableViewport(_model, std::move(tableOptions), _tableArea);
    _table->setObjectName(QStringLiteral("accounts-operational-table"));
    _tableArea->addWidget(_progress);
    _tableArea->addWidget(_empty);
    _tableArea->addWidget(_table);
    cardColumn->addWidget(_tableArea, 1);

    DataPaginationOptions pagerOptions;
    pagerOptions.pageSizeOptions = {10, 25, 50, 100};
    pagerOptions.jumpFieldWidth = 160;
    pagerOptions.onPageChanged = [this](int page) { goToPage(page); };
    pagerOptions.onPerPageChanged = [this](int size) { changePageSize(size); };
    _pager = new DataPagination({}, std::move(pagerOptions), _card);
    _pager->setObjectName(QStringLiteral("accounts-pagination-bar"));
    cardColumn->addWidget(_pager);
    column->addWidget(_card, 1);
}

QWidget* AccountsManagerPage::buildFilterBar() {
    const AccountsDeskTexts& t = accountsDeskUiTexts();
    _filterBar = new QWidget(_card);
    _filterBar->setObjectName(QStringLiteral("accounts-filter-bar"));
    new QGridLayout(_filterBar);
    _search = new QLineEdit(_filterBar);
    field_limits::limitSearchField(_search);
    _search->setObjectName(QStringLiteral("accounts-search-field"));
    _search->setPlaceholderText(text(t.searchHint));
    _search->setClearButtonEnabled(true);
    _search->addAction(ControlIcons::icon(ControlIcons::search(16, palette().placeholderText().color())),
                       QLineEdit::LeadingPosition);
    connect(_search, &QLineEdit::textChanged, this, [this] {
        // One load after the typing pauses, not one per key.
        _searchTimer.start(350, [this] {
            _query.setSearch(_search->text().toStdString());
            load();
        });
    });
    auto dateButton = [&](const char* name, bool to) {
        auto* button = new QPushButton(_filterBar);
        button->setObjectName(QString::fromLatin1(name));
        button->setIcon(ControlIcons::icon(ControlIcons::calendar(16, palette().buttonText().color())));
        accounts_dialog_parts::outlineButton(button);
        connect(button, &QPushButton::clicked, this, [this, to] { pickDate(to); });
        return button;
    };
    _fromButton = dateButton("accounts-date-from", false);
    _toButton = dateButton("accounts-date-to", true);
    if (_section != Section::desk) {
        std::vector<AppSelectItem<std::string>> items;
        for (const auto& [value, label] : desk::statusFilterChoices(t, _section)) items.push_back({value, pageText(label)});
        _status = new AppSelectField<std::string>(AppSelectFieldOptions{.label = text(t.status), .hideLabel = true},
                                                  std::move(items), std::string(),
                                                  [this](std::optional<std::string> value) {
                                                      if (!value) return;
                                                      chooseStatus(*value);
                                                  },
                                                  _filterBar);
        _status->setObjectName(QStringLiteral("accounts-status-filter"));
    }
    _clear = new QPushButton(text(t.clearFilters), _filterBar);
    _clear->setObjectName(QStringLiteral("accounts-clear-filters"));
    AppTheme::setButtonVariant(_clear, ButtonVariant::Text);
    connect(_clear, &QPushButton::clicked, this, [this] { clearFilters(); });
    arrangeFilterBar();
    return _filterBar;
}

void AccountsManagerPage::arrangeFilterBar() {
    const bool narrow = _filterBar->width() > 0 && _filterBar->width() < 700;
    if (_narrowFilters == narrow) return;
    _narrowFilters = narrow;
    auto* grid = static_cast<QGridLayout*>(_filterBar->layout());
    while (grid->count() > 0) delete grid->takeAt(0);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    for (int c = 0; c < 6; ++c) grid->setColumnStretch(c, 0);
    if (narrow) {
        _search->setMinimumWidth(0);
        _search->setMaximumWidth(QWIDGETSIZE_MAX);
        grid->addWidget(_search, 0, 0, 1, 2);
        for (QPushButton* button : {_fromButton, _toButton}) {
            button->setFixedHeight(44);
            button->setMinimumWidth(0);
        }
        grid->addWidget(_fromButton, 1, 0);
        grid->addWidget(_toButton, 1, 1);
        int row = 2;
        if (_status) {
            _status->setMinimumWidth(0);
            _status->setMaximumWidth(QWIDGETSIZE_MAX);
            grid->addWidget(_status, row++, 0, 1, 2);
        }
        grid->addWidget(_clear, row, 0, 1, 2, Qt::AlignLeading);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        return;
    }
    _search->setFixedWidth(360);
    int column = 0;
    grid->addWidget(_search, 0, column++);
    for (QPushButton* button : {_fromButton, _toButton}) {
        button->setMinimumHeight(0);
        button->setMaximumHeight(QWIDGETSIZE_MAX);
        grid->addWidget(button, 0, column++);
    }
    if (_status) {
        _status->setFixedWidth(190);
        grid->addWidget(_status, 0, column++);
    }
    grid->addWidget(_clear, 0, column++);
    grid->setColumnStretch(column, 1);
}

void AccountsManagerPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int padding = event->size().width() < 700 ? 16 : 24;
    if (auto* layout = _scroll->widget()->layout()) layout->setContentsMargins(padding, padding, padding, padding);
    arrangeFilterBar();
    // A narrow or low desk scrolls as a whole with a card of bounded height.
    if (_section == Section::desk && (event->size().width() < 700 || event->size().height() < 760)) {
        _card->setFixedHeight(std::clamp(_scroll->viewport()->height(), 480, 720));
    } else {
        _card->setMinimumHeight(0);
        _card->setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

void AccountsManagerPage::refresh() {
    const AccountsDeskTexts& t = accountsDeskUiTexts();
    _header->setCount(_total);
    _header->setBusy(_refreshing);
    if (_summaryView) {
        _summaryView->setSummary(_summary, pageText(currency()), AccountsDeskContext::locale(), t);
    }
    _fromButton->setText(text(t.from) + QStringLiteral(": ") + (_query.dateFrom ? pageText(*_query.dateFrom) : QStringLiteral("—")));
    _toButton->setText(text(t.to) + QStringLiteral(": ") + (_query.dateTo ? pageText(*_query.dateTo) : QStringLiteral("—")));
    if (_status) _status->setValue(_query.status.value_or(std::string()));
    _clear->setVisible(_query.hasFilters());
    if (_loading) {
        _tableArea->setCurrentWidget(_progress);
    } else if (_rows.empty()) {
        _tableArea->setCurrentWidget(_empty);
    } else {
        _tableArea->setCurrentWidget(_table);
    }
    DataPaginationState pager;
    pager.page = _query.page();
    pager.perPage = _query.pageSize;
    pager.total = _total;
    pager.lastPage = desk::pageCount(_total, _query.pageSize);
    pager.loading = _loading;
    _pager->setState(pager);
}

void AccountsManagerPage::fillTable() {
    const AccountsDeskTexts& t = accountsDeskUiTexts();
    const std::vector<AccountsColumn> columns = accountsColumnsOf(t, _section);
    const std::string pageCurrency = currency();
    const std::string locale = AccountsDeskContext::locale().toStdString();
    const std::string datePattern = deskContext().documents.datePattern;
    _model->removeRows(0, _model->rowCount());
    for (std::size_t r = 0; r < _rows.size(); ++r) {
        const Json& row = _rows[r];
        const std::string own = desk::textField(row, "currency_code");
        QList<QStandardItem*> cells;
        for (const AccountsColumn& c : columns) {
            QString shown;
            switch (c.kind) {
                case AccountsColumn::date: shown = pageText(desk::dateCell(row, datePattern)); break;
                case AccountsColumn::reference: shown = pageText(desk::referenceCell(row)); break;
                case AccountsColumn::party: shown = pageText(desk::partyCell(row)); break;
                case AccountsColumn::description: shown = pageText(desk::textField(row, "description")); break;
                case AccountsColumn::category: shown = pageText(desk::categoryCell(row)); break;
                case AccountsColumn::method: {
                    const std::string kind = desk::textField(row, "donation_kind");
                    const std::string method = desk::textField(row, "method");
                    shown = pageText(kind != "item" && !method.empty() ? desk::methodLabel(t, method) : desk::methodCell(row));
                    break;
                }
                case AccountsColumn::paid:
                    shown = pageText(desk::moneyText(row.value("paid_minor", Json(0)), own, pageCurrency, locale));
                    break;
                case AccountsColumn::due:
                    shown = pageText(desk::moneyText(row.value("balance_minor", Json(0)), own, pageCurrency, locale));
                    break;
                case AccountsColumn::amount:
                    shown = pageText(desk::moneyText(row.value(desk::amountKey(_section), Json(0)), own, pageCurrency, locale));
                    break;
                case AccountsColumn::staff: shown = pageText(desk::responsibleCell(row)); break;
                case AccountsColumn::status:
                case AccountsColumn::actions: break;
            }
            auto* item = new QStandardItem(shown);
            item->setFlags(Qt::ItemIsEnabled);
            item->setToolTip(shown);
            if (c.numeric) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            cells << item;
        }
        _model->appendRow(cells);
        const int rowIndex = static_cast<int>(r);
        for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
            const AccountsColumn& column = columns[static_cast<std::size_t>(c)];
            if (column.kind == AccountsColumn::status) {
                const std::string status = desk::rowStatus(row);
                auto* holder = new QWidget;
                auto* line = new QHBoxLayout(holder);
                line->setContentsMargins(8, 0, 8, 0);
                line->addWidget(new AccountStatusBadge(pageText(desk::statusLabel(t, status)), QColor(desk::statusColour(status)),
                                                       pageText(status), holder));
                line->addStretch();
                _table->view()->setIndexWidget(_model->index(rowIndex, c), holder);
            } else if (column.kind == AccountsColumn::actions) {
                auto* holder = new QWidget;
                auto* line = new QHBoxLayout(holder);
                line->setContentsMargins(0, 0, 0, 0);
                auto* menu = new TableActionMenu(rowMenu(rowIndex), TableActionMenuOptions{.label = text(t.actions)}, holder);
                menu->setObjectName(QStringLiteral("accounts-row-actions"));
                line->addWidget(menu, 0, Qt::AlignCenter);
                _table->view()->setIndexWidget(_model->index(rowIndex, c), holder);
            }
        }
    }
}

TableActionItems AccountsManagerPage::rowMenu(int index) const {
    TableActionItems items;
    if (index < 0 || index >= static_cast<int>(_rows.size())) return items;
    const AccountsDeskTexts& t = accountsDeskUiTexts();
    const Json row = _rows[static_cast<std::size_t>(index)];
    auto holdsKey = [this](std::string_view key) {
        if (key == "collections.create" && !_options.openCollections) return false;
        return holds(key);
    };
    QPointer<AccountsManagerPage> self(const_cast<AccountsManagerPage*>(this));
    for (const auto& entry : desk::rowActions(_section, row, holdsKey)) {
        TableActionItem item;
        item.label = accountsActionLabel(t, entry.action);
        item.destructive = entry.destructive;
        item.enabled = entry.enabled;
        item.onSelected = [self, action = entry.action, row] {
            if (!self) return;
            switch (action) {
                case RowAction::viewDetails: self->view(row); break;
                case RowAction::recordPayment: self->pay(row); break;
                case RowAction::editInvoice: self->edit(row); break;
                case RowAction::addToCatalogue: self->addToCatalogue(row); break;
                case RowAction::cancelRecord: self->cancelRecord(row); break;
            }
        };
        items.push_back(std::move(item));
    }
    return items;
}

void AccountsManagerPage::load(bool quiet) {
    (quiet ? _refreshing : _loading) = true;
    refresh();
    const AccountsDeskContext context = deskContext();
    auto accounts = context.accounts;
    const std::string organization = context.organizationId;
    const std::optional<std::string> library = context.libraryId;
    const desk::PageQuery query = _query;
    const Section section = _section;
    struct Loaded {
        desk::ListAnswer list;
        std::optional<Json> summary;
    };
    BackgroundOptions background;
    background.sequence = &_loads;
    runInBackground(
        this,
        [accounts, organization, library, query, section] {
            if (!accounts) throw std::runtime_error("The accounts service is not available.");
            Loaded loaded;
            if (section == Section::desk) {
                // The summary and the page of transactions are read side by side and joined.
                auto summary = std::async(std::launch::async, [&] {
                    return accounts->getSummary(organization, library, query.dateFrom, query.dateTo);
                });
                Json transactions;
                try {
                    transactions = accounts->getTransactions(organization, library, query.dateFrom, query.dateTo,
                                                             query.pageSize, query.offset, query.searchText());
                } catch (...) {
                    summary.wait();
                    throw;
                }
                loaded.summary = summary.get();
                loaded.list = desk::readListAnswer(transactions);
            } else {
                loaded.list = desk::readListAnswer(accounts->getRecords(organization, *desk::recordKind(section), library,
                                                                        query.pageSize, query.offset, query.searchText(),
                                                                        query.status, query.dateFrom, query.dateTo));
            }
            return loaded;
        },
        [this](Loaded loaded) {
            if (loaded.summary) {
                Json summary = loaded.summary->is_object() ? *loaded.summary : Json::object();
                summary["currencyCode"] = _options.context ? _options.context().organizationCurrency : _config.currencyCode();
                _summary = std::move(summary);
            }
            _rows = std::move(loaded.list.rows);
            _total = loaded.list.total;
            _loading = false;
            _refreshing = false;
            fillTable();
            refresh();
        },
        [this](std::exception_ptr failure) {
            SupportLogger::error(accounts_dialog_parts::kLogSource, "load", failureDetail(failure));
            _loading = false;
            _refreshing = false;
            showMessage(accountsDeskUiTexts().loadFailed, true);
            refresh();
        },
        background);
}

void AccountsManagerPage::chooseFrom(const CalendarDate& day) {
    _query.chooseFrom(desk::dayText(day));
    load();
}

void AccountsManagerPage::chooseTo(const CalendarDate& day) {
    _query.chooseTo(desk::dayText(day));
    load();
}

void AccountsManagerPage::chooseStatus(const std::string& value) {
    _query.chooseStatus(value);
    load();
}

void AccountsManagerPage::clearFilters() {
    _query.clearFilters();
    load();
}

void AccountsManagerPage::goToPage(int page) {
    _query.goToPage(page);
    load();
}

void AccountsManagerPage::changePageSize(int size) {
    _query.setPageSize(size);
    load();
}

void AccountsManagerPage::pickDate(bool to) {
    const AccountsDeskContext context = deskContext();
    const std::optional<std::string>& current = to ? _query.dateTo : _query.dateFrom;
    const CalendarDate initial = current ? desk::dayOf(*current).value_or(context.currentDay()) : context.currentDay();
    QPointer<AccountsManagerPage> self(this);
    const auto picked = context.chooseDate(this, initial, CalendarDate{2000, 1, 1}, CalendarDate{2100, 1, 1});
    if (!self || !picked) return;
    to ? chooseTo(*picked) : chooseFrom(*picked);
}

void AccountsManagerPage::showMessage(std::string_view message, bool error) {
    SnackBar::showNotification(this, text(message), error ? AppNotificationType::error : AppNotificationType::success);
}

// Shows the dialog modally; once it answers true, the message and a quiet reload follow.
void AccountsManagerPage::afterDialog(QDialog* dialog, bool reload, bool message) {
    _dialog = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this, [this, reload, message](int result) {
        if (result != QDialog::Accepted) return;
        if (message) showMessage(accountsDeskUiTexts().recordSaved, false);
        if (reload) load(true);
    });
    dialog->open();
}

void AccountsManagerPage::create() {
    const auto kind = desk::recordKind(_section);
    if (!kind || _dialog) return;
    afterDialog(new AccountRecordDialog(accountRecordKindName(*kind), std::nullopt, deskContext(), this), true, true);
}

void AccountsManagerPage::fetchRecord(const Json& row, const char* logText, std::function<void(Json)> onRecord) {
    const AccountsDeskContext context = deskContext();
    auto accounts = context.accounts;
    const std::string organization = context.organizationId;
    const auto kind = desk::recordKind(_section);
    const std::string id = desk::textField(row, "id");
    if (!kind) return;
    runInBackground(
        this,
        [accounts, organization, kind, id] {
            if (!accounts) throw std::runtime_error("The accounts service is not available.");
            return accounts->getRecord(organization, *kind, id);
        },
        std::move(onRecord),
        [this, logText](std::exception_ptr failure) {
            SupportLogger::error(accounts_dialog_parts::kLogSource, logText, failureDetail(failure));
            showMessage(accountsDeskUiTexts().loadFailed, true);
        });
}

void AccountsManagerPage::view(const Json& row) {
    if (_dialog) return;
    if (_section == Section::desk) {
        auto* dialog = new TransactionDetailDialog(row, currency(), this);
        afterDialog(dialog, false, false);
        return;
    }
    fetchRecord(row, "view record", [this](Json record) {
        if (_dialog) return;
        afterDialog(new AccountDetailDialog(std::move(record), currency(), deskContext(), this), true, false);
    });
}

void AccountsManagerPage::edit(const Json& row) {
    if (_dialog || _section != Section::invoice) return;
    fetchRecord(row, "load invoice for edit", [this, row](Json answer) {
        if (_dialog) return;
        Json invoice = answer.is_object() && answer.contains("item") && answer["item"].is_object() ? answer["item"] : row;
        if (answer.is_object() && answer.contains("items")) invoice["items"] = answer["items"];
        afterDialog(new AccountRecordDialog("invoice", std::move(invoice), deskContext(), this), true, true);
    });
}

void AccountsManagerPage::pay(const Json& row) {
    if (_dialog) return;
    auto* dialog = new AccountPaymentDialog(row, deskContext(), this);
    afterDialog(dialog, true, true);
    // The receipt is offered at once: the invoice's details open with the new payment slip ready
    // to print or download.
    connect(dialog, &QDialog::finished, this, [this, row](int result) {
        if (result != QDialog::Accepted) return;
        fetchRecord(row, "view record", [this](Json record) {
            if (_dialog) return;
            afterDialog(new AccountDetailDialog(std::move(record), currency(), deskContext(), this), true, false);
        });
    });
}

void AccountsManagerPage::cancelRecord(const Json& row) {
    const auto kind = desk::recordKind(_section);
    if (_dialog || !kind) return;
    afterDialog(new AccountReasonDialog(AccountReasonDialog::Mode::cancelRecord, accountRecordKindName(*kind),
                                        desk::textField(row, "id"), deskContext(), this),
                true, true);
}

void AccountsManagerPage::addToCatalogue(const Json& row) {
    if (_options.openCollections) _options.openCollections(row);
}

void AccountsManagerPage::openDocumentSettings() {
    if (_options.openDocumentSettings) {
        _options.openDocumentSettings(this);
        return;
    }
    FinancialDocumentSettingsDialog::open(this, _config);
}

}  // namespace shelvora

#include "moc_accounts_manager_page.cpp"
