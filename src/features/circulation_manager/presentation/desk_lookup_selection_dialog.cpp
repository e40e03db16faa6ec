#include "features/circulation_manager/presentation/desk_lookup_selection_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "core/localization/circulation_desk_texts.h"
#include "core/widgets/localization_scope.h"
#include "features/circulation_manager/domain/desk_lookup_rules.h"
#include "features/circulation_manager/domain/desk_lookup_status.h"
#include "features/circulation_manager/domain/desk_preferences.h"
#include "features/circulation_manager/presentation/desk_row_look.h"
#include "features/circulation_manager/presentation/desk_widgets.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

QString deskSelectionText(std::string_view text) { return LocalizationScope::text(text); }

QString deskSelectionCell(const Json& row, std::initializer_list<const char*> keys) { return desk_widgets::cellText(row, keys); }

QWidget* deskSelectionStatusCell(const DeskRowLook::Status& look) {
    auto* cell = new QWidget;
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(2);
    column->addWidget(desk_widgets::statusChip(look.label, look.chip));
    if (look.issued) {
        auto* sub = new QLabel(look.subLabel);
        sub->setStyleSheet(QStringLiteral("QLabel { font-size: 11px; font-weight: 700; color: %1; }")
                               .arg(look.overdue ? QStringLiteral("#D32F2F") : QStringLiteral("#64748B")));
        column->addWidget(sub);
        cell->setToolTip(look.tooltip);
    }
    return cell;
}

}  // namespace

DeskLookupSelectionDialog::DeskLookupSelectionDialog(std::vector<Json> rows, bool members, const DeskRowLook& look,
                                                     const DeskPreferences& preferences, QWidget* parent)
    : QDialog(parent), _rows(std::move(rows)), _members(members) {
    const auto& texts = circulationDeskTexts(LocalizationScope::current());
    setObjectName(QStringLiteral("desk-lookup-selection"));
    setWindowTitle(deskSelectionText(members ? texts.selectMember : texts.selectItem));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(windowTitle());
    title->setFont(QFont(title->font().family(), 16, QFont::Bold));
    layout->addWidget(title);

    _table = new QTableWidget(this);
    _table->setObjectName(QStringLiteral("desk-lookup-selection-table"));
    _table->setSelectionBehavior(QAbstractItemView::SelectRows);
    _table->setSelectionMode(QAbstractItemView::SingleSelection);
    _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _table->verticalHeader()->hide();
    _table->verticalHeader()->setDefaultSectionSize(72);
    _table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    _table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    _table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _table->installEventFilter(this);
    layout->addWidget(_table, 1);
    fill(look, preferences);

    auto* buttons = new QHBoxLayout;
    auto* settings = new QPushButton(deskSelectionText(texts.resultSettings));
    settings->setObjectName(QStringLiteral("desk-selection-result-settings"));
    auto* close = new QPushButton(deskSelectionText(texts.close));
    close->setObjectName(QStringLiteral("desk-selection-close"));
    close->setAutoDefault(false);
    settings->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(settings);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(settings, &QPushButton::clicked, this, [this] {
        _resultSettings = true;
        reject();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(_table, &QTableWidget::cellClicked, this, [this](int row, int) { choose(row); });

    const int height = parentWidget() ? std::clamp(parentWidget()->window()->height() - 180, 180, 520) : 520;
    resize(900, height);
    if (!_rows.empty()) _table->selectRow(0);
    _table->setFocus();
}

void DeskLookupSelectionDialog::fill(const DeskRowLook& look, const DeskPreferences& preferences) {
    const auto& texts = circulationDeskTexts(LocalizationScope::current());
    QStringList headers;
    if (_members) {
        headers = {deskSelectionText(texts.photo), deskSelectionText(texts.member), deskSelectionText(texts.memberId),
                   deskSelectionText(texts.contact), deskSelectionText(texts.status), deskSelectionText(texts.department)};
    } else {
        headers = {deskSelectionText(texts.cover),    deskSelectionText(texts.item),       deskSelectionText(texts.accession),
                   deskSelectionText(texts.barcodeRfid), deskSelectionText(texts.status), deskSelectionText(texts.issuedTo),
                   deskSelectionText(texts.shelfLocation)};
    }
    _table->setColumnCount(static_cast<int>(headers.size()));
    _table->setHorizontalHeaderLabels(headers);
    _table->setRowCount(static_cast<int>(_rows.size()));
    for (int r = 0; r < static_cast<int>(_rows.size()); ++r) {
        const Json& row = _rows[static_cast<std::size_t>(r)];
        const auto status = look.status(row, _members);
        const auto setText = [&](int column, const QString& text) {
            auto* item = new QTableWidgetItem(text);
            if (status.tint.isValid()) item->setBackground(status.tint);
            _table->setItem(r, column, item);
        };
        if (_members) {
            _table->setCellWidget(r, 0, desk_widgets::memberPhoto(row, 44));
            setText(1, deskSelectionCell(row, {"name"}));
            setText(2, deskSelectionCell(row, {"visibleMemberId", "memberId"}));
            std::vector<const char*> contact;
            if (preferences.isOn("resultShowMemberEmail")) contact.push_back("email");
            if (preferences.isOn("resultShowMemberPhone")) contact.push_back("phone");
            QString contactText = QStringLiteral("-");
            for (const char* key : contact) {
                const std::string value = desk_status::firstText(row, {key});
                if (!value.empty()) {
                    contactText = QString::fromStdString(value);
                    break;
                }
            }
            setText(3, contactText);
            _table->setCellWidget(r, 4, deskSelectionStatusCell(status));
            setText(5, deskSelectionCell(row, {"department"}));
        } else {
            _table->setCellWidget(r, 0, desk_widgets::itemCover(row, false));
            std::vector<std::string> byline;
            for (const char* key : {"author", "publisher"}) {
                std::string part = desk_status::firstText(row, {key});
                if (!part.empty()) byline.push_back(std::move(part));
            }
            QString subtitle;
            for (const auto& part : byline) subtitle += (subtitle.isEmpty() ? "" : " \u00B7 ") + QString::fromStdString(part);
            setText(1, deskSelectionCell(row, {"title"}) + QStringLiteral("\n") + (subtitle.isEmpty() ? "-" : subtitle));
            setText(2, deskSelectionCell(row, {"accessionNumber"}));
            setText(3, deskSelectionCell(row, {"barcode", "rfidUid"}));
            _table->setCellWidget(r, 4, deskSelectionStatusCell(status));
            const Json borrower = desk_status::borrowerMember(row);
            if (borrower["name"].get<std::string>().empty()) {
                setText(5, QStringLiteral("-"));
            } else {
                auto* cell = new QWidget;
                auto* line = new QHBoxLayout(cell);
                line->setContentsMargins(4, 4, 4, 4);
                line->addWidget(desk_widgets::memberPhoto(borrower, 44));
                auto* name = new QLabel(QString::fromStdString(borrower["name"].get<std::string>()));
                name->setWordWrap(true);
                name->setStyleSheet(QStringLiteral("QLabel { font-weight: 700; }"));
                line->addWidget(name, 1);
                _table->setCellWidget(r, 5, cell);
            }
            setText(6, desk_status::isDigitalItem(row) ? deskSelectionText(texts.digital)
                                                       : deskSelectionCell(row, {"shelfLocation"}));
        }
    }
    // The result display switches of the settings hide their columns.
    const auto hideUnless = [&](int column, const char* key) { _table->setColumnHidden(column, !preferences.isOn(key)); };
    if (_members) {
        hideUnless(0, "resultShowMemberPhotos");
        hideUnless(5, "resultShowMemberDepartment");
        _table->setColumnHidden(3, !preferences.isOn("resultShowMemberEmail") && !preferences.isOn("resultShowMemberPhone"));
    } else {
        hideUnless(0, "resultShowItemCover");
        hideUnless(2, "resultShowAccession");
        hideUnless(3, "resultShowBarcode");
        hideUnless(6, "resultShowShelf");
    }
    _table->resizeColumnsToContents();
}

void DeskLookupSelectionDialog::moveSelection(int step) {
    if (_rows.empty()) return;
    _highlighted = desk_lookup::wrapSelection(_highlighted, step, static_cast<int>(_rows.size()));
    _table->selectRow(_highlighted);
    QScrollBar* bar = _table->verticalScrollBar();
    bar->setValue(std::clamp(_highlighted * 76, bar->minimum(), bar->maximum()));
}

void DeskLookupSelectionDialog::choose(int row) {
    if (row < 0 || row >= static_cast<int>(_rows.size())) return;
    _chosen = _rows[static_cast<std::size_t>(row)];
    accept();
}

bool DeskLookupSelectionDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _table && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->isAutoRepeat()) return true;
        switch (key->key()) {
            case Qt::Key_Down: moveSelection(1); return true;
            case Qt::Key_Up: moveSelection(-1); return true;
            case Qt::Key_Return:
            case Qt::Key_Enter: choose(_highlighted); return true;
            default: break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace shelvora

#include "moc_desk_lookup_selection_dialog.cpp"
