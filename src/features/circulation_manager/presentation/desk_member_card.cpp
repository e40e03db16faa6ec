#include "features/circulation_manager/presentation/desk_member_card.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QResizeEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/localization/circulation_desk_texts.h"
#include "core/widgets/drag_panning.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/localization_scope.h"
#include "features/circulation_manager/domain/desk_lookup_status.h"
#include "features/circulation_manager/domain/desk_member_rules.h"
#include "features/circulation_manager/domain/desk_preferences.h"
#include "features/circulation_manager/presentation/desk_row_look.h"
#include "features/circulation_manager/presentation/desk_widgets.h"
#include "features/members/presentation/member_status_pill.h"

namespace shelvora {
namespace {

constexpr int kReservationsMinimumWidth = 900;

using Json = nlohmann::ordered_json;

QString deskCardText(std::string_view text) { return LocalizationScope::text(text); }

QLabel* deskCardLine(const QString& text, const char* name) {
    auto* label = new QLabel(text);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("QLabel { font-weight: 700; }"));
    return label;
}

QWidget* deskCardFact(const QString& label, const QString& value) {
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("desk-member-fact"));
    block->setMinimumWidth(96);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(1);
    auto* caption = new QLabel(label);
    caption->setStyleSheet(QStringLiteral("QLabel { color: #64748B; font-weight: 800; font-size: 10px; }"));
    auto* text = new QLabel(value.isEmpty() ? QStringLiteral("-") : value);
    text->setObjectName(QStringLiteral("desk-member-fact-value"));
    text->setStyleSheet(QStringLiteral("QLabel { font-weight: 800; font-size: 12px; }"));
    column->addWidget(caption);
    column->addWidget(text);
    return block;
}

QWidget* deskCardTile(const QString& label, const QString& value, const char* name) {
    auto* tile = new QFrame;
    tile->setObjectName(QString::fromLatin1(name));
    tile->setFixedWidth(120);
    tile->setStyleSheet(QStringLiteral("QFrame { border: 1px solid %1; border-radius: 12px; }"
                                       "QLabel { border: none; }")
                            .arg(desk_widgets::borderColour().name()));
    auto* column = new QVBoxLayout(tile);
    auto* caption = new QLabel(label);
    caption->setWordWrap(true);
    caption->setStyleSheet(QStringLiteral("QLabel { color: #64748B; font-weight: 800; font-size: 11px; }"));
    auto* text = new QLabel(value);
    text->setObjectName(QStringLiteral("desk-metric-value"));
    text->setStyleSheet(QStringLiteral("QLabel { font-weight: 800; font-size: 16px; }"));
    column->addWidget(caption);
    column->addWidget(text);
    return tile;
}

QTableWidget* deskCardTable(const QStringList& headers, int rows, const char* name) {
    auto* table = new QTableWidget(rows, static_cast<int>(headers.size()));
    table->setObjectName(QString::fromLatin1(name));
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(36);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    table->setMaximumHeight(154);
    // The card's tables are wider than a narrow card: their content pans with any pointer.
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setDragPanning(table, true);
    return table;
}

QString deskCardValue(const Json& row, std::initializer_list<const char*> keys) {
    const std::string text = desk_status::firstText(row, keys);
    return QString::fromStdString(text.empty() ? "-" : text);
}

}  // namespace

DeskMemberCard::DeskMemberCard(std::function<void()> onClear, QWidget* parent)
    : QFrame(parent), _onClear(std::move(onClear)) {
    setObjectName(QStringLiteral("desk-member-card"));
    setStyleSheet(QStringLiteral("#desk-member-card { border: 1px solid %1; border-radius: 18px; }")
                      .arg(desk_widgets::withAlpha(desk_widgets::kDeskAccent, 22).name(QColor::HexArgb)));
    _layout = new QHBoxLayout(this);
    _layout->setContentsMargins(14, 10, 14, 10);
}

int DeskMemberCard::currentTab() const { return _tabs ? _tabs->currentIndex() : 0; }

void DeskMemberCard::clearContent() {
    _tabs = nullptr;
    _divider = nullptr;
    while (QLayoutItem* item = _layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Out of the tree at once (a clicked button of the old content may still be running).
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
}

void DeskMemberCard::show(const Json* member, const Context& context) {
    const int keptTab = currentTab();
    clearContent();
    if (!member) {
        _shownMemberId.clear();
        setProperty("placeholder", true);
        auto* skeleton = new QFrame;
        skeleton->setObjectName(QStringLiteral("desk-member-placeholder"));
        skeleton->setMinimumHeight(144);
        skeleton->setAccessibleName(QString());
        skeleton->setStyleSheet(QStringLiteral("#desk-member-placeholder { background: %1; border-radius: 14px; }")
                                    .arg(QColor(0xF1, 0xF5, 0xF9).name()));
        _layout->addWidget(skeleton);
        return;
    }
    setProperty("placeholder", false);
    const std::string memberId = desk_status::firstText(*member, {"memberId"});
    const bool sameMember = memberId == _shownMemberId;
    _shownMemberId = memberId;
    const auto& texts = circulationDeskTexts(LocalizationScope::current());

    _layout->addWidget(identityPanel(*member, context), 42);
    _divider = new QFrame;
    _layout->addWidget(_divider);
    _tabs = new QTabWidget;
    _tabs->setObjectName(QStringLiteral("desk-member-tabs"));
    const auto loans = desk_member::currentLoans(*member);
    const auto reservations = desk_member::reservations(*member);
    _tabs->addTab(detailsTab(*member, context), deskCardText(texts.details));
    _tabs->addTab(loansTab(*member, context),
                  deskCardText(texts.currentLoans) + QStringLiteral(" (%1)").arg(loans.size()));
    _tabs->addTab(reservationsTab(*member, context),
                  deskCardText(texts.reservations) + QStringLiteral(" (%1)").arg(reservations.size()));
    if (sameMember) _tabs->setCurrentIndex(keptTab);
    _layout->addWidget(_tabs, 58);
    arrangeForWidth();
}

void DeskMemberCard::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    arrangeForWidth();
}

void DeskMemberCard::arrangeForWidth() {
    if (!_divider) return;
    const bool wide = width() >= 860;
    const auto direction = wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (_layout->direction() == direction && _divider->frameShape() == (wide ? QFrame::VLine : QFrame::HLine)) return;
    _layout->setDirection(direction);
    _divider->setFrameShape(wide ? QFrame::VLine : QFrame::HLine);
    // Side by side the identity takes 42 % of the width; stacked, each part is as high as it needs.
    _layout->setStretch(0, wide ? 42 : 0);
    _layout->setStretch(2, wide ? 58 : 0);
}

QWidget* DeskMemberCard::identityPanel(const Json& member, const Context& context) {
    const auto& texts = circulationDeskTexts(LocalizationScope::current());
    const DeskPreferences& preferences = *context.preferences;
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("desk-member-identity"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    if (preferences.isOn("showMemberPhoto")) row->addWidget(desk_widgets::memberPhoto(member, 112), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    auto* statusLine = new QHBoxLayout;
    auto* caption = new QLabel(deskCardText(texts.memberStatus));
    caption->setStyleSheet(QStringLiteral("QLabel { color: #14B8A6; font-weight: 800; font-size: 12px; }"));
    statusLine->addWidget(caption);
    std::string status = desk_status::firstText(member, {"status"});
    if (status.empty()) status = "active";
    // The status reads in the interface language, as on the members page, in the desk's accent colour.
    const QString statusLabel = memberStatusPillLook(QString::fromStdString(status), false).label;
    statusLine->addWidget(desk_widgets::statusChip(statusLabel, QColor::fromRgb(desk_widgets::kDeskAccent)));
    statusLine->addStretch(1);
    auto* clear = new QToolButton;
    clear->setObjectName(QStringLiteral("desk-member-clear"));
    clear->setText(QStringLiteral("\u2715"));
    clear->setToolTip(deskCardText(texts.clearMember));
    clear->setAutoRaise(true);
    connect(clear, &QToolButton::clicked, this, [this] {
        if (_onClear) _onClear();
    });
    statusLine->addWidget(clear);
    column->addLayout(statusLine);
    auto* name = new QLabel(deskCardValue(member, {"name"}));
    name->setObjectName(QStringLiteral("desk-member-name"));
    name->setStyleSheet(QStringLiteral("QLabel { font-size: 20px; font-weight: 800; }"));
    column->addWidget(name);
    auto* idLine = new QLabel(QString::fromStdString(desk_status::firstText(member, {"visibleMemberId", "email", "phone"})));
    idLine->setObjectName(QStringLiteral("desk-member-id-line"));
    idLine->setStyleSheet(QStringLiteral("QLabel { color: #64748B; font-weight: 700; }"));
    column->addWidget(idLine);

    auto* factsHolder = new QWidget;
    auto* facts = new FlowLayout(factsHolder, 4, 6);
    facts->setContentsMargins(0, 0, 0, 0);
    const DeskRowLook& look = *context.look;
    facts->addWidget(deskCardFact(deskCardText(texts.membershipPlan),
                              deskCardValue(member, {"membershipPlanName", "membershipPlan", "memberType"})));
    facts->addWidget(deskCardFact(deskCardText(texts.memberSince),
                              look.dateOnly(Json(desk_status::firstText(
                                  member, {"memberSince", "membershipStartDate", "joinedAt", "createdAt"})))));
    if (preferences.isOn("showMembershipExpiry")) {
        facts->addWidget(deskCardFact(deskCardText(texts.membershipExpiry),
                                  look.dateOnly(Json(desk_status::firstText(
                                      member, {"membershipExpiryDate", "expiryDate", "renewDate"})))));
    }
    const auto optionalFact = [&](const char* setting, std::string_view label, const char* key) {
        const std::string value = desk_status::firstText(member, {key});
        if (preferences.isOn(setting) && !value.empty()) {
            facts->addWidget(deskCardFact(deskCardText(label), QString::fromStdString(value)));
        }
    };
    optionalFact("showMemberClassSection", texts.classGrade, "classGrade");
    optionalFact("showMemberClassSection", texts.section, "section");
    optionalFact("showMemberProgramSemester", texts.programCourse, "programCourse");
    optionalFact("showMemberProgramSemester", texts.semester, "semester");
    optionalFact("showMemberRemarks", texts.remarks, "remarks");
    column->addWidget(factsHolder);
    column->addStretch(1);
    row->addLayout(column, 1);
    return panel;
}

QWidget* DeskMemberCard::detailsTab(const Json& member, const Context& context) {
    const auto& texts = circulationDeskTexts(LocalizationScope::current());
    auto* page = new QWidget;
    auto* row = new FlowLayout(page, 10, 10);
    if (!context.preferences->isOn("showMemberMetrics")) {
        row->addWidget(deskCardLine(deskCardText(texts.metricsHidden), "desk-member-metrics-hidden"));
        return page;
    }
    row->addWidget(deskCardTile(deskCardText(texts.activeLoans), QString::fromStdString(desk_member::activeLoansText(member)),
                            "desk-tile-active-loans"));
    row->addWidget(deskCardTile(deskCardText(texts.borrowingLimit),
                            QString::fromStdString(desk_member::borrowingLimitText(member)), "desk-tile-limit"));
    row->addWidget(deskCardTile(deskCardText(texts.itemOverDue),
                            QString::number(desk_member::overdueItems(member, context.today)), "desk-tile-overdue"));
    // "Show dues" governs the amount tile.
    if (context.preferences->isOn("showCharges")) {
        row->addWidget(deskCardTile(deskCardText(texts.amountDue),
                                QString::fromStdString(desk_member::amountText(context.currencySymbol,
                                                                               desk_member::amountDueMinor(member))),
                                "desk-tile-amount-due"));
    }
    return page;
}

QWidget* DeskMemberCard::loansTab(const Json& member, const Context& context) {
    const auto& texts = circulationDeskTexts(LocalizationScope::current());
    // The settings dialog's "Show previous loans" stores "showCurrentLoans"; it governs this tab.
    if (!context.preferences->isOn("showCurrentLoans") || !context.preferences->isOn("showPreviousLoans")) {
        return deskCardLine(deskCardText(texts.loansHidden), "desk-member-loans-hidden");
    }
    const auto loans = desk_member::currentLoans(member);
    if (loans.empty()) return deskCardLine(deskCardText(texts.noLoans), "desk-member-no-loans");
    auto* table = deskCardTable({deskCardText(texts.accession), deskCardText(texts.bookTitle), deskCardText(texts.issueDate),
                             deskCardText(texts.dueDate), deskCardText(texts.status)},
                            static_cast<int>(loans.size()), "desk-member-loans");
    for (int r = 0; r < static_cast<int>(loans.size()); ++r) {
        const Json& loan = loans[static_cast<std::size_t>(r)];
        const QString accession = deskCardValue(loan, {"accessionNumber", "barcode"});
        if (accession != QStringLiteral("-")) {
            auto* cell = new QWidget;
            auto* line = new QHBoxLayout(cell);
            line->setContentsMargins(4, 0, 4, 0);
            line->addWidget(new QLabel(accession));
            auto* copy = new QToolButton;
            copy->setText(QStringLiteral("\u2398"));
            copy->setToolTip(deskCardText(texts.copy));
            copy->setAutoRaise(true);
            const QString copied = deskCardText(texts.accessionCopied);
            connect(copy, &QToolButton::clicked, copy, [copy, accession, copied] {
                QApplication::clipboard()->setText(accession);
                copy->setToolTip(copied);
            });
            line->addWidget(copy);
            line->addStretch(1);
            table->setCellWidget(r, 0, cell);
        } else {
            table->setItem(r, 0, new QTableWidgetItem(accession));
        }
        table->setItem(r, 1, new QTableWidgetItem(deskCardValue(loan, {"title", "catalogTitle", "bookTitle"})));
        table->setItem(r, 2, new QTableWidgetItem(context.look->dateOnly(Json(desk_status::firstText(loan, {"issueDate", "openedAt"})))));
        table->setItem(r, 3, new QTableWidgetItem(context.look->dateOnly(Json(desk_status::firstText(loan, {"dueAt"})))));
        std::string status = desk_status::firstText(loan, {"status", "transactionStatus"});
        table->setItem(r, 4, new QTableWidgetItem(QString::fromStdString(status.empty() ? "issued" : status)));
    }
    table->resizeColumnsToContents();
    return table;
}

QWidget* DeskMemberCard::reservationsTab(const Json& member, const Context& context) {
    const auto& texts = circulationDeskTexts(LocalizationScope::current());
    if (!context.preferences->isOn("showReservations")) {
        return deskCardLine(deskCardText(texts.reservationsHidden), "desk-member-reservations-hidden");
    }
    const auto reservations = desk_member::reservations(member);
    if (reservations.empty()) return deskCardLine(deskCardText(texts.noReservations), "desk-member-no-reservations");
    auto* table = deskCardTable({deskCardText(texts.bookTitle), deskCardText(texts.accession), deskCardText(texts.reservationDate),
                             deskCardText(texts.status), deskCardText(texts.available), deskCardText(texts.dueDate)},
                            static_cast<int>(reservations.size()), "scan-desk-reservations-horizontal-scroll");
    for (int r = 0; r < static_cast<int>(reservations.size()); ++r) {
        const Json& entry = reservations[static_cast<std::size_t>(r)];
        const QString status = deskCardValue(entry, {"status"}).toLower();
        table->setItem(r, 0, new QTableWidgetItem(deskCardValue(entry, {"title"})));
        table->setItem(r, 1, new QTableWidgetItem(deskCardValue(entry, {"accessionNumber", "barcode"})));
        table->setItem(r, 2, new QTableWidgetItem(QString::fromStdString(
                                 desk_status::dateTimeText(Json(desk_status::firstText(entry, {"reservationDate"}))))));
        table->setItem(r, 3, new QTableWidgetItem(status));
        table->setItem(r, 4, new QTableWidgetItem(deskCardValue(entry, {"availabilityStatus"})));
        table->setItem(r, 5, new QTableWidgetItem(
                                 status == QStringLiteral("queued")
                                     ? QStringLiteral("-")
                                     : QString::fromStdString(desk_status::dateTimeText(
                                           Json(desk_status::firstText(entry, {"pickupExpiresAt"}))))));
    }
    table->resizeColumnsToContents();
    // The columns span at least 900, so a narrow card scrolls them sideways.
    int spanned = 0;
    for (int c = 0; c < table->columnCount(); ++c) spanned += table->columnWidth(c);
    if (spanned < kReservationsMinimumWidth) table->setColumnWidth(0, table->columnWidth(0) + kReservationsMinimumWidth - spanned);
    return table;
}

}  // namespace shelvora

#include "moc_desk_member_card.cpp"
