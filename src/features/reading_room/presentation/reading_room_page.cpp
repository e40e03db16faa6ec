#include "features/reading_room/presentation/reading_room_page.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "core/widgets/app_config_notifier.h"
#include "core/config/app_config.h"
#include "core/localization/reading_room_booking_texts.h"
#include "core/localization/reading_room_desk_texts.h"
#include "core/services/backend/backend_manager.h"
#include "core/services/interfaces/circulation_service.h"
#include "core/services/interfaces/member_service.h"
#include "core/services/caller_failure_text.h"
#include "core/services/interfaces/reading_room_service.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/widgets/async_task.h"
#include "core/utils/clock.h"
#include "core/widgets/busy_spinner.h"
#include "core/widgets/data_pagination.h"
#include "core/widgets/section_refresh.h"
#include "features/dashboard/presentation/main_page_header.h"
#include "features/reading_room/domain/reading_room_booking_rules.h"
#include "features/reading_room/domain/reading_room_desk_rules.h"
#include "features/reading_room/presentation/reading_room_check_in_view.h"
#include "features/reading_room/presentation/reading_room_desk_widgets.h"
#include "features/reading_room/presentation/reading_room_in_house_view.h"
#include "features/reading_room/presentation/reading_room_overview_view.h"
#include "features/reading_room/presentation/reading_room_reservation_dialog.h"
#include "features/reading_room/presentation/reading_room_reservations_view.h"
#include "features/reading_room/presentation/reading_room_setup_views.h"

namespace shelvora {
namespace {

using Json = ReadingRoomPage::Json;
using namespace reading_room_desk;
constexpr std::string_view kReadingRoomLogSource = "ReadingRoomPage";
constexpr int kReadingRoomPullDistance = 80;

std::string_view tabLabel(const ReadingRoomDeskTexts& t, std::string_view key) {
    if (key == "rooms") return t.tabRooms;
    if (key == "tables_seats") return t.tabTablesSeats;
    if (key == "check_in_out") return t.tabCheckInOut;
    if (key == "in_house_lending") return t.tabInHouseLending;
    if (key == "reservations") return t.tabReservations;
    if (key == "settings") return t.tabSettings;
    return t.tabDashboard;
}

Json arrayOf(std::vector<Json> entries) {
    Json out = Json::array();
    for (Json& entry : entries) out.push_back(std::move(entry));
    return out;
}

// A drag of the scroll area down past its top starts a reload.
class PullToRefresh : public QObject {
public:
    PullToRefresh(QScrollArea* area, std::function<void()> onPull) : QObject(area), _area(area), _onPull(std::move(onPull)) {
        area->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            _start = static_cast<QMouseEvent*>(event)->position().y();
            _armed = _area->verticalScrollBar()->value() == 0;
        } else if (event->type() == QEvent::MouseButtonRelease && _armed) {
            _armed = false;
            if (static_cast<QMouseEvent*>(event)->position().y() - _start >= kReadingRoomPullDistance) _onPull();
        }
        return false;
    }

private:
    QScrollArea* _area;
    std::function<void()> _onPull;
    double _start = 0;
    bool _armed = false;
};

}  // namespace

// One request, or one pair asked together, of a load or a live refresh.
struct ReadingRoomPage::Step {
    std::function<Json(ReadingRoomService&)> work;
    std::function<void(Json)> store;
};

// The steps of one load or refresh, run one after the other, each within the time limit.
struct ReadingRoomPage::Chain {
    std::shared_ptr<ReadingRoomService> service;
    std::vector<Step> steps;
    std::size_t index = 0;
    bool settled = false;
    // ok, timed out, failure detail
    std::function<void(bool, bool, const std::string&)> done;
};

std::function<std::optional<std::string>(const std::string&, const std::string&)> readingRoomMemberImage(
    std::function<std::shared_ptr<MemberService>()> members) {
    return [members = std::move(members)](const std::string& tenant, const std::string& memberId) -> std::optional<std::string> {
        const auto service = members ? members() : nullptr;
        if (!service) throw std::runtime_error("No member service.");
        const Member member = service->getMember(tenant, memberId);
        if (member.profileImageUrl && !member.profileImageUrl->empty()) return member.profileImageUrl;
        return member.profileImage;
    };
}

ReadingRoomPageServices ReadingRoomPageServices::forAppConfig(AppConfig& config, std::function<void()> onBack) {
    AppConfig* app = &config;
    ReadingRoomPageServices services;
    services.service = [app]() -> std::shared_ptr<ReadingRoomService> {
        auto* backend = dynamic_cast<ServiceBackendManager*>(&app->backendManager());
        return backend ? backend->readingRooms() : nullptr;
    };
    services.contextKey = [app] {
        return reading_room_desk::contextKey(app->mode() == AppMode::Cloud ? "cloud" : "local", app->tenantId().value_or(""),
                          app->activeLibraryId().value_or(""), app->currentUserKey());
    };
    services.tenantId = [app] {
        const std::string tenant = app->tenantId().value_or("");
        return tenant.empty() ? std::string("local-organization") : tenant;
    };
    services.libraryId = [app] { return app->activeLibraryId().value_or(""); };
    services.userKey = [app] { return app->currentUserKey(); };
    services.timezone = [app] { return app->timezone(); };
    services.hasPermission = [app](std::string_view key) { return app->hasPermission(key); };
    services.datePattern = [app] { return app->dateTimeFormat(); };
    services.watchSettings = [app](QObject* owner, std::function<void()> changed) {
        auto* notifier = new AppConfigNotifier(*app, owner);
        QObject::connect(notifier, &AppConfigNotifier::changed, owner, [changed = std::move(changed)] { changed(); });
    };
    services.makeHeader = [app, onBack](QWidget* parent) -> QWidget* {
        MainPageHeaderOptions options;
        options.onBack = onBack;
        return new MainPageHeader(*app, std::move(options), parent);
    };
    services.lookupMembers = [app](const std::string& tenant, const std::string& library, const std::string& query) {
        auto* backend = dynamic_cast<ServiceBackendManager*>(&app->backendManager());
        const auto circulation = backend ? backend->circulation() : nullptr;
        if (!circulation) throw std::runtime_error("No circulation service.");
        return circulation->lookupMembers(tenant, query, library, 20);
    };
    services.memberImage = readingRoomMemberImage([app]() -> std::shared_ptr<MemberService> {
        auto* backend = dynamic_cast<ServiceBackendManager*>(&app->backendManager());
        return backend ? backend->members() : nullptr;
    });
    services.onBack = std::move(onBack);
    return services;
}

ReadingRoomPage::ReadingRoomPage(ReadingRoomPageServices services, std::string initialView, bool embedded,
                                 QWidget* parent)
    : ReadingRoomDesk(parent),
      _services(std::move(services)),
      _embedded(embedded),
      _view(std::move(initialView)),
      _inHouseState(std::make_unique<ReadingRoomInHouseState>()) {
    setObjectName(QStringLiteral("reading-room-page"));
    SupportLogger::action(kReadingRoomLogSource, "open", _view);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!_embedded && _services.makeHeader) column->addWidget(_services.makeHeader(this));
    auto* body = new QWidget(this);
    _frame = new QVBoxLayout(body);
    _frame->setContentsMargins(_embedded ? 0 : 24, _embedded ? 0 : 16, _embedded ? 0 : 24, _embedded ? 0 : 16);
    _frame->setSpacing(12);
    column->addWidget(body, 1);

    if (!_embedded) {
        const ReadingRoomDeskTexts& t = deskTexts();
        auto* card = new QFrame(body);
        card->setObjectName(QStringLiteral("reading-room-title-card"));
        _titleCard = card;
        auto* titleLine = new QWidget;
        auto* line = new QHBoxLayout(titleLine);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(12);
        auto* icon = new QLabel(QStringLiteral("▦"), titleLine);
        icon->setObjectName(QStringLiteral("reading-room-module-icon"));
        icon->setAlignment(Qt::AlignCenter);
        icon->setFixedSize(44, 44);
        icon->setStyleSheet(QStringLiteral("QLabel { color: #14B8A6; background: rgba(20,184,166,0.12); "
                                           "border-radius: 12px; font-size: 22px; border: none; }"));
        line->addWidget(icon);
        _title = new QLabel(deskText(t.title), titleLine);
        _title->setObjectName(QStringLiteral("reading-room-title"));
        QFont heading = _title->font();
        heading = reading_room_desk::deskScaledFont(heading, 1.5);
        heading.setWeight(QFont::ExtraBold);
        _title->setFont(heading);
        _title->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
        line->addWidget(_title);
        _badge = new QLabel(QStringLiteral("0/0"), titleLine);
        _badge->setObjectName(QStringLiteral("reading-room-occupancy-badge"));
        _badge->setStyleSheet(QStringLiteral("QLabel { color: #14B8A6; background: rgba(20,184,166,0.10); border-radius: 10px; "
                                             "padding: 2px 10px; font-weight: 800; font-size: 12px; border: none; }"));
        line->addWidget(_badge);
        line->addStretch(1);
        _refreshButton = new SectionRefreshButton(deskText(t.refresh), {}, true);
        _refreshButton->setObjectName(QStringLiteral("reading-room-refresh"));
        auto* cardLayout = new QVBoxLayout(card);
        cardLayout->setContentsMargins(16, 14, 16, 14);
        cardLayout->addWidget(new SectionRefreshLayout(titleLine, _refreshButton, card));
        _frame->addWidget(card);
    }
    _notices = new QWidget(body);
    auto* noticeColumn = new QVBoxLayout(_notices);
    noticeColumn->setContentsMargins(0, 0, 0, 0);
    noticeColumn->setSpacing(8);
    _frame->addWidget(_notices);
    if (!_embedded) {
        _scroll = new QScrollArea(body);
        _scroll->setObjectName(QStringLiteral("reading-room-scroll"));
        _scroll->setWidgetResizable(true);
        _scroll->setFrameShape(QFrame::NoFrame);
        QPointer<ReadingRoomPage> self(this);
        new PullToRefresh(_scroll, [self] {
            if (self) self->load();
        });
        _frame->addWidget(_scroll, 1);
        _spinner = new QWidget(body);
        auto* spin = new QVBoxLayout(_spinner);
        spin->addStretch(1);
        spin->addWidget(new BusySpinner(36, QColor(0x14, 0xB8, 0xA6), _spinner), 0, Qt::AlignCenter);
        spin->addStretch(1);
        _spinner->setObjectName(QStringLiteral("reading-room-loading"));
        _frame->addWidget(_spinner, 1);
        _bottomBar = new QVBoxLayout;
        _bottomBar->setContentsMargins(0, 0, 0, 0);
        column->addLayout(_bottomBar);
    } else {
        _embeddedBody = new QWidget(body);
        new QVBoxLayout(_embeddedBody);
        _embeddedBody->layout()->setContentsMargins(0, 0, 0, 0);
        _frame->addWidget(_embeddedBody);
    }

    if (_services.watchSettings) {
        QPointer<ReadingRoomPage> self(this);
        _services.watchSettings(this, [self] {
            if (self) self->checkContext();
        });
    }
    checkContext();
}

ReadingRoomPage::~ReadingRoomPage() {
    _liveRefresh.cancel();
    ++_contextGeneration;
    ++_loadGeneration;
    ++_refreshGeneration;
}

void ReadingRoomPage::setSetupViews(std::shared_ptr<ReadingRoomSetupViews> views) {
    _setupViews = std::move(views);
    rebuild();
}

void ReadingRoomPage::checkContext() {
    const std::string key = _services.contextKey ? _services.contextKey() : std::string();
    if (_contextKey && *_contextKey == key) return;
    _liveRefresh.cancel();
    _contextKey = key;
    const std::uint64_t generation = ++_contextGeneration;
    ++_loadGeneration;
    ++_refreshGeneration;
    resetForContext();
    rebuild();
    QPointer<ReadingRoomPage> self(this);
    QTimer::singleShot(0, this, [self, generation] {
        if (self) self->startContext(generation);
    });
}

void ReadingRoomPage::resetForContext() {
    _loading = true;
    _busy = false;
    _error.reset();
    _message.reset();
    _offset = 0;
    _total = 0;
    roomFilter.reset();
    memberSearch.clear();
    _searchingMembers = false;
    _memberResults.clear();
    _selectedMemberId.reset();
    _inHouseSessionId.reset();
    _inHouseMember.reset();
    _inHouseState = std::make_unique<ReadingRoomInHouseState>();
    _dashboard = Json::object();
    _settings = Json::object();
    _savedSettings = Json::object();
    _rooms.clear();
    _reservations.clear();
    _sessions.clear();
    _inHouseLoans.clear();
    _closures.clear();
}

void ReadingRoomPage::startContext(std::uint64_t generation) {
    if (!isCurrentContext(generation)) return;
    load();
    loadInHouseLookupPreferences();
    const auto service = _services.service ? _services.service() : nullptr;
    if (service && !service->pushesChanges()) scheduleLiveRefresh();
}

void ReadingRoomPage::scheduleLiveRefresh() {
    QPointer<ReadingRoomPage> self(this);
    _liveRefresh.start(_services.liveRefreshMs, [self] {
        if (!self) return;
        self->scheduleLiveRefresh();
        self->refreshLive();
    });
}

void ReadingRoomPage::runChain(const std::shared_ptr<Chain>& chain, UiTimer& timer) {
    if (chain->settled) return;
    if (chain->index == chain->steps.size()) {
        chain->settled = true;
        timer.cancel();
        chain->done(true, false, {});
        return;
    }
    const std::size_t index = chain->index;
    std::weak_ptr<Chain> weak = chain;
    timer.start(_services.requestTimeoutMs, [weak] {
        const auto pending = weak.lock();
        if (!pending || pending->settled) return;
        pending->settled = true;
        pending->done(false, true, "The request did not answer in time.");
    });
    UiTimer* timerPtr = &timer;
    QPointer<ReadingRoomPage> self(this);
    runInBackground(
        this, [service = chain->service, work = chain->steps[index].work] { return work(*service); },
        [self, chain, index, timerPtr](Json answer) {
            if (!self || chain->settled || chain->index != index) return;
            chain->steps[index].store(std::move(answer));
            chain->index = index + 1;
            self->runChain(chain, *timerPtr);
        },
        [chain, index, timerPtr](std::exception_ptr failure) {
            if (chain->settled || chain->index != index) return;
            chain->settled = true;
            timerPtr->cancel();
            chain->done(false, false, failureDetail(failure));
        });
}

void ReadingRoomPage::load() { loadThen({}); }

void ReadingRoomPage::loadThen(std::function<void()> finished) {
    const std::uint64_t context = _contextGeneration;
    const std::uint64_t number = ++_loadGeneration;
    ++_refreshGeneration;
    const std::string tenant = _services.tenantId ? _services.tenantId() : std::string("local-organization");
    const std::string library = _services.libraryId ? _services.libraryId() : std::string();
    const auto current = [this, context, number] { return isCurrentContext(context) && number == _loadGeneration; };
    if (QString::fromStdString(library).trimmed().isEmpty()) {
        if (current()) {
            _loading = false;
            _error = std::string(deskTexts().selectLibrary);
            rebuild();
        }
        if (finished) finished();
        return;
    }
    _loading = true;
    const bool hadNotice = _error.has_value();
    _error.reset();
    if (!hadNotice && !_embedded && _titleCard && _scroll->widget() && !_dashboard.empty()) {
        // Over a tab already shown only the frame and the pager say that a load runs: the tab is
        // built once, when the answer comes, not a second time for the wait.
        _refreshButton->setLoading(true);
        _refreshButton->setOnPressed({});
        if (auto* pager = _scroll->widget()->findChild<DataPagination*>()) {
            DataPaginationState state = pager->state();
            state.loading = true;
            pager->setState(state);
        }
    } else {
        rebuild();
    }

    struct Gathered {
        Json dashboard = Json::object();
        std::vector<Json> rooms;
        Json reservations = Json::object();
        std::vector<Json> sessions;
        std::vector<Json> loans;
        Json settings = Json::object();
        std::vector<Json> closures;
    };
    auto gathered = std::make_shared<Gathered>();
    auto chain = std::make_shared<Chain>();
    chain->service = _services.service ? _services.service() : nullptr;
    const std::string tab = _view;
    const bool canManage = _services.hasPermission &&
                           (_services.hasPermission("reading_rooms.settings.manage") ||
                            _services.hasPermission("reading_rooms.pricing.manage"));
    ReservationListQuery query;
    query.limit = pageSize;
    query.offset = _offset;
    query.status = statusFilter;
    query.period = periodFilter;
    query.roomId = roomFilter;
    const std::string member = QString::fromStdString(memberSearch).trimmed().toStdString();
    if (!member.empty()) query.memberQuery = member;

    auto& steps = chain->steps;
    if (tab == "in_house_lending") {
        steps.push_back({[tenant, library](ReadingRoomService& s) { return s.inHouseWorkspace(tenant, library); },
                         [gathered](Json answer) {
                             if (answer.is_object() && answer.contains("dashboard") && answer["dashboard"].is_object())
                                 gathered->dashboard = answer["dashboard"];
                             if (answer.is_object()) {
                                 gathered->rooms = objectEntries(answer.value("rooms", Json()));
                                 if (answer.contains("settings") && answer["settings"].is_object())
                                     gathered->settings = answer["settings"];
                             }
                         }});
    } else if (!_embedded) {
        steps.push_back({[tenant, library](ReadingRoomService& s) {
                             Json pair = Json::object();
                             pair["dashboard"] = s.dashboard(tenant, library);
                             pair["rooms"] = arrayOf(s.rooms(tenant, library));
                             return pair;
                         },
                         [gathered](Json pair) {
                             gathered->dashboard = pair["dashboard"].is_object() ? pair["dashboard"] : Json::object();
                             gathered->rooms = objectEntries(pair["rooms"]);
                         }});
    }
    if (tab == "reservations" || tab == "check_in_out") {
        steps.push_back({[tenant, library, query](ReadingRoomService& s) { return s.reservations(tenant, library, query); },
                         [gathered](Json answer) { gathered->reservations = std::move(answer); }});
    }
    if (tab == "check_in_out" || tab == "in_house_lending") {
        steps.push_back({[tenant, library](ReadingRoomService& s) { return arrayOf(s.activeSessions(tenant, library)); },
                         [gathered](Json answer) { gathered->sessions = objectEntries(answer); }});
    }
    if (tab == "in_house_lending") {
        steps.push_back({[tenant, library](ReadingRoomService& s) { return arrayOf(s.inHouseLoans(tenant, library)); },
                         [gathered](Json answer) { gathered->loans = objectEntries(answer); }});
        if (canManage) {
            steps.push_back({[tenant, library](ReadingRoomService& s) { return s.settings(tenant, library); },
                             [gathered](Json answer) { gathered->settings = answer.is_object() ? answer : Json::object(); }});
        }
    }
    if (tab == "settings") {
        // Closures need the settings key; a user who may only set prices still gets the settings.
        const bool closuresAllowed = _services.hasPermission && _services.hasPermission("reading_rooms.settings.manage");
        steps.push_back({[tenant, library, closuresAllowed](ReadingRoomService& s) {
                             Json pair = Json::object();
                             pair["settings"] = s.settings(tenant, library);
                             pair["closures"] = closuresAllowed ? arrayOf(s.closures(tenant, library)) : Json::array();
                             return pair;
                         },
                         [gathered](Json pair) {
                             gathered->settings = pair["settings"].is_object() ? pair["settings"] : Json::object();
                             gathered->closures = objectEntries(pair["closures"]);
                         }});
    }

    QPointer<ReadingRoomPage> self(this);
    chain->done = [self, current, gathered, finished](bool ok, bool timedOut, const std::string& detail) {
        if (!self) return;
        if (ok && current()) {
            self->_dashboard = gathered->dashboard;
            self->_rooms = gathered->rooms;
            const Json& answer = gathered->reservations;
            self->_reservations = objectEntries(answer.is_object() ? answer.value("items", Json()) : Json());
            self->_total = answer.is_object() ? reservationTotal(answer) : 0;
            self->_sessions = gathered->sessions;
            self->_inHouseLoans = gathered->loans;
            self->_closures = gathered->closures;
            if (!gathered->settings.empty()) {
                self->_settings = gathered->settings;
                self->_savedSettings = gathered->settings;
            }
        } else if (!ok) {
            SupportLogger::error(kReadingRoomLogSource, timedOut ? "load_timeout" : "load", detail);
            if (current()) self->_error = std::string(timedOut ? deskTexts().loadTimeout : deskTexts().loadFailed);
        }
        if (current()) {
            self->_loading = false;
            self->rebuild();
        }
        if (finished) finished();
    };
    if (!chain->service) {
        chain->settled = true;
        chain->done(false, false, "No reading-room service.");
        return;
    }
    runChain(chain, _loadTimeout);
}

void ReadingRoomPage::refreshLive() {
    if (!isVisible() || _refreshing || _loading || _busy) return;
    if (_view != "reservations" && _view != "check_in_out") return;
    const std::uint64_t context = _contextGeneration;
    const std::uint64_t number = ++_refreshGeneration;
    const std::string tab = _view;
    const std::string tenant = _services.tenantId ? _services.tenantId() : std::string("local-organization");
    const std::string library = _services.libraryId ? _services.libraryId() : std::string();
    if (QString::fromStdString(library).trimmed().isEmpty()) return;
    auto chain = std::make_shared<Chain>();
    chain->service = _services.service ? _services.service() : nullptr;
    if (!chain->service) return;
    _refreshing = true;
    ReservationListQuery query;
    query.limit = pageSize;
    query.offset = _offset;
    query.status = statusFilter;
    query.period = periodFilter;
    query.roomId = roomFilter;
    const std::string member = QString::fromStdString(memberSearch).trimmed().toStdString();
    if (!member.empty()) query.memberQuery = member;
    auto reservations = std::make_shared<Json>();
    auto sessions = std::make_shared<std::vector<Json>>();
    chain->steps.push_back({[tenant, library, query](ReadingRoomService& s) { return s.reservations(tenant, library, query); },
                            [reservations](Json answer) { *reservations = std::move(answer); }});
    if (tab == "check_in_out") {
        chain->steps.push_back({[tenant, library](ReadingRoomService& s) { return arrayOf(s.activeSessions(tenant, library)); },
                                [sessions](Json answer) { *sessions = objectEntries(answer); }});
    }
    QPointer<ReadingRoomPage> self(this);
    chain->done = [self, context, number, tab, reservations, sessions](bool ok, bool, const std::string& detail) {
        if (!self) return;
        self->_refreshing = false;
        if (!ok) {
            SupportLogger::error(kReadingRoomLogSource, "automatic_refresh", detail);
            return;
        }
        if (!self->isCurrentContext(context) || self->_refreshGeneration != number || self->_view != tab) return;
        const Json& answer = *reservations;
        self->_reservations = objectEntries(answer.is_object() ? answer.value("items", Json()) : Json());
        self->_total = answer.is_object() ? reservationTotal(answer) : 0;
        if (tab == "check_in_out") self->_sessions = *sessions;
        self->rebuild();
    };
    runChain(chain, _refreshTimeout);
}

void ReadingRoomPage::run(const std::string& logAction, std::function<void(ReadingRoomService&)> action,
                          std::optional<std::string> success, std::function<void()> succeeded) {
    if (_busy) return;
    const std::uint64_t context = _contextGeneration;
    _busy = true;
    _error.reset();
    _message.reset();
    rebuild();
    const auto service = _services.service ? _services.service() : nullptr;
    QPointer<ReadingRoomPage> self(this);
    const auto fail = [self, context, logAction](const std::exception_ptr& failure) {
        SupportLogger::error(kReadingRoomLogSource, logAction, failureDetail(failure));
        if (!self || !self->isCurrentContext(context)) return;
        self->_error = self->actionMessage(failure);
        self->_busy = false;
        self->rebuild();
    };
    if (!service) {
        // Nothing the librarian can act on: logged, and the general sentence.
        SupportLogger::error(kReadingRoomLogSource, logAction, "No reading-room service.");
        return fail(nullptr);
    }
    runInBackground(
        this, [service, action = std::move(action)] { action(*service); },
        [self, context, logAction, success, succeeded] {
            SupportLogger::action(kReadingRoomLogSource, logAction);
            if (!self || !self->isCurrentContext(context)) return;
            self->_message = success;
            self->loadThen([self, context, succeeded] {
                if (!self || !self->isCurrentContext(context)) return;
                self->_busy = false;
                self->rebuild();
                if (succeeded) succeeded();
            });
        },
        [fail](std::exception_ptr failure) { fail(failure); });
}

std::string ReadingRoomPage::actionMessage(const std::exception_ptr& failure) const {
    const ReadingRoomDeskTexts& t = deskTexts();
    switch (actionMessageGroup(failureDetail(failure))) {
        case ActionMessage::AllocationRequired: return std::string(t.actionAllocationRequired);
        case ActionMessage::NotCheckedIn: return std::string(t.actionNotCheckedIn);
        case ActionMessage::AlreadyAssigned: return std::string(t.actionAlreadyAssigned);
        case ActionMessage::NotEligible: return std::string(t.actionNotEligible);
        case ActionMessage::NoItemMatch: return std::string(t.actionNoItemMatch);
        case ActionMessage::Generic: break;
    }
    // The store's own reason as it gave it; only an engine or other unexpected failure (logged)
    // becomes the general sentence.
    return callerFailureText(failure, kReadingRoomLogSource, t.actionFailed);
}

void ReadingRoomPage::selectTab(const std::string& key) {
    _view = key;
    _offset = 0;
    rebuild();
    load();
}

void ReadingRoomPage::setInHouseMember(std::optional<Json> member) {
    _inHouseMember = std::move(member);
    _inHouseSessionId.reset();
    if (_inHouseMember && _inHouseMember->contains("active_session") && (*_inHouseMember)["active_session"].is_object())
        _inHouseSessionId = textOf((*_inHouseMember)["active_session"], "id");
    if (!_inHouseSessionId) _inHouseMember.reset();
    rebuild();
}

std::shared_ptr<ReadingRoomService> ReadingRoomPage::serviceForWork() const {
    return _services.service ? _services.service() : nullptr;
}

void ReadingRoomPage::showNotice(std::optional<std::string> error) {
    _error = std::move(error);
    _message.reset();
    rebuild();
}

void ReadingRoomPage::inHouseQueueChanged(std::optional<std::string> error) {
    if (!_inHouseView) return showNotice(std::move(error));
    _error = std::move(error);
    _message.reset();
    rebuildNotices();
    _inHouseView->refreshQueue();
}

void ReadingRoomPage::closeNotices() {
    _error.reset();
    _message.reset();
    rebuild();
}

void ReadingRoomPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) rebuild();
}

QWidget* ReadingRoomPage::buildTabBar() {
    const ReadingRoomDeskTexts& t = deskTexts();
    auto* strip = new QScrollArea;
    strip->setObjectName(QStringLiteral("reading-room-tabs"));
    strip->setFrameShape(QFrame::NoFrame);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setWidgetResizable(true);
    auto* chips = new QWidget;
    auto* row = new QHBoxLayout(chips);
    row->setContentsMargins(0, 0, 0, 4);
    row->setSpacing(8);
    for (std::string_view key : kTabKeys) {
        auto* chip = new QPushButton(deskText(tabLabel(t, key)), chips);
        chip->setObjectName(QStringLiteral("reading-room-tab-") + QString::fromUtf8(key.data(), static_cast<int>(key.size())));
        chip->setCheckable(true);
        chip->setChecked(_view == key);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(QStringLiteral(
            "QPushButton { border: none; border-radius: 16px; padding: 7px 14px; font-weight: 600; background: transparent; "
            "color: %1; } QPushButton:hover { background: rgba(20,184,166,0.10); }"
            "QPushButton:checked { background: #14B8A6; color: white; }")
                                .arg(AppTheme::isDarkActive() ? QStringLiteral("#E5E7EB") : QStringLiteral("#374151")));
        const std::string chosen(key);
        QPointer<ReadingRoomPage> self(this);
        connect(chip, &QPushButton::clicked, this, [self, chosen] {
            if (self) QTimer::singleShot(0, self, [self, chosen] {
                if (self) self->selectTab(chosen);
            });
        });
        row->addWidget(chip);
    }
    row->addStretch(1);
    strip->setWidget(chips);
    strip->setFixedHeight(chips->sizeHint().height() + 12);
    return strip;
}

QWidget* ReadingRoomPage::buildTab(bool dark, QWidget* parent) {
    const std::string timezone = timezoneName();
    const bool known = std::find(kTabKeys.begin() + 1, kTabKeys.end(), _view) != kTabKeys.end();
    if (!known) return makeReadingRoomOverview(_dashboard, _rooms, timezone, dark, parent);
    if (_view == "reservations") return makeReservationsView(*this, dark, parent);
    if (_view == "check_in_out") {
        auto* view = new ReadingRoomCheckInView(*this, dark);
        _checkInView = view;
        return view;
    }
    if (QWidget* setup = makeReadingRoomSetupView(*this, _view, dark, parent)) return setup;
    if (_setupViews) {
        if (QWidget* view = _setupViews->makeView(_view, dark, nullptr)) return view;
    }
    if (_view == "in_house_lending") {
        auto* view = new ReadingRoomInHouseView(*this, dark);
        _inHouseView = view;
        return view;
    }
    return emptyText(deskText(deskTexts().sectionUnavailable), nullptr);
}

void ReadingRoomPage::rebuild() {
    const bool dark = AppTheme::isDarkActive();
    const ReadingRoomDeskTexts& t = deskTexts();
    if (_titleCard) {
        _titleCard->setStyleSheet(cardStyle(_titleCard->objectName(), dark));
        _title->setText(deskText(t.title));
        _badge->setText(QString::number(toInt(_dashboard.value("occupied", Json()))) + QStringLiteral("/") +
                        QString::number(toInt(_dashboard.value("capacity", Json()))));
        _refreshButton->setText(deskText(t.refresh));
        _refreshButton->setLoading(_loading);
        QPointer<ReadingRoomPage> self(this);
        _refreshButton->setOnPressed(_loading ? std::function<void()>() : std::function<void()>([self] {
            if (self) self->load();
        }));
    }
    rebuildNotices();
    // A view that is not built again below must not be refreshed on its own later.
    _inHouseView.clear();

    if (_embedded) {
        auto* layout = _embeddedBody->layout();
        while (QLayoutItem* item = layout->takeAt(0)) {
            if (item->widget()) item->widget()->deleteLater();
            delete item;
        }
        QWidget* shown = nullptr;
        if (_loading && _inHouseLoans.empty() && _sessions.empty()) {
            shown = new QWidget;
            shown->setFixedHeight(160);
            auto* spin = new QVBoxLayout(shown);
            spin->addWidget(new BusySpinner(28, QColor(0x14, 0xB8, 0xA6), shown), 0, Qt::AlignCenter);
            shown->setObjectName(QStringLiteral("reading-room-loading"));
        } else {
            if (_setupViews) shown = _setupViews->makeView("in_house_lending", dark, nullptr);
            if (!shown) {
                auto* view = new ReadingRoomInHouseView(*this, dark);
                _inHouseView = view;
                shown = view;
            }
        }
        if (!shown) shown = emptyText(deskText(t.sectionUnavailable), nullptr);
        layout->addWidget(shown);
        return;
    }
    const bool spinning = _loading && _dashboard.empty();
    _spinner->setVisible(spinning);
    _scroll->setVisible(!spinning);
    if (spinning) return;
    const int scrolled = _scroll->verticalScrollBar()->value();
    // A reload while a search box is being typed in (the live refresh) keeps the typing going.
    QString typingIn;
    int cursor = 0;
    if (auto* focused = qobject_cast<QLineEdit*>(QApplication::focusWidget()); focused && _scroll->isAncestorOf(focused)) {
        typingIn = focused->objectName();
        cursor = focused->cursorPosition();
    }
    // Made where it will stay: moving a finished page into the scroll area would style every one
    // of its widgets a second time.
    auto* page = new QWidget(_scroll->viewport());
    page->setObjectName(QStringLiteral("reading-room-body"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(buildTabBar());
    QWidget* tab = buildTab(dark, page);
    column->addWidget(tab, 1);
    while (QLayoutItem* item = _bottomBar->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    if (QWidget* actions = readingRoomSettingsActions(tab)) _bottomBar->addWidget(actions);
    if (QWidget* old = _scroll->takeWidget()) old->deleteLater();
    _scroll->setWidget(page);
    _scroll->verticalScrollBar()->setValue(scrolled);
    if (!typingIn.isEmpty()) {
        if (auto* field = page->findChild<QLineEdit*>(typingIn)) {
            field->setFocus();
            field->setCursorPosition(cursor);
        }
    }
}

void ReadingRoomPage::rebuildNotices() {
    auto* noticeColumn = static_cast<QVBoxLayout*>(_notices->layout());
    while (QLayoutItem* item = noticeColumn->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    QPointer<ReadingRoomPage> self(this);
    const auto close = [self] {
        if (self) QTimer::singleShot(0, self, [self] {
            if (self) self->closeNotices();
        });
    };
    if (_error) noticeColumn->addWidget(notice(QString::fromStdString(*_error), true, close, _notices));
    if (_message) noticeColumn->addWidget(notice(QString::fromStdString(*_message), false, close, _notices));
    _notices->setVisible(_error || _message);
}

std::string ReadingRoomPage::timezoneName() const { return _services.timezone ? _services.timezone() : std::string(); }
std::string ReadingRoomPage::tenant() const {
    return _services.tenantId ? _services.tenantId() : std::string("local-organization");
}
std::string ReadingRoomPage::library() const { return _services.libraryId ? _services.libraryId() : std::string(); }

}  // namespace shelvora

#include "moc_reading_room_page.cpp"
