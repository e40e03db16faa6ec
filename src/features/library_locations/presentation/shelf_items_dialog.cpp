#include "features/library_locations/presentation/shelf_items_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/widgets/app_config_notifier.h"
#include "core/config/app_config.h"
#include "core/localization/shelf_items_texts.h"
#include "core/theme/app_theme.h"
#include "core/localization/shelf_location_texts.h"
#include "core/utils/support_logger.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/data_pagination.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/operational_table_view.h"
#include "core/widgets/small_data_table.h"
#include "core/widgets/snack_bar.h"
#include "features/collection_manager/presentation/entry_forms/cover_preview_frame.h"
#include "features/library_locations/data/shelf_location_exports.h"
#include "features/library_locations/domain/shelf_item_values.h"
#include "features/library_locations/domain/shelf_location_rules.h"
#include "features/library_locations/presentation/location_dialogs.h"
#include "features/library_locations/presentation/shelf_export_delivery.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

using Json = ShelfItemsDialog::Json;

AppLanguage itemsLanguage() { return LocalizationScope::current().language(); }
const ShelfItemsTexts& itemsTexts() { return shelfItemsTexts(itemsLanguage()); }
QString itemsText(std::string_view text) { return LocalizationScope::text(text); }
QString itemsQ(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

ShelfItemsDialogServices ShelfItemsDialogServices::forAppConfig(AppConfig& config) {
    AppConfig* app = &config;
    ShelfItemsDialogServices services;
    services.repository = [app] { return std::make_shared<ShelfItemsRepository>(ShelfItemsRepository::forAppConfig(*app)); };
    services.organizationId = [app] { return shelfOrganizationId(*app); };
    services.libraryId = [app] { return app->activeLibraryId().value_or(""); };
    services.watchSettings = [app](QObject* owner, std::function<void()> changed) {
        auto* notifier = new AppConfigNotifier(*app, owner);
        QObject::connect(notifier, &AppConfigNotifier::changed, owner, [changed = std::move(changed)] { changed(); });
    };
    return services;
}

ShelfItemsDialog::ShelfItemsDialog(ShelfItemsDialogServices services, std::string organizationId,
                                   std::string libraryId, std::string locationCode, std::string locationName,
                                   QWidget* parent)
    : QDialog(parent),
      _services(std::move(services)),
      _organizationId(std::move(organizationId)),
      _libraryId(std::move(libraryId)),
      _code(std::move(locationCode)),
      _name(std::move(locationName)) {
    setObjectName(QStringLiteral("shelf-items-dialog"));
    setModal(true);
    const ShelfItemsTexts& t = itemsTexts();
    setWindowTitle(titleText());
    const int windowHeight = parent && parent->window() ? parent->window()->height() : 800;
    setMaximumSize(1000, std::max(windowHeight - 64, 240));
    resize(1000, std::max(std::min(windowHeight - 64, 720), 240));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    auto* header = new QHBoxLayout;
    _title = new QLabel(titleText(), this);
    _title->setObjectName(QStringLiteral("shelf-items-title"));
    QFont heading = _title->font();
    heading.setPointSizeF(heading.pointSizeF() * 1.3);
    heading.setWeight(QFont::Black);
    _title->setFont(heading);
    _title->setWordWrap(true);
    header->addWidget(_title, 1);
    _closeIcon = new QToolButton(this);
    _closeIcon->setIcon(ControlIcons::icon(ControlIcons::close(18, QColor(0x47, 0x55, 0x69))));
    _closeIcon->setToolTip(itemsText(t.close));
    _closeIcon->setAccessibleName(itemsText(t.close));
    header->addWidget(_closeIcon);
    column->addLayout(header);

    auto* searchRow = new QHBoxLayout;
    _search = new QLineEdit(this);
    field_limits::limitSearchField(_search);
    _search->setObjectName(QStringLiteral("shelf-items-search"));
    _search->setPlaceholderText(itemsText(t.search));
    _search->setAccessibleName(itemsText(t.search));
    _search->setClearButtonEnabled(true);
    searchRow->addWidget(_search, 1);
    _searchButton = new QPushButton(this);
    _searchButton->setIcon(ControlIcons::icon(ControlIcons::search(16, QColor(0x0F, 0x76, 0x6E))));
    _searchButton->setToolTip(itemsText(t.search));
    _searchButton->setAccessibleName(itemsText(t.search));
    searchRow->addWidget(_searchButton);
    column->addLayout(searchRow);

    _bodyArea = new QVBoxLayout;
    column->addLayout(_bodyArea, 1);

    QPointer<ShelfItemsDialog> self(this);
    DataPaginationOptions pager;
    pager.onPageChanged = [self](int page) {
        if (self) self->goToPage(page);
    };
    pager.onPerPageChanged = [self](int size) {
        if (self) self->setPageSize(size);
    };
    _pagination = new DataPagination(DataPaginationState{0, 1, _pageSize, 0, true}, pager, this);
    column->addWidget(_pagination);

    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    _progress = new QLabel(this);
    _progress->setObjectName(QStringLiteral("shelf-items-progress"));
    footer->addWidget(_progress);
    _exportCsv = new QPushButton(itemsText(t.exportCsv), this);
    _exportCsv->setObjectName(QStringLiteral("shelf-items-export-csv"));
    _exportPdf = new QPushButton(itemsText(t.exportPdf), this);
    _exportPdf->setObjectName(QStringLiteral("shelf-items-export-pdf"));
    _close = new QPushButton(itemsText(t.close), this);
    _close->setObjectName(QStringLiteral("shelf-items-close"));
    _close->setAutoDefault(false);
    _exportCsv->setAutoDefault(false);
    _exportPdf->setAutoDefault(false);
    _searchButton->setAutoDefault(false);
    footer->addWidget(_exportCsv);
    footer->addWidget(_exportPdf);
    footer->addWidget(_close);
    column->addLayout(footer);

    connect(_search, &QLineEdit::returnPressed, this, &ShelfItemsDialog::searchItems);
    connect(_searchButton, &QPushButton::clicked, this, &ShelfItemsDialog::searchItems);
    connect(_closeIcon, &QToolButton::clicked, this, &ShelfItemsDialog::reject);
    connect(_close, &QPushButton::clicked, this, &ShelfItemsDialog::reject);
    connect(_exportCsv, &QPushButton::clicked, this, [this] { exportItems("csv"); });
    connect(_exportPdf, &QPushButton::clicked, this, [this] { exportItems("pdf"); });
    if (_services.watchSettings) _services.watchSettings(this, [self] {
            if (self) self->scopeChanged();
        });
    rebuild();
}

ShelfItemsDialog::~ShelfItemsDialog() { _loads.invalidate(); }

QString ShelfItemsDialog::titleText() const {
    return itemsQ(shelf_items::shelfItemsTitle(_code, _name, itemsLanguage()));
}

QString ShelfItemsDialog::progressText() const { return _progress->isVisible() ? _progress->text() : QString(); }

void ShelfItemsDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (_shown) return;
    _shown = true;
    _search->setFocus();
    scopeChanged();
}

void ShelfItemsDialog::scopeChanged() {
    const std::string organization = _services.organizationId ? _services.organizationId() : "";
    const std::string library = _services.libraryId ? _services.libraryId() : "";
    const std::string key = organization + "|" + library;
    if (_scopeKey == key) return;
    _scopeKey = key;
    _items.clear();
    _loads.invalidate();
    QPointer<ShelfItemsDialog> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->isVisible()) self->load();
    });
}

void ShelfItemsDialog::load() {
    const auto token = _loads.next();
    const std::string organization = _services.organizationId ? _services.organizationId() : "";
    const std::string library = _services.libraryId ? _services.libraryId() : "";
    if (organization != _organizationId || library != _libraryId || !_services.repository) {
        _items.clear();
        _total = 0;
        _loading = false;
        _errorText = itemsText(shelfLocationTexts(itemsLanguage()).chooseLibrary);
        rebuild();
        return;
    }
    _loading = true;
    _errorText.clear();
    _items.clear();
    rebuild();
    auto repository = _services.repository();
    const int limit = _pageSize;
    const int offset = _pageSize * _page;
    const std::string query = _query;
    const std::string code = _code;
    QPointer<ShelfItemsDialog> self(this);
    runInBackground(
        this, [repository, library, limit, offset, query, code] {
            return repository->page(library, limit, offset, query, code);
        },
        [self, token](CollectionItemPageResult page) {
            if (!self || !self->_loads.isNewest(token)) return;
            self->_items.clear();
            if (page.items.is_array()) {
                for (const auto& item : page.items) {
                    if (item.is_object()) self->_items.push_back(item);
                }
            }
            self->_total = page.total;
            self->_loading = false;
            self->rebuild();
        },
        [self, token](std::exception_ptr) {
            if (!self || !self->_loads.isNewest(token)) return;
            self->_loading = false;
            self->_errorText = itemsText(itemsTexts().loadFailed);
            self->rebuild();
        });
}

void ShelfItemsDialog::searchItems() {
    if (_loading) return;
    _query = _search->text().trimmed().toStdString();
    _page = 0;
    load();
}

void ShelfItemsDialog::goToPage(int pageIndex) {
    _page = std::max(pageIndex, 0);
    load();
}

void ShelfItemsDialog::setPageSize(int size) {
    _pageSize = std::max(size, 1);
    _page = 0;
    load();
}

void ShelfItemsDialog::reject() {
    if (_exporting) return;
    _loads.invalidate();
    QDialog::reject();
}

void ShelfItemsDialog::closeEvent(QCloseEvent* event) {
    if (_exporting) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void ShelfItemsDialog::notify(const QString& message, bool success) {
    showAppNotification(this, message, success ? AppNotificationType::success : AppNotificationType::error);
}

void ShelfItemsDialog::exportItems(const std::string& format) {
    if (_loading || _exporting || !_services.repository) return;
    SupportLogger::action("ShelfItemsDialog", "exportStart",
                          "format=" + format + " shelf=" + _code + " filtered=" + (_query.empty() ? "false" : "true"));
    _exporting = true;
    _exportDone = 0;
    _exportTotal = _total;
    rebuild();
    auto repository = _services.repository();
    const AppLanguage language = itemsLanguage();
    const std::string locale = LocalizationScope::currentLanguage();
    const std::string title = shelf_items::shelfItemsTitle(_code, "", language);
    const std::string library = _libraryId;
    const std::string query = _query;
    const std::string code = _code;
    QPointer<ShelfItemsDialog> self(this);
    auto progress = [self](long long done, long long total) {
        QMetaObject::invokeMethod(qApp, [self, done, total] {
            if (!self || !self->_exporting) return;
            self->_exportDone = done;
            self->_exportTotal = total;
            self->_progress->setText(itemsText(itemsTexts().preparing).arg(done).arg(total));
        });
    };
    struct Built {
        std::string bytes;
        std::size_t rows = 0;
    };
    runInBackground(
        this,
        [repository, library, query, code, format, locale, title, language, progress] {
            const auto items = repository->all(library, progress, query, code);
            const auto columns = shelf_items::shelfItemsColumns(language);
            std::vector<Json> rows;
            rows.reserve(items.size());
            for (const auto& item : items) {
                Json row = Json::object();
                for (const auto& column : columns) row[column.key] = shelf_items::shelfItemValue(item, column.key, language);
                rows.push_back(std::move(row));
            }
            return Built{ShelfItemsExport::build(columns, format, locale, rows, title), rows.size()};
        },
        [self, format, code](Built built) {
            if (!self) return;
            try {
                const bool written =
                    deliverShelfExport(self, self->_services.savePath, built.bytes, itemsQ(format),
                                       itemsQ(shelf_items::shelfItemsFileName(code, format)));
                if (!self) return;
                if (written) {
                    SupportLogger::action("ShelfItemsDialog", "exportSuccess",
                                          "format=" + format + " count=" + std::to_string(built.rows));
                    self->notify(itemsText(itemsTexts().exportReady).arg(built.rows), true);
                }
            } catch (const std::exception& error) {
                SupportLogger::error("ShelfItemsDialog", "export", error.what());
                if (self) self->notify(itemsText(itemsTexts().exportFailed), false);
            }
            if (!self) return;
            self->_exporting = false;
            self->rebuild();
        },
        [self](std::exception_ptr error) {
            std::string reason = "unknown error";
            try {
                if (error) std::rethrow_exception(error);
            } catch (const std::exception& failure) {
                reason = failure.what();
            } catch (...) {
            }
            SupportLogger::error("ShelfItemsDialog", "export", reason);
            if (!self) return;
            self->notify(itemsText(itemsTexts().exportFailed), false);
            self->_exporting = false;
            self->rebuild();
        });
}

QWidget* ShelfItemsDialog::cover(const Json& item, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFixedSize(40, 54);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("QLabel { background: rgba(20,184,166,0.10); border-radius: 10px; color: #0F766E; }"));
    const auto placeholder = [](QLabel* shown) {
        shown->setPixmap(ControlIcons::openBook(22, QColor(0x0F, 0x76, 0x6E)));
        shown->setAccessibleName(itemsText(itemsTexts().noCover));
    };
    const QString source = itemsQ(shelf_items::shelfItemCoverSource(item));
    if (source.isEmpty()) {
        placeholder(label);
        return label;
    }
    const QString title = itemsQ(shelf_items::shelfItemValue(item, "title", itemsLanguage()));
    QPointer<QLabel> shown(label);
    CoverPreviewFrame::loadPicture(label, source, [shown, placeholder, title](QPixmap picture) {
        if (!shown) return;
        if (picture.isNull()) {
            placeholder(shown);
            return;
        }
        shown->setPixmap(picture.scaled(QSize(40, 54), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
                             .copy(0, 0, 40, 54));
        shown->setAccessibleName(itemsText(itemsTexts().coverFor).arg(title));
    });
    return label;
}

void ShelfItemsDialog::rebuild() {
    const ShelfItemsTexts& t = itemsTexts();
    const bool locked = _loading || _exporting;
    _search->setEnabled(!_loading);
    _searchButton->setEnabled(!_loading);
    _exportCsv->setEnabled(!locked);
    _exportPdf->setEnabled(!locked);
    _close->setEnabled(!_exporting);
    _closeIcon->setEnabled(!_exporting);
    _exportCsv->setText(_exporting ? QStringLiteral("… ") + itemsText(t.exportCsv) : itemsText(t.exportCsv));
    _progress->setVisible(_exporting);
    _progress->setText(itemsText(t.preparing).arg(_exportDone).arg(_exportTotal));
    const int lastPage = static_cast<int>(std::max<long long>((_total + _pageSize - 1) / _pageSize, 1));
    _pagination->setState(DataPaginationState{_page, lastPage, _pageSize, _total, _loading});
    if (_body) {
        _bodyArea->removeWidget(_body);
        _body->deleteLater();
        _body = nullptr;
        _table = nullptr;
    }
    if (_loading) {
        auto* busy = new QLabel(QStringLiteral("…"), this);
        busy->setObjectName(QStringLiteral("shelf-items-loading"));
        busy->setAlignment(Qt::AlignCenter);
        _body = busy;
    } else if (!_errorText.isEmpty()) {
        _body = new QWidget(this);
        auto* lines = new QVBoxLayout(_body);
        auto* message = new QLabel(_errorText, _body);
        message->setObjectName(QStringLiteral("shelf-items-error"));
        message->setAlignment(Qt::AlignCenter);
        message->setWordWrap(true);
        message->setStyleSheet(QStringLiteral("color: #DC2626; font-weight: bold;"));
        auto* retry = new QPushButton(itemsText(t.retry), _body);
        retry->setObjectName(QStringLiteral("shelf-items-retry"));
        retry->setAutoDefault(false);
        connect(retry, &QPushButton::clicked, this, &ShelfItemsDialog::load);
        lines->addStretch(1);
        lines->addWidget(message);
        lines->addWidget(retry, 0, Qt::AlignCenter);
        lines->addStretch(1);
    } else if (_items.empty()) {
        auto* empty = new QLabel(itemsText(t.noItems), this);
        empty->setObjectName(QStringLiteral("shelf-items-empty"));
        empty->setAlignment(Qt::AlignCenter);
        _body = empty;
    } else {
        const int rows = static_cast<int>(_items.size());
        const AppLanguage language = itemsLanguage();
        const auto columns = shelf_items::shelfItemsColumns(language);
        auto* model = new QStandardItemModel(rows, 6);
        for (int row = 0; row < rows; ++row) {
            const Json& item = _items[static_cast<std::size_t>(row)];
            model->setItem(row, 0, new QStandardItem);
            for (int column = 0; column < 5; ++column) {
                model->setItem(row, column + 1,
                               new QStandardItem(itemsQ(shelf_items::shelfItemValue(
                                   item, columns[static_cast<std::size_t>(column)].key, language))));
            }
        }
        SmallDataTableOptions options;
        options.columns = {{itemsText(t.columnCover), 90},      {itemsText(t.columnTitle), 300},
                           {itemsText(t.columnMaterial), 170},  {itemsText(t.columnAccession), 170},
                           {itemsText(t.columnCategory), 170},  {itemsText(t.columnStatus), 170}};
        options.minTableWidth = 1100;
        options.rowHeight = 72;
        options.maxBodyHeight = 360;
        options.compactBreakpoint = 0;
        _table = new SmallDataTable(model, options, new QLabel(itemsText(t.noItems)), {}, nullptr, this);
        _table->setObjectName(QStringLiteral("shelf-items-table"));
        model->setParent(_table);
        for (int row = 0; row < rows; ++row) {
            _table->scrollingView()->setIndexWidget(model->index(row, 0),
                                                    cover(_items[static_cast<std::size_t>(row)], nullptr));
        }
        _body = _table;
    }
    _bodyArea->addWidget(_body, 1);
}

ShelfItemsCountButton::ShelfItemsCountButton(long long count, const QString& label, std::function<void()> onPressed,
                                             QWidget* parent)
    : QPushButton(QString::number(count), parent) {
    setIcon(ControlIcons::icon(ControlIcons::openBook(14, AppTheme::isDarkActive() ? QColor(0x5E, 0xEA, 0xD4)
                                                                                   : QColor(0x0F, 0x76, 0x6E))));
    setLayoutDirection(Qt::RightToLeft == QApplication::layoutDirection() ? Qt::LeftToRight : Qt::RightToLeft);
    setObjectName(QStringLiteral("shelf-items-count-button"));
    setMinimumHeight(32);
    setToolTip(label);
    setAccessibleName(label + QStringLiteral(" (") + QString::number(count) + QStringLiteral(")"));
    setCursor(Qt::PointingHandCursor);
    QFont heavy = font();
    heavy.setWeight(QFont::Black);
    setFont(heavy);
    // Teal on light, a lighter teal on dark.
    const bool dark = AppTheme::isDarkActive();
    setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 16px; color: %2; padding: 4px 14px; "
                                 "background: transparent; } QPushButton:hover { background: rgba(20,184,166,0.14); }")
                      .arg(dark ? QStringLiteral("#2DD4BF") : QStringLiteral("#14B8A6"),
                           dark ? QStringLiteral("#5EEAD4") : QStringLiteral("#0F766E")));
    connect(this, &QPushButton::clicked, this, [onPressed = std::move(onPressed)] {
        if (onPressed) onPressed();
    });
}

}  // namespace shelvora

#include "moc_shelf_items_dialog.cpp"
