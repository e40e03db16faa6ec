// The circulation page's views: the desk and the records views over one stack, switched from a
// row of buttons under the header. The records views reach the desk through two steps: a loan's
// return or renewal opens the desk with its borrower, and a reserved copy is queued for issue.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "core/config/app_config.h"
#include "core/localization/circulation_records_texts.h"
#include "core/services/interfaces/circulation_service.h"
#include "core/utils/support_logger.h"
#include "core/widgets/async_task.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/localization_scope.h"
#include "features/circulation_manager/domain/circulation_row_text.h"
#include "features/circulation_manager/presentation/borrowing_rules_view.h"
#include "features/circulation_manager/presentation/circulation_history_view.h"
#include "features/circulation_manager/presentation/circulation_manager_page.h"
#include "features/circulation_manager/presentation/circulation_records_view.h"
#include "features/circulation_manager/presentation/desk_lookup_box.h"
#include "features/dashboard/presentation/main_page_header.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

const char* const kPageViews[] = {"desk", "active_loans", "reservations", "exceptions", "history", "borrowing_rules"};

QString pageViewLabel(const std::string& view) {
    const auto& t = circulationRecordsTexts(LocalizationScope::current());
    std::string_view text = t.viewDesk;
    if (view == "active_loans") text = t.viewActiveLoans;
    if (view == "reservations") text = t.viewReservations;
    if (view == "exceptions") text = t.viewExceptions;
    if (view == "history") text = t.viewHistory;
    if (view == "borrowing_rules") text = t.viewBorrowingRules;
    return LocalizationScope::text(text);
}

QWidget* pageViewScroll(QWidget* content) {
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(24, 16, 24, 24);
    column->addWidget(content, 1);
    return holder;
}

}  // namespace

QWidget* CirculationManagerPage::buildViews(QWidget* deskBody) {
    auto* holder = new QWidget(this);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget(holder);
    bar->setObjectName(QStringLiteral("circulation-view-bar"));
    // The open view is the filled button; the others are outlined, so the librarian sees where they are.
    bar->setStyleSheet(QStringLiteral("QPushButton:!checked { background: transparent; color: #14B8A6; "
                                      "border: 1px solid #14B8A6; }"));
    // The view buttons wrap on a narrow window rather than holding the page wide.
    auto* row = new FlowLayout(bar, 6, 6);
    row->setContentsMargins(24, 12, 24, 0);
    _viewButtons = new QButtonGroup(this);
    _viewButtons->setExclusive(true);
    for (const char* view : kPageViews) {
        auto* button = new QPushButton(bar);
        button->setObjectName(QStringLiteral("circulation-view-") + QString::fromLatin1(view));
        button->setCheckable(true);
        button->setProperty("view", QString::fromLatin1(view));
        _viewButtons->addButton(button);
        row->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, view] { showView(view); });
    }
    column->addWidget(bar);

    _views = new QStackedWidget(holder);
    _views->addWidget(deskBody);
    CirculationRecordsNavigation navigation;
    navigation.openDeskAction = [this](const std::string& action, const Json& row) { openDeskAction(action, row); };
    navigation.issueReserved = [this](const Json& member, const Json& entry) { prepareReservedIssue(member, entry); };
    _recordsView = new CirculationRecordsView(*this, std::move(navigation));
    _views->addWidget(pageViewScroll(_recordsView));
    _historyView = new CirculationHistoryView(*this, _config.timezone(), _config.timeFormat());
    _views->addWidget(pageViewScroll(_historyView));
    _rulesView = new BorrowingRulesView(*this);
    _views->addWidget(pageViewScroll(_rulesView));
    column->addWidget(_views, 1);
    for (int index = 1; index < _views->count(); ++index) {
        _views->widget(index)->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    retranslateViews();
    return holder;
}

void CirculationManagerPage::retranslateViews() {
    for (QAbstractButton* button : _viewButtons->buttons()) {
        const std::string view = button->property("view").toString().toStdString();
        button->setText(pageViewLabel(view));
        // The rule exceptions are shown to staff who may read them.
        if (view == "borrowing_rules") button->setVisible(hasPermission("circulation.rules.view"));
    }
}

void CirculationManagerPage::showView(const std::string& view) {
    _currentView = view;
    SupportLogger::action(kLogSource, "showView", view);
    for (QAbstractButton* button : _viewButtons->buttons()) {
        button->setChecked(button->property("view").toString().toStdString() == view);
    }
    _header->setVisible(view == "desk");
    _recordsHeader->setVisible(view != "desk");
    if (view == "desk") {
        _views->setCurrentIndex(0);
    } else if (view == "history") {
        _views->setCurrentIndex(2);
        _historyView->setSummary(_summary, _config.currencySymbol());
        _historyView->loadRows();
    } else if (view == "borrowing_rules") {
        _views->setCurrentIndex(3);
        _rulesView->loadRules();
    } else {
        _views->setCurrentIndex(1);
        _recordsView->setView(view);
    }
    // A stack is as wide as its widest view; the views not shown give up their width, so the
    // desk can narrow with the window while the records views keep theirs.
    for (int index = 0; index < _views->count(); ++index) {
        QWidget* page = _views->widget(index);
        page->setSizePolicy(index == _views->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                            QSizePolicy::Preferred);
    }
}

void CirculationManagerPage::loadRows() {
    if (_currentView == "history") {
        _historyView->loadRows();
    } else if (_currentView != "desk" && _currentView != "borrowing_rules") {
        _recordsView->loadRows();
    }
}

void CirculationManagerPage::clearSelection() {
    if (_recordsView) _recordsView->clearSelection();
}

// A loan's "Return item" or "Renew item": the desk in that mode with the borrower chosen and the
// loan's copy ticked.
void CirculationManagerPage::openDeskAction(const std::string& action, const Json& row) {
    const std::string memberId = circulationRowText(row, "memberId");
    const std::string copyId = circulationRowText(row, "copyId");
    if (memberId.empty()) return;
    auto service = circulation();
    const std::string tenant = tenantId();
    std::string library = circulationRowText(row, "libraryId");
    if (library.empty()) library = activeLibraryId().value_or("");
    runInBackground(
        this,
        [service, tenant, memberId, library] {
            if (!service) throw std::runtime_error("the circulation service is not available");
            return service->lookupMembers(tenant, memberId, library);
        },
        [this, action, memberId, copyId](std::vector<Json> members) {
            const auto member = std::find_if(members.begin(), members.end(), [&](const Json& m) {
                return circulationRowText(m, "memberId") == memberId;
            });
            if (member == members.end()) {
                showFeedback(LocalizationScope::text(circulationRecordsTexts(LocalizationScope::current()).reservedNotLoaded),
                             true);
                return;
            }
            showView("desk");
            changeDeskMode(action);
            selectMember(*member, action == "return" ? copyId : std::string(), action == "renew" ? copyId : std::string());
        },
        [this](std::exception_ptr failure) {
            SupportLogger::error(kLogSource, "navigateToDeskAction", failureLogText(failure));
            showFeedback(LocalizationScope::text(circulationRecordsTexts(LocalizationScope::current()).unableToCompleteAction),
                         true);
        });
}

// The desk in issue mode with the reservation's member and only its copy queued; the librarian
// confirms the issue there.
void CirculationManagerPage::prepareReservedIssue(const Json& member, const Json& queueEntry) {
    showView("desk");
    changeDeskMode("issue");
    selectMember(member);
    _deskQueue = {queueEntry};
    _renewEligibility.reset();
    _memberBox->field()->clear();
    _itemBox->field()->clear();
    refreshDesk();
    focusItemBox();
}

}  // namespace shelvora
