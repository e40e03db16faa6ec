#include "features/reading_room/presentation/reading_room_in_house_view.h"

#include <algorithm>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QScrollArea>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/localization/reading_room_desk_texts.h"
#include "core/localization/reading_room_in_house_texts.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/busy_spinner.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/elided_line_label.h"
#include "core/services/interfaces/reading_room_service.h"
#include "core/utils/support_logger.h"
#include "core/widgets/async_task.h"
#include "core/widgets/localization_scope.h"
#include "features/reading_room/domain/in_house_lending/in_house_lending_rules.h"
#include "features/reading_room/domain/reading_room_desk_rules.h"
#include "features/reading_room/presentation/reading_room_check_in_view.h"
#include "features/reading_room/presentation/reading_room_desk_widgets.h"
#include "features/reading_room/presentation/reading_room_in_house_cover.h"
#include "features/reading_room/presentation/reading_room_in_house_result_card.h"
#include "features/reading_room/presentation/reading_room_desk.h"
#include "core/widgets/field_limits.h"
#include "core/widgets/width_watch.h"

namespace shelvora {

using namespace reading_room_desk;
using Json = nlohmann::ordered_json;
namespace ihl = in_house_lending;

namespace {

constexpr std::string_view kInHouseLogSource = "ReadingRoomPage";
constexpr char kInHouseTeal[] = "#14B8A6";

const ReadingRoomInHouseTexts& inHouseTexts() {
    return readingRoomInHouseTexts(LocalizationScope::current().language());
}

QString inHouseQ(const std::string& text) { return QString::fromStdString(text); }

QPushButton* inHousePrimaryButton(const QString& text, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setMinimumHeight(36);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; "
                                         "padding: 8px 16px; font-weight: 700; } QPushButton:disabled { background: #9CA3AF; }")
                              .arg(QLatin1String(kInHouseTeal)));
    return button;
}

QTableWidget* inHouseTable(const QStringList& headers, QWidget* parent) {
    auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setWordWrap(false);
    return table;
}

void setInHouseCell(QTableWidget* table, int row, int column, const QString& text, bool enabled = true) {
    auto* item = new QTableWidgetItem(text);
    if (!enabled) item->setFlags(Qt::NoItemFlags);
    table->setItem(row, column, item);
}

// Widths at which a lookup card sets its field beside its button, and an assigned item's row sets
// its three fields side by side with the button at the end; narrower, they stand one under another.
constexpr int kInHouseLookupSideBySide = 560;
constexpr int kInHouseLoanSideBySide = 720;
// The queue table is never narrower than this; a narrower card scrolls it sideways.
constexpr int kInHouseQueueMinWidth = 980;

// Arranges `line` side by side while `watched` is at least `sideBySide` wide, else one above another.
void followInHouseWidth(QWidget* watched, QBoxLayout* line, int sideBySide) {
    WidthWatch::follow(watched, [watched, line, sideBySide](int width) {
        const auto direction = width >= sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        if (line->direction() == direction) return;
        line->setDirection(direction);
        // The card's height changes with the arrangement: its column is told at once.
        watched->updateGeometry();
    });
}

// The queue's rows take at most 280 pixels under the header, which stays while they scroll, and
// room is kept for the sideways scroll bar while the table is narrower than its columns.
void fitInHouseQueueHeight(QTableWidget* table) {
    const int header = table->horizontalHeader()->sizeHint().height();
    const int bar = table->width() < kInHouseQueueMinWidth ? table->horizontalScrollBar()->sizeHint().height() : 0;
    const int body = std::min(280, 54 * std::max(1, table->rowCount()));
    table->setFixedHeight(header + 2 * table->frameWidth() + body + bar);
}

// The gear beside a card's title that opens one of the tab's settings dialogs.
QToolButton* inHouseSettingsButton(const QString& name, const QString& tooltip, std::function<void()> open) {
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setText(QStringLiteral("⚙"));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    QObject::connect(button, &QToolButton::clicked, button, [open = std::move(open)] { open(); });
    return button;
}

// A cover in the middle of its table cell, letting clicks through to the row.
QWidget* centredCover(InHouseItemCover* cover) {
    auto* cell = new QWidget;
    cell->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* box = new QHBoxLayout(cell);
    box->setContentsMargins(0, 4, 0, 4);
    box->addWidget(cover, 0, Qt::AlignCenter);
    return cell;
}

// The lookup's error for a refused queue entry.
std::string inHouseRefusalText(ihl::QueueRefusal refusal) {
    const ReadingRoomDeskTexts& d = deskTexts();
    switch (refusal) {
        case ihl::QueueRefusal::AlreadyAssigned: return std::string(d.actionAlreadyAssigned);
        case ihl::QueueRefusal::NotEligible: return std::string(d.actionNotEligible);
        case ihl::QueueRefusal::Duplicate: return std::string(inHouseTexts().alreadyInQueue);
        case ihl::QueueRefusal::None: break;
    }
    return {};
}

}  // namespace

ReadingRoomInHouseState::ReadingRoomInHouseState() : preferences(ihl::defaultLookupPreferences()) {}
ReadingRoomInHouseState::~ReadingRoomInHouseState() { alive->store(false); }

ReadingRoomInHouseView::ReadingRoomInHouseView(ReadingRoomDesk& page, bool dark, QWidget* parent)
    : QWidget(parent), _page(page) {
    setObjectName(QStringLiteral("reading-room-in-house"));
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(buildMemberCard(dark));
    column->addWidget(buildItemCard(dark));
    column->addWidget(buildLoans(dark));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QPointer<ReadingRoomDesk> owner(&page);
    _policyButton = inHouseSettingsButton(QStringLiteral("reading-room-in-house-policy-settings"),
                                          deskText(inHouseTexts().lendingSettings), [owner] {
                                              if (owner) QTimer::singleShot(0, owner, [owner] {
                                                  if (owner) owner->showInHousePolicySettings();
                                              });
                                          });
    _policyButton->setEnabled(!page.isBusy() && page.canManageSettings() && !page.settingsData().empty());
    outer->addWidget(sectionCard(deskText(inHouseTexts().lendingTitle), body, dark, this, _policyButton));
    outer->addStretch(1);
}

QWidget* ReadingRoomInHouseView::buildMemberCard(bool dark) {
    const ReadingRoomInHouseTexts& t = inHouseTexts();
    ReadingRoomInHouseState& state = _page.inHouseState();
    auto* card = new QWidget;
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* line = new QBoxLayout(QBoxLayout::LeftToRight);
    _memberField = new QLineEdit(card);
    field_limits::limitSearchField(_memberField);
    _memberField->setObjectName(QStringLiteral("reading-room-in-house-member-field"));
    _memberField->setPlaceholderText(deskText(t.memberLookup));
    // Never under its own height, which a stacked card in a scrolling page would otherwise give it.
    _memberField->ensurePolished();
    _memberField->setMinimumHeight(std::max(36, _memberField->sizeHint().height()));
    _memberField->setText(inHouseQ(state.memberQuery));
    _memberField->setEnabled(!_page.isBusy() && !state.lookupBusy);
    auto* search = new QPushButton(deskText(t.search), card);
    _memberSearch = search;
    search->setObjectName(QStringLiteral("reading-room-in-house-member-search"));
    search->setMinimumHeight(36);
    search->setEnabled(_memberField->isEnabled() && !_memberField->text().trimmed().isEmpty());
    setButtonBusy(search, state.lookupBusy, search->text(), search->text());
    line->addWidget(_memberField, 1);
    line->addWidget(search);
    column->addLayout(line);
    QPointer<ReadingRoomInHouseView> self(this);
    connect(_memberField, &QLineEdit::textEdited, this, [&state, field = _memberField, search](const QString& text) {
        state.memberQuery = text.toStdString();
        search->setEnabled(field->isEnabled() && !text.trimmed().isEmpty());
    });
    const auto submit = [self] {
        if (self) QTimer::singleShot(0, self, [self] {
            if (self) self->lookupMembers();
        });
    };
    connect(_memberField, &QLineEdit::returnPressed, this, submit);
    connect(search, &QPushButton::clicked, this, submit);

    const bool photo = ihl::preferenceOn(state.preferences, "showMemberPhoto");
    for (const Json& member : state.memberResults) {
        auto* entry = new QPushButton(card);
        entry->setObjectName(QStringLiteral("reading-room-in-house-member-result"));
        entry->setCursor(Qt::PointingHandCursor);
        entry->setFlat(true);
        auto* row = new QHBoxLayout(entry);
        row->setContentsMargins(8, 4, 8, 4);
        if (photo) row->addWidget(makeCheckInMemberAvatar(member, 32, entry));
        auto* name = deskBoldLabel(inHouseQ(ihl::memberName(member)), entry);
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(name);
        auto* cardNumber = deskPlainLabel(inHouseQ(ihl::memberCard(member)), entry);
        cardNumber->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(cardNumber, 1);
        entry->setMinimumHeight(44);
        QPointer<ReadingRoomDesk> page(&_page);
        connect(entry, &QPushButton::clicked, this, [page, member] {
            if (!page) return;
            QTimer::singleShot(0, page, [page, member] {
                if (!page) return;
                page->inHouseState().memberResults.clear();
                page->setInHouseMember(member);
            });
        });
        column->addWidget(entry);
    }

    if (const auto& member = _page.inHouseMember()) {
        auto* chosen = new QFrame(card);
        chosen->setObjectName(QStringLiteral("reading-room-in-house-selected-member"));
        chosen->setStyleSheet(subtleStyle(chosen->objectName(), dark));
        auto* chosenColumn = new QVBoxLayout(chosen);
        auto* row = new QHBoxLayout;
        if (photo) row->addWidget(makeCheckInMemberAvatar(*member, 40, chosen));
        auto* names = new QVBoxLayout;
        auto* chosenName = deskBoldLabel(inHouseQ(ihl::memberName(*member)), chosen);
        deskStartAlign(chosenName);
        names->addWidget(chosenName);
        QString subtitle = inHouseQ(ihl::memberCard(*member));
        if (ihl::preferenceOn(state.preferences, "showMemberStatus"))
            subtitle += QStringLiteral(" · ") + deskText(t.memberCheckedIn);
        names->addWidget(deskPlainLabel(subtitle, chosen));
        row->addLayout(names, 1);
        auto* close = new QToolButton(chosen);
        close->setObjectName(QStringLiteral("reading-room-in-house-member-close"));
        close->setText(QStringLiteral("✕"));
        close->setToolTip(deskText(t.close));
        QPointer<ReadingRoomDesk> page(&_page);
        connect(close, &QToolButton::clicked, this, [page] {
            if (!page) return;
            QTimer::singleShot(0, page, [page] {
                if (!page) return;
                page->inHouseState().queue.clear();
                page->setInHouseMember(std::nullopt);
            });
        });
        row->addWidget(close, 0, Qt::AlignTop);
        chosenColumn->addLayout(row);
        if (!ihl::hasReadingAllocation(member)) {
            const bool required = readingRoomFlag(_page.settingsData().value("in_house_allocation_required", Json()), false);
            auto* box = new QHBoxLayout;
            auto* note = deskPlainLabel(required ? deskText(deskTexts().actionAllocationRequired)
                                                 : deskText(t.allocationOptional),
                                        chosen);
            note->setObjectName(QStringLiteral("reading-room-in-house-allocation-note"));
            note->setWordWrap(true);
            box->addWidget(note, 1);
            auto* allocate = new QPushButton(deskText(t.allocateSpace), chosen);
            allocate->setObjectName(QStringLiteral("reading-room-in-house-allocate"));
            allocate->setEnabled(!_page.isBusy());
            const Json picked = *member;
            connect(allocate, &QPushButton::clicked, this, [page, picked] {
                if (!page) return;
                QTimer::singleShot(0, page, [page, picked] {
                    if (page) page->showWalkInCheckInDialog(picked);
                });
            });
            box->addWidget(allocate);
            chosenColumn->addLayout(box);
        }
        column->addWidget(chosen);
    }
    QPointer<ReadingRoomDesk> owner(&_page);
    auto* settings = inHouseSettingsButton(QStringLiteral("reading-room-in-house-member-settings"),
                                           deskText(t.memberLookupSettings), [owner] {
                                               if (owner) QTimer::singleShot(0, owner, [owner] {
                                                   if (owner) owner->showInHouseLookupSettings(true);
                                               });
                                           });
    QWidget* framed = sectionCard(deskText(t.memberLookup), card, dark, nullptr, settings);
    followInHouseWidth(framed, line, kInHouseLookupSideBySide);
    return framed;
}

QWidget* ReadingRoomInHouseView::buildItemCard(bool dark) {
    const ReadingRoomInHouseTexts& t = inHouseTexts();
    ReadingRoomInHouseState& state = _page.inHouseState();
    auto* card = new QWidget;
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* line = new QBoxLayout(QBoxLayout::LeftToRight);
    _itemField = new QLineEdit(card);
    field_limits::limitSearchField(_itemField);
    _itemField->setObjectName(QStringLiteral("reading-room-in-house-item-field"));
    _itemField->setPlaceholderText(deskText(t.itemLookup));
    // Never under its own height, which a stacked card in a scrolling page would otherwise give it.
    _itemField->ensurePolished();
    _itemField->setMinimumHeight(std::max(36, _itemField->sizeHint().height()));
    _itemField->setText(inHouseQ(state.itemQuery));
    _itemField->setEnabled(!_page.isBusy() && !state.lookupBusy);
    auto* search = new QPushButton(deskText(t.search), card);
    _itemSearch = search;
    search->setObjectName(QStringLiteral("reading-room-in-house-item-search"));
    search->setMinimumHeight(36);
    search->setEnabled(_itemField->isEnabled() && !_itemField->text().trimmed().isEmpty());
    setButtonBusy(search, state.lookupBusy, search->text(), search->text());
    line->addWidget(_itemField, 1);
    line->addWidget(search);
    column->addLayout(line);
    QPointer<ReadingRoomInHouseView> self(this);
    connect(_itemField, &QLineEdit::textEdited, this, [&state, field = _itemField, search](const QString& text) {
        state.itemQuery = text.toStdString();
        search->setEnabled(field->isEnabled() && !text.trimmed().isEmpty());
    });
    const auto submit = [self] {
        if (self) QTimer::singleShot(0, self, [self] {
            if (self) self->lookupItems();
        });
    };
    connect(_itemField, &QLineEdit::returnPressed, this, submit);
    connect(search, &QPushButton::clicked, this, submit);

    _queueTable = inHouseTable({deskText(t.cover), deskText(t.itemLookup), deskText(t.accession),
                                deskText(t.shelfLocation), deskText(t.status), deskText(t.actions)},
                               card);
    _queueTable->setObjectName(QStringLiteral("reading-room-in-house-queue"));
    QPointer<ReadingRoomDesk> page(&_page);
    _queueTable->setColumnWidth(0, 72);
    _queueTable->setColumnWidth(1, 300);
    _queueTable->setColumnWidth(2, 180);
    _queueTable->setColumnWidth(3, 180);
    _queueTable->setColumnWidth(4, 140);
    // The actions column takes what the others leave of the table's least width; wider, it stretches.
    _queueTable->setColumnWidth(5, kInHouseQueueMinWidth - (72 + 300 + 180 + 180 + 140));
    _queueTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    WidthWatch::follow(_queueTable, [table = _queueTable](int) { fitInHouseQueueHeight(table); });
    column->addWidget(_queueTable);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    _clearQueue = new QPushButton(deskText(t.clearQueue), card);
    _clearQueue->setObjectName(QStringLiteral("reading-room-in-house-clear-queue"));
    _clearQueue->setMinimumHeight(36);
    connect(_clearQueue, &QPushButton::clicked, this, [page] {
        if (!page) return;
        QTimer::singleShot(0, page, [page] {
            if (!page) return;
            page->inHouseState().queue.clear();
            page->inHouseQueueChanged(page->errorText());
        });
    });
    buttons->addWidget(_clearQueue);
    _assign = inHousePrimaryButton(deskText(t.assignItem), QStringLiteral("reading-room-in-house-assign"), card);
    connect(_assign, &QPushButton::clicked, this, [self] {
        if (self) QTimer::singleShot(0, self, [self] {
            if (self) self->assignQueue();
        });
    });
    buttons->addWidget(_assign);
    column->addLayout(buttons);
    refreshQueue();
    auto* settings = inHouseSettingsButton(QStringLiteral("reading-room-in-house-item-settings"),
                                           deskText(t.itemLookupSettings), [page] {
                                               if (page) QTimer::singleShot(0, page, [page] {
                                                   if (page) page->showInHouseLookupSettings(false);
                                               });
                                           });
    QWidget* framed = sectionCard(deskText(t.itemLookup), card, dark, nullptr, settings);
    followInHouseWidth(framed, line, kInHouseLookupSideBySide);
    return framed;
}

void ReadingRoomInHouseView::refreshQueue() {
    const ReadingRoomInHouseTexts& t = inHouseTexts();
    ReadingRoomInHouseState& state = _page.inHouseState();
    QPointer<ReadingRoomDesk> page(&_page);
    const bool lookupOpen = !_page.isBusy() && !state.lookupBusy;
    // A lookup that ended (its results dialog closed) gives both fields back.
    _memberField->setEnabled(lookupOpen);
    _memberSearch->setEnabled(lookupOpen && !_memberField->text().trimmed().isEmpty());
    _itemField->setEnabled(lookupOpen);
    if (_itemField->text().toStdString() != state.itemQuery) _itemField->setText(inHouseQ(state.itemQuery));
    _itemSearch->setEnabled(lookupOpen && !_itemField->text().trimmed().isEmpty());
    for (QPushButton* search : {_memberSearch, _itemSearch}) {
        setButtonBusy(search, state.lookupBusy, deskText(t.search), deskText(t.search));
    }
    _queueTable->setRowCount(0);
    _queueTable->setRowCount(static_cast<int>(state.queue.size()));
    // One drawn icon for every row (an emoji glyph would be looked up in the fallback fonts each time).
    const QIcon removeIcon = ControlIcons::icon(
        ControlIcons::close(14, QColor::fromRgba(AppColors::forTheme(AppTheme::isDarkActive()).mutedText)));
    const bool covers = ihl::preferenceOn(state.preferences, "showItemCover");
    for (int row = 0; row < static_cast<int>(state.queue.size()); ++row) {
        const Json& entry = state.queue[static_cast<std::size_t>(row)];
        _queueTable->setCellWidget(row, 0, centredCover(new InHouseItemCover(entry, covers, 42, InHouseItemCover::Fit::Cover)));
        setInHouseCell(_queueTable, row, 1, inHouseQ(textOf(entry, "item_title")));
        const std::string accession = textOf(entry, "accession_number");
        setInHouseCell(_queueTable, row, 2, accession.empty() ? QStringLiteral("-") : inHouseQ(accession));
        const std::string shelf = textOf(entry, "shelf_location");
        setInHouseCell(_queueTable, row, 3, shelf.empty() ? QStringLiteral("-") : inHouseQ(shelf));
        setInHouseCell(_queueTable, row, 4, deskText(t.ready));
        auto* remove = new QToolButton(_queueTable);
        remove->setObjectName(QStringLiteral("reading-room-in-house-queue-delete"));
        remove->setIcon(removeIcon);
        remove->setToolTip(deskText(t.deleteEntry));
        remove->setEnabled(!_page.isBusy());
        const std::string copyId = textOf(entry, "copy_id");
        connect(remove, &QToolButton::clicked, this, [page, copyId] {
            if (!page) return;
            QTimer::singleShot(0, page, [page, copyId] {
                if (!page) return;
                ihl::removeFromQueue(page->inHouseState().queue, copyId);
                page->inHouseQueueChanged(page->errorText());
            });
        });
        _queueTable->setCellWidget(row, 5, remove);
        _queueTable->setRowHeight(row, 54);
    }
    fitInHouseQueueHeight(_queueTable);
    _clearQueue->setEnabled(!_page.isBusy() && !state.queue.empty());
    const bool required = readingRoomFlag(_page.settingsData().value("in_house_allocation_required", Json()), false);
    setButtonBusy(_assign, _page.isBusy(), deskText(t.assignItem), deskText(t.assignItem));
    _assign->setEnabled(!_page.isBusy() && _page.inHouseSessionId() && !state.queue.empty() &&
                        !(required && !ihl::hasReadingAllocation(_page.inHouseMember())));
}

QWidget* ReadingRoomInHouseView::buildLoans(bool dark) {
    const ReadingRoomInHouseTexts& t = inHouseTexts();
    const auto& loans = _page.inHouseLoans();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (loans.empty()) column->addWidget(emptyText(deskText(t.noAssignedItems), body));
    QPointer<ReadingRoomDesk> page(&_page);
    for (const Json& loan : loans) {
        auto* row = new QFrame(body);
        row->setObjectName(QStringLiteral("reading-room-in-house-loan"));
        row->setStyleSheet(subtleStyle(row->objectName(), dark));
        auto* outer = new QHBoxLayout(row);
        outer->addWidget(new InHouseItemCover(loan, true, 48, InHouseItemCover::Fit::Cover, row), 0, Qt::AlignVCenter);
        auto* line = new QBoxLayout(QBoxLayout::LeftToRight);
        outer->addLayout(line, 1);
        followInHouseWidth(row, line, kInHouseLoanSideBySide);
        // A field: its label upper-cased, small and muted; the value in bold on at most two lines;
        // the detail on one. Each is cut with an ellipsis, so a long title never widens the row.
        const auto field = [&](std::string_view label, const QString& value, const QString& detail) {
            auto* cell = new QVBoxLayout;
            cell->setSpacing(2);
            auto* caption = new ElidedLineLabel(deskText(label).toUpper(), row);
            QFont small = reading_room_desk::deskScaledFont(caption->font(), 0.8);
            small.setBold(true);
            caption->setFont(small);
            QPalette muted = caption->palette();
            muted.setColor(QPalette::WindowText, QColor::fromRgba(AppColors::forTheme(dark).mutedText));
            caption->setPalette(muted);
            cell->addWidget(caption);
            auto* shown = new ElidedLineLabel(value, row);
            QFont bold = shown->font();
            bold.setBold(true);
            shown->setFont(bold);
            shown->setMaximumLines(2);
            deskStartAlign(shown);
            cell->addWidget(shown);
            if (!detail.isEmpty()) {
                auto* more = new ElidedLineLabel(detail, row);
                deskStartAlign(more);
                cell->addWidget(more);
            }
            line->addLayout(cell, 1);
        };
        field(t.item, inHouseQ(ihl::displayValue(loan.value("item_title", Json()))), {});
        field(t.accessionNo, inHouseQ(ihl::displayValue(loan.value("accession_number", Json()))), {});
        const std::string visible = textOf(loan, "member_visible_id");
        field(t.member, inHouseQ(ihl::displayValue(loan.value("member_name", Json()))),
              visible.empty() ? QString() : deskText(t.memberId) + QStringLiteral(": ") + inHouseQ(visible));
        auto* receive = new QPushButton(deskText(t.receiveItem), row);
        receive->setObjectName(QStringLiteral("reading-room-in-house-receive"));
        receive->setEnabled(!_page.isBusy());
        const std::string loanId = textOf(loan, "id");
        connect(receive, &QPushButton::clicked, this, [page, loanId] {
            if (!page) return;
            QTimer::singleShot(0, page, [page, loanId] {
                if (!page) return;
                page->run(
                    "returnInHouseLoan",
                    [tenant = page->tenant(), library = page->library(), loanId](ReadingRoomService& s) {
                        s.returnInHouseLoan(tenant, library, loanId);
                    },
                    std::string(inHouseTexts().itemReturned));
            });
        });
        line->addWidget(receive, 0, Qt::AlignVCenter | Qt::AlignLeading);
        column->addWidget(row);
    }
    auto* badge = new QLabel(QString::number(loans.size()));
    badge->setObjectName(QStringLiteral("reading-room-in-house-loan-count"));
    badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; border-radius: 10px; padding: 2px 10px; "
                                        "font-weight: 700; }")
                             .arg(QLatin1String(kInHouseTeal)));
    return sectionCard(deskText(t.assignedItems), body, dark, nullptr, badge);
}

void ReadingRoomInHouseView::lookupMembers() {
    ReadingRoomInHouseState& state = _page.inHouseState();
    const std::string text = QString::fromStdString(state.memberQuery).trimmed().toStdString();
    if (text.empty() || state.lookupBusy || _page.library().empty()) return;
    state.lookupBusy = true;
    QPointer<ReadingRoomDesk> page(&_page);
    auto alive = state.alive;
    page->showNotice(std::nullopt);
    runInBackground(
        page.data(),
        [service = page->serviceForWork(), tenant = page->tenant(), library = page->library(), text] {
            if (!service) throw std::runtime_error("No reading-room service.");
            return service->searchMembers(tenant, library, text);
        },
        [page, alive](std::vector<Json> rows) {
            if (!page || !alive->load()) return;
            ReadingRoomInHouseState& now = page->inHouseState();
            now.lookupBusy = false;
            std::vector<Json> inside;
            for (auto& row : rows) {
                if (row.is_object() && row.contains("active_session") && row["active_session"].is_object() &&
                    !row["active_session"].empty())
                    inside.push_back(std::move(row));
            }
            if (inside.size() == 1) {
                now.memberResults.clear();
                page->setInHouseMember(inside.front());
                return;
            }
            now.memberResults = std::move(inside);
            page->showNotice(now.memberResults.empty()
                                 ? std::optional<std::string>(std::string(inHouseTexts().noCheckedInMember))
                                 : std::nullopt);
        },
        [page, alive](std::exception_ptr failure) {
            SupportLogger::error(kInHouseLogSource, "lookup in-house member", failureDetail(failure));
            if (!page || !alive->load()) return;
            page->inHouseState().lookupBusy = false;
            page->showNotice(std::string(deskTexts().actionFailed));
        });
}

void ReadingRoomInHouseView::lookupItems() {
    ReadingRoomInHouseState& state = _page.inHouseState();
    const std::string text = QString::fromStdString(state.itemQuery).trimmed().toStdString();
    if (text.empty() || state.lookupBusy || _page.library().empty()) return;
    state.lookupBusy = true;
    QPointer<ReadingRoomDesk> page(&_page);
    auto alive = state.alive;
    page->showNotice(std::nullopt);
    runInBackground(
        page.data(),
        [service = page->serviceForWork(), tenant = page->tenant(), library = page->library(), text] {
            if (!service) throw std::runtime_error("No reading-room service.");
            return service->searchInHouseItems(tenant, library, text);
        },
        [page, alive, text](std::vector<Json> rows) {
            if (!page || !alive->load()) return;
            ReadingRoomInHouseState& now = page->inHouseState();
            std::vector<Json> matching;
            for (auto& row : rows) {
                if (ihl::matchesInHouseItem(row, text, now.preferences)) matching.push_back(std::move(row));
            }
            if (matching.empty()) {
                now.lookupBusy = false;
                page->showNotice(std::string(deskTexts().actionNoItemMatch));
                return;
            }
            chooseInHouseItem(*page, std::move(matching));
        },
        [page, alive](std::exception_ptr failure) {
            SupportLogger::error(kInHouseLogSource, "lookup in-house item", failureDetail(failure));
            if (!page || !alive->load()) return;
            page->inHouseState().lookupBusy = false;
            page->showNotice(std::string(deskTexts().actionFailed));
        });
}

void chooseInHouseItem(ReadingRoomDesk& owner, std::vector<Json> rows) {
    QPointer<ReadingRoomDesk> page(&owner);
    auto alive = owner.inHouseState().alive;
    ReadingRoomInHouseResultsDialog dialog(std::move(rows), ihl::preferenceOn(owner.inHouseState().preferences, "showItemCover"),
                                           &owner);
    dialog.exec();
    if (!page || !alive->load()) return;
    if (dialog.settingsAsked()) {
        // The lookup stays busy until the item settings are stored; the results are not shown again.
        page->showInHouseLookupSettings(false, [page, alive] {
            if (!page || !alive->load()) return;
            page->inHouseState().lookupBusy = false;
            page->showNotice(page->errorText());
        });
        return;
    }
    ReadingRoomInHouseState& state = page->inHouseState();
    state.lookupBusy = false;
    if (!dialog.chosen()) {
        page->showNotice(std::nullopt);
        return;
    }
    const auto refusal = ihl::addToQueue(state.queue, *dialog.chosen(), state.preferences);
    if (refusal == ihl::QueueRefusal::None) state.itemQuery.clear();
    page->inHouseQueueChanged(refusal == ihl::QueueRefusal::None ? std::nullopt
                                                                 : std::optional<std::string>(inHouseRefusalText(refusal)));
    // The next scan goes straight into the item field.
    // Once the dialog's window has given the focus back.
    QTimer::singleShot(0, page, [page] {
        if (!page) return;
        if (auto* field = page->findChild<QLineEdit*>(QStringLiteral("reading-room-in-house-item-field")))
            field->setFocus();
    });
}

void ReadingRoomInHouseView::assignQueue() {
    ReadingRoomInHouseState& state = _page.inHouseState();
    const auto sessionId = _page.inHouseSessionId();
    if (_page.isBusy() || !sessionId || state.queue.empty()) return;
    QPointer<ReadingRoomDesk> page(&_page);
    auto alive = state.alive;
    const std::vector<Json> queue = state.queue;
    _page.run(
        "assignInHouseLoan",
        [page, alive, queue, tenant = _page.tenant(), library = _page.library(), session = *sessionId](ReadingRoomService& s) {
            int assigned = 0;
            for (const Json& entry : queue) {
                // A page closed meanwhile sends nothing more; the entry in flight has completed.
                if (!alive->load()) return;
                try {
                    s.assignInHouseLoan(tenant, library, session, ihl::assignmentIdentifier(entry));
                } catch (...) {
                    if (assigned > 0) {
                        QMetaObject::invokeMethod(QCoreApplication::instance(), [page, alive] {
                            if (page && alive->load()) page->load();
                        }, Qt::QueuedConnection);
                    }
                    throw;
                }
                ++assigned;
                // The queue shrinks on the interface thread as each copy goes out.
                const std::string copyId = textOf(entry, "copy_id");
                QMetaObject::invokeMethod(QCoreApplication::instance(), [page, alive, copyId] {
                    if (!page || !alive->load()) return;
                    auto& pending = page->inHouseState().queue;
                    const auto it = std::find_if(pending.begin(), pending.end(),
                                                 [&](const Json& e) { return textOf(e, "copy_id") == copyId; });
                    if (it != pending.end()) pending.erase(it);
                    page->inHouseQueueChanged(page->errorText());
                }, Qt::QueuedConnection);
            }
        },
        std::string(inHouseTexts().itemsAssigned));
}

ReadingRoomInHouseResultsDialog::ReadingRoomInHouseResultsDialog(std::vector<Json> rows, bool showCovers, QWidget* parent,
                                                                 QSize screen)
    : QDialog(parent), _rows(std::move(rows)) {
    const ReadingRoomInHouseTexts& t = inHouseTexts();
    setObjectName(QStringLiteral("reading-room-in-house-results"));
    setWindowTitle(deskText(t.selectItem));
    if (screen.isEmpty()) {
        const QScreen* shownOn = parent ? parent->screen() : QGuiApplication::primaryScreen();
        screen = shownOn ? shownOn->availableSize() : QSize(1280, 800);
    }
    const bool wide = screen.width() >= kWideFrom;
    if (wide) resize(1100, std::clamp(screen.height(), 480, 720));
    else resize(screen);
    auto* column = new QVBoxLayout(this);
    auto* titleRow = new QHBoxLayout;
    auto* title = deskBoldLabel(deskText(t.selectItem), this);
    titleRow->addWidget(title, 1);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("reading-room-in-house-results-close"));
    close->setText(QStringLiteral("✕"));
    close->setToolTip(deskText(t.close));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    titleRow->addWidget(close);
    column->addLayout(titleRow);
    if (wide) column->addWidget(buildTable(showCovers), 1);
    else column->addWidget(buildCards(showCovers), 1);
    auto* buttons = new QHBoxLayout;
    auto* settings = new QPushButton(deskText(t.resultSettings), this);
    settings->setObjectName(QStringLiteral("reading-room-in-house-result-settings"));
    connect(settings, &QPushButton::clicked, this, [this] {
        _settingsAsked = true;
        reject();
    });
    auto* closeButton = new QPushButton(deskText(t.close), this);
    closeButton->setObjectName(QStringLiteral("reading-room-in-house-results-close-button"));
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(settings);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);
    column->addLayout(buttons);
    close->setFocus();
}

QWidget* ReadingRoomInHouseResultsDialog::buildTable(bool showCovers) {
    const ReadingRoomInHouseTexts& t = inHouseTexts();
    _table = inHouseTable({deskText(t.cover), deskText(t.item), deskText(t.accession), deskText(t.barcodeRfid),
                           deskText(t.status), deskText(t.issuedTo)},
                          this);
    _table->setObjectName(QStringLiteral("reading-room-in-house-results-table"));
    _table->setRowCount(static_cast<int>(_rows.size()));
    for (int row = 0; row < static_cast<int>(_rows.size()); ++row) {
        const Json& item = _rows[static_cast<std::size_t>(row)];
        const bool eligible = ihl::isEligible(item);
        setInHouseCell(_table, row, 0, QString(), eligible);
        _table->setCellWidget(row, 0, centredCover(new InHouseItemCover(item, showCovers, 48, InHouseItemCover::Fit::Contain)));
        // The title in bold over the author and publisher.
        auto* named = new QWidget;
        named->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* lines = new QVBoxLayout(named);
        lines->setContentsMargins(6, 4, 6, 4);
        lines->setSpacing(2);
        // A long title is cut at its end (the whole of it in the tooltip), never at its start.
        const auto elide = [](QLabel* label, const QString& full) {
            label->setText(label->fontMetrics().elidedText(full, Qt::ElideRight, 232));
            if (label->text() != full) label->setToolTip(full);
        };
        auto* heading = deskBoldLabel(QString(), named);
        elide(heading, inHouseQ(ihl::displayValue(item.value("item_title", Json()))));
        deskStartAlign(heading);
        lines->addWidget(heading);
        if (const std::string byline = ihl::authorLine(item); !byline.empty()) {
            auto* small = deskPlainLabel(QString(), named);
            small->setFont(reading_room_desk::deskScaledFont(small->font(), 0.85));
            elide(small, inHouseQ(byline));
            deskStartAlign(small);
            lines->addWidget(small);
        }
        _table->setCellWidget(row, 1, named);
        setInHouseCell(_table, row, 1, QString(), eligible);
        setInHouseCell(_table, row, 2, inHouseQ(ihl::displayValue(item.value("accession_number", Json()))), eligible);
        setInHouseCell(_table, row, 3, inHouseQ(ihl::displayValue(Json(ihl::scanIdentifier(item)))), eligible);
        auto* chipCell = new QWidget;
        chipCell->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* chipLine = new QHBoxLayout(chipCell);
        chipLine->setContentsMargins(6, 0, 6, 0);
        chipLine->addWidget(inHouseStatusChip(item, chipCell), 0, Qt::AlignVCenter);
        chipLine->addStretch(1);
        _table->setCellWidget(row, 4, chipCell);
        setInHouseCell(_table, row, 4, QString(), eligible);
        setInHouseCell(_table, row, 5, inHouseQ(ihl::issuedTo(item)), eligible);
        _table->setRowHeight(row, 72);
    }
    _table->setColumnWidth(0, 72);
    _table->setColumnWidth(1, 260);
    _table->setColumnWidth(2, 160);
    _table->setColumnWidth(3, 200);
    _table->setColumnWidth(4, 130);
    connect(_table, &QTableWidget::cellClicked, this, [this](int row, int) { choose(row); });
    return _table;
}

QWidget* ReadingRoomInHouseResultsDialog::buildCards(bool showCovers) {
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("reading-room-in-house-results-cards"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget;
    auto* cards = new QVBoxLayout(list);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(10);
    for (int row = 0; row < static_cast<int>(_rows.size()); ++row) {
        auto* card = new InHouseResultCard(_rows[static_cast<std::size_t>(row)], showCovers, list);
        connect(card, &QPushButton::clicked, this, [this, row] { choose(row); });
        cards->addWidget(card);
        _cards.push_back(card);
    }
    cards->addStretch(1);
    scroll->setWidget(list);
    return scroll;
}

void ReadingRoomInHouseResultsDialog::choose(int row) {
    if (row < 0 || row >= static_cast<int>(_rows.size())) return;
    const Json& item = _rows[static_cast<std::size_t>(row)];
    if (!ihl::isEligible(item)) return;
    _chosen = item;
    accept();
}

}  // namespace shelvora

#include "moc_reading_room_in_house_view.cpp"
