#include "features/visitor_manager/presentation/visitor_manager_page.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/widgets/app_config_notifier.h"
#include "core/config/app_config.h"
#include "core/localization/visitor_desk_texts.h"
#include "core/services/backend/backend_manager.h"
#include "core/services/caller_failure_text.h"
#include "core/services/interfaces/visitor_service.h"
#include "core/theme/app_theme.h"
#include "core/utils/clock.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/widgets/app_notification_message.h"
#include "core/widgets/busy_spinner.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/width_watch.h"
#include "features/dashboard/presentation/main_page_header.h"
#include "core/localization/visitor_register_texts.h"
#include "features/visitor_manager/domain/visitor_desk_rules.h"
#include "features/visitor_manager/domain/visitor_register_rules.h"
#include "features/visitor_manager/presentation/visitor_avatar.h"
#include "features/visitor_manager/presentation/visitor_page_support.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

using Json = VisitorManagerPage::Json;

constexpr QRgb kVisitorEntryGreen = 0xFF15803D;
constexpr QRgb kVisitorExitOrange = 0xFFC2410C;
constexpr int kVisitorWideHeader = 840;

void paintVisitorActionButton(QPushButton* button, QRgb colour) {
    const QColor fill = QColor::fromRgba(colour);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px; "
                                         "padding: 8px 16px; font-weight: 700; }"
                                         "QPushButton:hover { background: %2; }"
                                         "QPushButton:disabled { background: %3; color: rgba(255,255,255,0.85); }")
                              .arg(fill.name(), fill.darker(112).name(), QColor(fill.red(), fill.green(), fill.blue(), 110).name(QColor::HexArgb)));
}

}  // namespace

VisitorManagerPageServices VisitorManagerPageServices::forAppConfig(AppConfig& config, std::function<void()> onBack) {
    AppConfig* app = &config;
    VisitorManagerPageServices services;
    services.visitors = [app]() -> std::shared_ptr<VisitorService> {
        auto* backends = dynamic_cast<ServiceBackendManager*>(&app->backendManager());
        return backends ? backends->visitors() : nullptr;
    };
    services.organizationId = [app] {
        const std::string tenant = app->tenantId().value_or("");
        return tenant.empty() ? std::string("local-organization") : tenant;
    };
    services.libraryId = [app] { return app->activeLibraryId().value_or(""); };
    services.hasPermission = [app](std::string_view key) { return app->hasPermission(key); };
    services.display = [app] {
        return VisitorDetailsDialog::Display{app->dateTimeFormat(), app->timeFormat(), app->timezone()};
    };
    services.watchSettings = [app](QObject* owner, std::function<void()> changed) {
        auto* notifier = new AppConfigNotifier(*app, owner);
        QObject::connect(notifier, &AppConfigNotifier::changed, owner, [changed = std::move(changed)] { changed(); });
    };
    services.makeHeader = [app, onBack](QWidget* parent, std::function<void()> onLibraryChanged) -> QWidget* {
        MainPageHeaderOptions options;
        options.onBack = onBack;
        options.onLibraryChanged = std::move(onLibraryChanged);
        return new MainPageHeader(*app, std::move(options), parent);
    };
    services.onBack = std::move(onBack);
    return services;
}

VisitorManagerPage::VisitorManagerPage(std::string tab, VisitorManagerPageServices services, QWidget* parent)
    : QWidget(parent), _tab(std::move(tab)), _services(std::move(services)) {
    setObjectName(QStringLiteral("visitor-manager-page"));
    if (!_services.chooseMember) {
        _services.chooseMember = [](QWidget* owner, const std::vector<Json>& members) -> std::optional<Json> {
            VisitorMemberChoiceDialog dialog(members, owner);
            dialog.exec();
            return dialog.chosen();
        };
    }
    if (!_services.askGuest) {
        _services.askGuest = [](QWidget* owner, GuestEntrySave save) -> std::optional<GuestEntryValues> {
            GuestEntryDialog dialog(owner);
            dialog.setSave(std::move(save));
            if (dialog.exec() != QDialog::Accepted) return std::nullopt;
            return dialog.values();
        };
    }
    if (!_services.askDeleteReason) {
        _services.askDeleteReason = [](QWidget* owner) -> std::optional<std::string> {
            VisitorDeleteDialog dialog(owner);
            dialog.exec();
            return dialog.reason();
        };
    }
    if (!_services.confirmExitAll) {
        _services.confirmExitAll = [](QWidget* owner, long long openVisits, const std::string& code) {
            VisitorExitAllDialog dialog(openVisits, code, owner);
            return dialog.exec() == QDialog::Accepted;
        };
    }
    if (!_services.askCorrection) {
        _services.askCorrection = [](QWidget* owner, const Json& visit, VisitorDetailsDialog::Display display,
                                     VisitorCorrectionDialog::Save save) -> std::optional<VisitorCorrectionDialog::Result> {
            VisitorCorrectionDialog dialog(visit, std::move(display), {}, owner);
            dialog.setSave(std::move(save));
            if (dialog.exec() != QDialog::Accepted) return std::nullopt;
            return dialog.result();
        };
    }
    if (!_services.pickDate) _services.pickDate = pickVisitorDate;
    if (!_services.showDetails) {
        _services.showDetails = [](QWidget* owner, std::function<Json()> fetch, VisitorDetailsDialog::Display display) {
            VisitorDetailsDialog dialog(std::move(fetch), std::move(display), owner);
            dialog.exec();
        };
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QPointer<VisitorManagerPage> self(this);
    if (_services.makeHeader) {
        column->addWidget(_services.makeHeader(this, [self] {
            if (self) self->load();
        }));
    }
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("visitor-body-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* bodyWidget = new QWidget(scroll);
    bodyWidget->setObjectName(QStringLiteral("visitor-body"));
    auto* body = new QVBoxLayout(bodyWidget);
    body->setSpacing(12);
    scroll->setWidget(bodyWidget);
    column->addWidget(scroll, 1);

    buildHeaderCard(body);
    _noticeBox = new QVBoxLayout;
    _noticeBox->setSpacing(8);
    body->addLayout(_noticeBox);
    buildFigures(body);
    if (_tab != "desk") buildList(body);
    body->addStretch(1);

    WidthWatch::follow(bodyWidget, [self, body](int width) {
        if (!self) return;
        const int margin = width < 720 ? 16 : 24;
        body->setContentsMargins(margin, margin, margin, margin);
        self->arrangeHeader(width - 2 * margin);
        self->arrangeFigures(width - 2 * margin);
    });

    connect(_scanField, &QLineEdit::textChanged, this, [this] { scheduleScanResolution(); });
    connect(_scanField, &QLineEdit::returnPressed, this, [this] { scanMember(); });
    connect(_scanButton, &QPushButton::clicked, this, [this] { scanMember(); });
    connect(_guestButton, &QPushButton::clicked, this, [this] { guest(); });
    connect(_refreshButton, &QPushButton::clicked, this, [this] { load(true); });

    SupportLogger::action(kLogSource, "open", _tab);
    if (_services.watchSettings) {
        _services.watchSettings(this, [self] {
            if (self) self->refreshView();
        });
    }
    refreshView();
    QTimer::singleShot(0, this, [self] {
        if (self) self->load();
    });
}

VisitorManagerPage::~VisitorManagerPage() = default;

void VisitorManagerPage::buildHeaderCard(QVBoxLayout* body) {
    _headerCard = new QFrame(this);
    _headerCard->setObjectName(QStringLiteral("visitor-header-card"));
    AppTheme::setCard(_headerCard);
    _headerGrid = new QGridLayout(_headerCard);
    _headerGrid->setContentsMargins(16, 14, 16, 14);
    _headerGrid->setHorizontalSpacing(14);
    _headerGrid->setVerticalSpacing(12);

    _titleBox = new QWidget(_headerCard);
    auto* titleLine = new QHBoxLayout(_titleBox);
    titleLine->setContentsMargins(0, 0, 0, 0);
    titleLine->setSpacing(10);
    auto* mark = new QLabel(_titleBox);
    mark->setObjectName(QStringLiteral("visitor-title-icon"));
    mark->setFixedSize(40, 40);
    mark->setAlignment(Qt::AlignCenter);
    mark->setStyleSheet(QStringLiteral("QLabel { background: rgba(20,184,166,0.16); color: #0F766E; border-radius: 20px; }"));
    mark->setPixmap(visitorPersonMark(22, QColor(0x0F, 0x76, 0x6E), devicePixelRatioF()));
    _title = new QLabel(_titleBox);
    _title->setObjectName(QStringLiteral("visitor-title"));
    AppTheme::setTextRole(_title, TextRole::TitleLarge);
    QFont bold = _title->font();
    bold.setBold(true);
    _title->setFont(bold);
    titleLine->addWidget(mark);
    titleLine->addWidget(_title, 1);

    _scanRow = new QWidget(_headerCard);
    _scanRow->setObjectName(QStringLiteral("visitor-header-scan"));
    auto* scanColumn = new QVBoxLayout(_scanRow);
    scanColumn->setContentsMargins(0, 0, 0, 0);
    scanColumn->setSpacing(4);
    _scanLabel = new QLabel(_scanRow);
    AppTheme::setTextRole(_scanLabel, TextRole::LabelSmall);
    scanColumn->addWidget(_scanLabel);
    auto* scanLine = new QHBoxLayout;
    scanLine->setSpacing(8);
    _scanField = new QLineEdit(_scanRow);
    field_limits::limitSearchField(_scanField);
    _scanField->setObjectName(QStringLiteral("visitor-member-scan"));
    _scanField->setClearButtonEnabled(true);
    _scanField->setMinimumHeight(40);
    _scanField->addAction(ControlIcons::icon(ControlIcons::search(18, QColor(0x64, 0x74, 0x8B))), QLineEdit::LeadingPosition);
    _scanButton = new QPushButton(_scanRow);
    _scanButton->setObjectName(QStringLiteral("visitor-scan-action"));
    _scanButton->setMinimumHeight(40);
    _scanButton->setMinimumWidth(110);
    scanLine->addWidget(_scanField, 1);
    scanLine->addWidget(_scanButton);
    scanColumn->addLayout(scanLine);

    _headerButtons = new QWidget(_headerCard);
    auto* buttons = new QHBoxLayout(_headerButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    buttons->addStretch(1);
    _guestButton = new QPushButton(_headerButtons);
    _guestButton->setObjectName(QStringLiteral("visitor-guest-entry"));
    _guestButton->setMinimumHeight(40);
    _refreshButton = new QPushButton(_headerButtons);
    _refreshButton->setObjectName(QStringLiteral("visitor-refresh"));
    _refreshButton->setMinimumHeight(40);
    buttons->addWidget(_guestButton);
    buttons->addWidget(_refreshButton);
    body->addWidget(_headerCard);
}

void VisitorManagerPage::buildFigures(QVBoxLayout* body) {
    _figures = new QWidget(this);
    _figures->setObjectName(QStringLiteral("visitor-figures"));
    _figureGrid = new QGridLayout(_figures);
    _figureGrid->setContentsMargins(0, 0, 0, 0);
    _figureGrid->setSpacing(10);
    for (int index = 0; index < 6; ++index) {
        Figure figure;
        figure.card = new QFrame(_figures);
        figure.card->setObjectName(QStringLiteral("visitor-figure-%1").arg(index));
        AppTheme::setCard(figure.card);
        auto* line = new QHBoxLayout(figure.card);
        line->setSpacing(10);
        figure.icon = new QLabel(figure.card);
        line->addWidget(figure.icon, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        figure.label = new QLabel(figure.card);
        AppTheme::setTextRole(figure.label, TextRole::LabelSmall);
        figure.value = new QLabel(QStringLiteral("0"), figure.card);
        figure.value->setObjectName(QStringLiteral("visitor-figure-value"));
        AppTheme::setTextRole(figure.value, TextRole::TitleLarge);
        QFont bold = figure.value->font();
        bold.setBold(true);
        figure.value->setFont(bold);
        texts->addWidget(figure.label);
        texts->addWidget(figure.value);
        line->addLayout(texts, 1);
        _figureCards.push_back(figure);
    }
    body->addWidget(_figures);
}

void VisitorManagerPage::arrangeHeader(int width) {
    const int wide = width >= kVisitorWideHeader ? 1 : 0;
    if (wide == _headerWide) return;
    _headerWide = wide;
    _headerGrid->removeWidget(_titleBox);
    _headerGrid->removeWidget(_scanRow);
    _headerGrid->removeWidget(_headerButtons);
    for (int column = 0; column < 3; ++column) _headerGrid->setColumnStretch(column, 0);
    if (wide) {
        _headerGrid->addWidget(_titleBox, 0, 0);
        _headerGrid->addWidget(_scanRow, 0, 1);
        _headerGrid->addWidget(_headerButtons, 0, 2, Qt::AlignBottom);
        _headerGrid->setColumnStretch(0, 2);
        _headerGrid->setColumnStretch(1, 3);
    } else {
        _headerGrid->addWidget(_titleBox, 0, 0);
        _headerGrid->addWidget(_scanRow, 1, 0);
        _headerGrid->addWidget(_headerButtons, 2, 0);
        _headerGrid->setColumnStretch(0, 1);
    }
}

void VisitorManagerPage::arrangeFigures(int width) {
    const int columns = width >= 1100 ? 6 : (width >= 720 ? 3 : 2);
    const bool compact = window() ? window()->width() < 720 : width < 720;
    if (columns != _figureColumns) {
        _figureColumns = columns;
        for (const Figure& figure : _figureCards) _figureGrid->removeWidget(figure.card);
        for (int column = 0; column < 6; ++column) _figureGrid->setColumnStretch(column, column < columns ? 1 : 0);
        for (std::size_t index = 0; index < _figureCards.size(); ++index) {
            const int position = static_cast<int>(index);
            _figureGrid->addWidget(_figureCards[index].card, position / columns, position % columns);
        }
    }
    if (compact != _compactFigures || _figureCards.front().icon->pixmap().isNull()) {
        _compactFigures = compact;
        refreshFigures();
    }
}

QLabel* VisitorManagerPage::figureValue(int index) const {
    if (index < 0 || index >= static_cast<int>(_figureCards.size())) return nullptr;
    return _figureCards[static_cast<std::size_t>(index)].value;
}

bool VisitorManagerPage::can(std::string_view key) const {
    return _services.hasPermission ? _services.hasPermission(key) : false;
}

std::string VisitorManagerPage::organization() const {
    const std::string tenant = _services.organizationId ? _services.organizationId() : "";
    return tenant.empty() ? std::string("local-organization") : tenant;
}

std::string VisitorManagerPage::library() const { return _services.libraryId ? trim(_services.libraryId()) : ""; }

std::optional<Json> VisitorManagerPage::scanPreview() const {
    if (!_scanPreviewMember || !_scanPreviewCode) return std::nullopt;
    if (*_scanPreviewCode != trim(_scanField->text().toStdString())) return std::nullopt;
    return _scanPreviewMember;
}

QString VisitorManagerPage::durationText(const Json& seconds) const {
    const auto parts = visitor_desk::durationParts(seconds);
    return visitorPageText(visitorPageTexts().duration).arg(parts.hours).arg(parts.minutes);
}

void VisitorManagerPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) refreshView();
}

void VisitorManagerPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (_focusScanOnShow && _tab == "desk") {
        _focusScanOnShow = false;
        _scanField->setFocus();
    }
}

void VisitorManagerPage::refreshView() {
    const VisitorDeskTexts& t = visitorPageTexts();
    const bool desk = _tab == "desk";
    const bool canEnter = can("visitors.entry.record");
    const bool canExit = can("visitors.exit.record");
    _title->setText(visitorPageText(_tab == "history" ? t.titleHistory : (_tab == "inside" ? t.titleInside : t.titleDesk)));

    _scanRow->setVisible(desk);
    _scanLabel->setText(visitorPageText(t.scanLabel));
    _scanField->setPlaceholderText(visitorPageText(t.scanHint));
    const bool hadFocus = _scanField->hasFocus();
    // The field stays open while the page is busy: a card read meanwhile waits in line.
    _scanField->setEnabled(canEnter || canExit);
    if (hadFocus && !_scanField->isEnabled()) _focusScanOnShow = false;
    const std::optional<Json> preview = scanPreview();
    const bool exitNext = preview && visitor_desk::isInside(*preview);
    _scanButton->setText(visitorPageText(exitNext ? t.exit : t.entry));
    _scanButton->setProperty("nextAction", exitNext ? "exit" : "entry");
    paintVisitorActionButton(_scanButton, exitNext ? kVisitorExitOrange : kVisitorEntryGreen);
    const bool allowed = preview ? can(visitor_desk::scanPermission(*preview)) : (canEnter || canExit);
    _scanButton->setEnabled(!_loading && allowed);
    if (_resolvingScan) {
        if (!_scanSpinner) _scanSpinner = std::make_unique<ButtonIconSpinner>(_scanButton, QColor(Qt::white));
    } else {
        _scanSpinner.reset();
        const QPixmap arrow = exitNext ? ControlIcons::arrowBack(18, Qt::white, layoutDirection())
                                       : ControlIcons::chevronForward(18, Qt::white, layoutDirection());
        _scanButton->setIcon(ControlIcons::icon(arrow));
    }

    _guestButton->setText(visitorPageText(t.guestEntry));
    _guestButton->setVisible(desk && canEnter);
    _guestButton->setEnabled(!_loading);
    _refreshButton->setText(visitorPageText(t.refresh));
    const QString outline = AppTheme::isDarkActive() ? QStringLiteral("#2DD4BF") : QStringLiteral("#0F766E");
    _refreshButton->setStyleSheet(QStringLiteral(
        "QPushButton#visitor-refresh { background: transparent; color: %1; border: 1px solid #14B8A6; "
        "border-radius: 10px; padding: 8px 16px; font-weight: 700; }"
        "QPushButton#visitor-refresh:hover { background: rgba(20,184,166,0.10); }"
        "QPushButton#visitor-refresh:disabled { color: #64748B; border-color: #94A3B8; }").arg(outline));
    _refreshButton->setEnabled(!_loading);
    if (_loading) {
        if (!_refreshSpinner) _refreshSpinner = std::make_unique<ButtonIconSpinner>(_refreshButton, QColor(0x14, 0xB8, 0xA6));
    } else {
        _refreshSpinner.reset();
        _refreshButton->setIcon(ControlIcons::icon(ControlIcons::refresh(18, QColor(0x14, 0xB8, 0xA6))));
    }
    refreshNotices();
    refreshFigures();
    refreshList();
}

void VisitorManagerPage::refreshNotices() {
    const VisitorDeskTexts& t = visitorPageTexts();
    QPointer<VisitorManagerPage> self(this);
    const auto place = [&](AppNotificationMessage*& notice, const std::optional<QString>& text, bool isError) {
        if (!text) {
            if (notice) {
                notice->deleteLater();
                notice->hide();
                notice = nullptr;
            }
            return;
        }
        AppNotificationMessageOptions options;
        options.message = *text;
        options.type = isError ? AppNotificationType::error : AppNotificationType::success;
        options.onClose = [self, isError] {
            if (!self) return;
            (isError ? self->_error : self->_message).reset();
            self->refreshView();
        };
        if (isError && *text == visitorPageText(t.noMember)) {
            options.actionLabel = visitorPageText(t.guestEntry);
            options.onAction = [self] {
                if (!self) return;
                self->_error.reset();
                self->refreshView();
                self->guest();
            };
        }
        if (notice) {
            notice->setOptions(std::move(options));
            return;
        }
        notice = new AppNotificationMessage(std::move(options), this);
        notice->setObjectName(isError ? QStringLiteral("visitor-error-notice") : QStringLiteral("visitor-success-notice"));
        _noticeBox->insertWidget(isError ? 0 : _noticeBox->count(), notice);
    };
    place(_errorNotice, _error, true);
    place(_successNotice, _message, false);
}

void VisitorManagerPage::refreshFigures() {
    const VisitorDeskTexts& t = visitorPageTexts();
    const std::string_view labels[] = {t.figureToday,   t.figureInside,  t.figureMembers,
                                       t.figureGuests,  t.figureAverage, t.figureLongStays};
    const char* keys[] = {"todayVisits", "currentlyInside", "memberVisits", "guestVisits", "averageDurationSeconds",
                          "longStayCount"};
    const QColor primary(0x14, 0xB8, 0xA6);
    const int iconSize = _compactFigures ? 20 : 24;
    const int margin = _compactFigures ? 8 : 12;
    for (std::size_t index = 0; index < _figureCards.size(); ++index) {
        Figure& figure = _figureCards[index];
        figure.label->setText(visitorPageText(labels[index]));
        const Json& value = visitor_desk::valueAt(_summary, keys[index]);
        QString shown;
        if (index == 4) {
            shown = durationText(value);
        } else {
            shown = value.is_null() ? QStringLiteral("0") : visitorPageQs(visitor_desk::textForm(value));
        }
        figure.value->setText(shown);
        // Figures are digits: they start at the reading side like their labels.
        const Qt::Alignment side = Qt::AlignAbsolute | Qt::AlignVCenter |
                                   (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
        figure.value->setAlignment(side);
        figure.label->setAlignment(side);
        figure.card->layout()->setContentsMargins(margin, margin, margin, margin);
        QPixmap icon;
        switch (index) {
            case 0: icon = ControlIcons::calendar(iconSize, primary); break;
            case 1: icon = ControlIcons::openBook(iconSize, primary); break;
            case 2: icon = ControlIcons::idBadge(iconSize, primary); break;
            case 3: icon = ControlIcons::bookmark(iconSize, primary); break;
            case 4: icon = ControlIcons::refresh(iconSize, primary); break;
            default: icon = ControlIcons::warningTriangle(iconSize, primary); break;
        }
        figure.icon->setPixmap(icon);
    }
}

void VisitorManagerPage::load(bool refresh, std::function<void()> done) {
    if (refresh && _loading) {
        if (done) done();
        return;
    }
    const std::string tenant = organization();
    const std::string libraryId = library();
    if (libraryId.empty()) {
        if (_loading) {
            _loading = false;
            refreshView();
            scheduleQueuedScan();
        }
        if (done) done();
        return;
    }
    const auto token = _loads.next();
    _loading = true;
    _error.reset();
    refreshView();
    if (refresh) SupportLogger::action(kLogSource, "refresh", _tab);

    VisitListQuery query;
    query.limit = _pageSize;
    query.offset = _offset;
    query.search = trim(_searchText.toStdString());
    if (_tab == "inside") {
        query.status = "inside";
    } else if (_tab == "history") {
        query.status = _statusFilter;
        query.from = _fromDate;
        query.to = _toDate;
        query.purpose = _purposeFilter;
        query.visitorType = _visitorTypeFilter;
    }
    auto service = _services.visitors ? _services.visitors() : nullptr;
    QPointer<VisitorManagerPage> self(this);
    const auto finish = [self, token, done] {
        if (self && self->_loads.isNewest(token)) {
            self->_loading = false;
            self->refreshView();
            self->scheduleQueuedScan();
        }
        if (done) done();
    };
    // The desk shows no rows: a page of the whole register (counted over every visit) would make
    // each card scan wait on it.
    const bool withRows = _tab != "desk";
    runInBackground(
        this,
        [service, tenant, libraryId, query, withRows] {
            if (!service) throw std::runtime_error("The visitor service is not available.");
            Json summary = service->getSummary(tenant, libraryId);
            Json page = withRows ? service->getVisits(tenant, libraryId, query) : Json::object();
            return std::make_pair(std::move(summary), std::move(page));
        },
        [self, token, refresh, finish](std::pair<Json, Json> answer) {
            if (!self) return;
            // An older load answering after a newer one started would put back older figures.
            if (self->_loads.isNewest(token)) {
                self->_summary = answer.first.is_object() ? answer.first : Json::object();
                self->_visits = visitor_desk::pageItems(answer.second);
                self->_total = visitor_desk::pageTotal(answer.second);
                self->_rowsDirty = true;
                if (refresh) SupportLogger::log("VisitorManagerPage: refresh succeeded");
            }
            finish();
        },
        [self, token, finish](std::exception_ptr error) {
            SupportLogger::error(kLogSource, "load", visitorFailureWhat(error));
            if (self && self->_loads.isNewest(token)) self->_error = visitorPageText(visitorPageTexts().loadFailed);
            finish();
        });
}

void VisitorManagerPage::showSavedAndReload(const QString& message) {
    QPointer<VisitorManagerPage> self(this);
    _message = message;
    refreshView();
    load(false, [self] {
        if (!self) return;
        self->_loading = false;
        self->refreshView();
        self->scheduleQueuedScan();
    });
}

void VisitorManagerPage::details(const Json& visit) {
    auto service = _services.visitors ? _services.visitors() : nullptr;
    const std::string tenant = organization();
    const std::string libraryId = library();
    const std::string visitId = visitor_desk::textForm(visitor_desk::valueAt(visit, "id"));
    auto fetch = [service, tenant, libraryId, visitId]() -> Json {
        if (!service || libraryId.empty()) throw std::runtime_error("No library is active.");
        return service->getDetails(tenant, libraryId, visitId);
    };
    _services.showDetails(this, std::move(fetch), _services.display ? _services.display() : VisitorDetailsDialog::Display{});
}

std::chrono::system_clock::time_point VisitorManagerPage::now() const {
    return _services.now ? _services.now() : systemClockInstance().now();
}

void VisitorManagerPage::runAction(const char* logWord,
                                   std::function<Json(VisitorService&, const std::string&, const std::string&)> call,
                                   std::function<void(const Json&)> succeeded,
                                   std::function<QString(std::exception_ptr)> failureText) {
    const std::string tenant = organization();
    const std::string libraryId = library();
    auto service = _services.visitors ? _services.visitors() : nullptr;
    _loading = true;
    refreshView();
    QPointer<VisitorManagerPage> self(this);
    const auto end = [self] {
        if (!self) return;
        self->_loading = false;
        self->_exitingAll = false;
        self->refreshView();
        self->scheduleQueuedScan();
    };
    runInBackground(
        this,
        [service, tenant, libraryId, call] {
            if (libraryId.empty()) throw std::runtime_error("No library is active.");
            if (!service) throw std::runtime_error("The visitor service is not available.");
            return call(*service, tenant, libraryId);
        },
        [self, end, succeeded](Json answer) {
            if (!self) return;
            succeeded(answer);
            self->refreshView();
            self->load(false, end);
        },
        [self, end, logWord, failureText](std::exception_ptr error) {
            SupportLogger::error(kLogSource, logWord, visitorFailureWhat(error));
            if (self) self->_error = failureText(error);
            end();
        });
}

void VisitorManagerPage::exitVisit(const Json& visit) {
    if (_loading) return;
    const std::string visitId = visitor_desk::textForm(visitor_desk::valueAt(visit, "id"));
    const QString name = visitorPageQs(visitor_desk::visitName(visit));
    QPointer<VisitorManagerPage> self(this);
    runAction(
        "exit", [visitId](VisitorService& service, const std::string& tenant, const std::string& libraryId) {
            return service.exit(tenant, libraryId, visitId);
        },
        [self, name](const Json&) {
            if (self) self->_message = visitorPageText(visitorPageTexts().exitRecorded).arg(name);
        },
        visitorActionError);
}

void VisitorManagerPage::deleteVisit(const Json& visit) {
    QPointer<VisitorManagerPage> self(this);
    const std::optional<std::string> reason = _services.askDeleteReason(this);
    if (!self || !reason) return;
    const std::string visitId = visitor_desk::textForm(visitor_desk::valueAt(visit, "id"));
    runAction(
        "delete",
        [visitId, reason = *reason](VisitorService& service, const std::string& tenant, const std::string& libraryId) {
            service.deleteVisit(tenant, libraryId, visitId, reason);
            return Json::object();
        },
        [self](const Json&) {
            if (self) self->_message = visitorPageText(visitorRegisterTexts(LocalizationScope::current().language()).recordDeleted);
        },
        [](std::exception_ptr) { return visitorPageText(visitorPageTexts().recordFailed); });
}

namespace {

VisitCorrection visitCorrectionOf(const std::string& visitId, const VisitorCorrectionDialog::Result& result) {
    VisitCorrection correction;
    correction.visitId = visitId;
    for (const auto& [key, value] : result) {
        if (key == "purpose") correction.purpose = value;
        if (key == "notes") correction.notes = value;
        if (key == "enteredAt") correction.enteredAt = value;
        if (key == "exitedAt") correction.exitedAt = value;
        if (key == "clearExit") correction.clearExit = value == "true";
        if (key == "guestName") correction.guestName = value;
        if (key == "guestPhone") correction.guestPhone = value;
        if (key == "reason") correction.reason = value;
    }
    return correction;
}

}  // namespace

void VisitorManagerPage::correct(const Json& visit) {
    QPointer<VisitorManagerPage> self(this);
    const std::string visitId = visitor_desk::textForm(visitor_desk::valueAt(visit, "id"));
    const std::string tenant = organization();
    const std::string libraryId = library();
    auto service = _services.visitors ? _services.visitors() : nullptr;
    // The dialog saves the correction itself and stays open with the store's reason when refused.
    const auto save = [self, service, tenant, libraryId, visitId](const VisitorCorrectionDialog::Result& result,
                                                                  std::function<void(std::optional<std::string>)> reply) {
        const std::string failed = visitorPageText(visitorPageTexts().recordFailed).toStdString();
        if (!self || libraryId.empty() || !service) {
            SupportLogger::error(kLogSource, "correct", libraryId.empty() ? "No library is active." : "No visitor service.");
            return reply(failed);
        }
        const VisitCorrection correction = visitCorrectionOf(visitId, result);
        runInBackground(
            self, [service, tenant, libraryId, correction] { return service->correct(tenant, libraryId, correction); },
            [reply](Json) { reply(std::nullopt); },
            [reply](std::exception_ptr error) {
                SupportLogger::error(kLogSource, "correct", visitorFailureWhat(error));
                reply(visitorSaveRefusal(error));
            });
    };
    const auto result =
        _services.askCorrection(this, visit, _services.display ? _services.display() : VisitorDetailsDialog::Display{}, save);
    if (!self || !result) return;
    showSavedAndReload(visitorPageText(visitorRegisterTexts(LocalizationScope::current().language()).recordCorrected));
}

void VisitorManagerPage::exitAll() {
    const long long inside = visitor_desk::asInt(visitor_desk::valueAt(_summary, "currentlyInside"));
    if (inside < 1 || _loading) return;
    const std::string code = visitor_register::exitAllCode(now());
    QPointer<VisitorManagerPage> self(this);
    const bool confirmed = _services.confirmExitAll(this, inside, code);
    if (!self || !confirmed) return;
    const VisitorRegisterTexts& t = visitorRegisterTexts(LocalizationScope::current().language());
    _exitingAll = true;
    _error.reset();
    _message = visitorPageText(t.exitingAll);
    runAction(
        "exitAll",
        [](VisitorService& service, const std::string& tenant, const std::string& libraryId) {
            return service.exitAll(tenant, libraryId, visitor_register::kExitAllConfirmationWord);
        },
        [self](const Json& answer) {
            const auto count = [&answer](const char* key) { return visitor_desk::asInt(visitor_desk::valueAt(answer, key)); };
            SupportLogger::action(kLogSource, "exitAllCompleted",
                                  "exited=" + visitor_desk::textForm(visitor_desk::valueAt(answer, "exited")) +
                                      "; blocked=" + visitor_desk::textForm(visitor_desk::valueAt(answer, "blocked")) +
                                      "; skipped=" + visitor_desk::textForm(visitor_desk::valueAt(answer, "skipped")));
            if (!self) return;
            self->_message = visitorPageText(visitorRegisterTexts(LocalizationScope::current().language()).exitAllDone)
                                 .arg(count("exited"))
                                 .arg(count("blocked"))
                                 .arg(count("skipped"));
        },
        [](std::exception_ptr) {
            return visitorPageText(visitorRegisterTexts(LocalizationScope::current().language()).exitAllFailed);
        });
}

void VisitorManagerPage::applyDatePreset(const std::string& key) {
    if (_loading) return;
    _offset = 0;
    if (key == "custom") {
        _datePreset = key;
        refreshView();
        return;
    }
    const VisitorDetailsDialog::Display display = _services.display ? _services.display() : VisitorDetailsDialog::Display{};
    const auto range = visitor_register::presetRange(key, visitor_register::todayIn(display.timezone, now()));
    _datePreset = key;
    _fromDate = visitor_register::dateText(range.from);
    _toDate = visitor_register::dateText(range.to);
    refreshView();
    load();
}

void VisitorManagerPage::pickDate(bool isFrom) {
    const std::optional<std::string>& stored = isFrom ? _fromDate : _toDate;
    auto day = stored ? visitor_register::readDate(*stored) : std::nullopt;
    // An unset or unreadable date opens at the organization's today, as the presets count it.
    if (!day) {
        const VisitorDetailsDialog::Display display = _services.display ? _services.display() : VisitorDetailsDialog::Display{};
        day = visitor_register::todayIn(display.timezone, now());
    }
    QPointer<VisitorManagerPage> self(this);
    const auto picked = _services.pickDate(this, QDate(day->year, day->month, day->day));
    if (!self || !picked || !picked->isValid()) return;
    _datePreset = "custom";
    (isFrom ? _fromDate : _toDate) = visitor_register::dateText({picked->year(), picked->month(), picked->day()});
    _offset = 0;
    refreshView();
    load();
}

void VisitorManagerPage::setVisitorTypeFilter(const std::string& key) {
    _visitorTypeFilter = key.empty() ? std::nullopt : std::optional<std::string>(key);
    _offset = 0;
    refreshView();
    load();
}

void VisitorManagerPage::setPurposeFilter(const std::string& key) {
    _purposeFilter = key.empty() ? std::nullopt : std::optional<std::string>(key);
    _offset = 0;
    refreshView();
    load();
}

void VisitorManagerPage::setStatusFilter(const std::string& key) {
    _statusFilter = key.empty() ? std::nullopt : std::optional<std::string>(key);
    _offset = 0;
    refreshView();
    load();
}

}  // namespace shelvora

#include "moc_visitor_manager_page.cpp"
