#include "features/collection_manager/presentation/periodical_register/periodical_register_table.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/header_section_overlay.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/table_row_context_menu.h"
#include "features/collection_manager/domain/periodical_register_rules.h"
#include "features/collection_manager/domain/periodical_register_texts.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;
namespace reg = periodical_register;

const PeriodicalRegisterTexts& tableTexts() { return periodicalRegisterTexts(LocalizationScope::current()); }
QString tableText(std::string_view text) { return LocalizationScope::text(text); }

QString rgba(const QColor& colour, double alpha) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(alpha);
}

QLabel* cellLabel(const QString& text, Qt::Alignment alignment, bool strong = false) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setContentsMargins(8, 0, 8, 0);
    if (strong) label->setStyleSheet(QStringLiteral("font-weight:800"));
    return label;
}

// A cell holding one widget in its middle.
QWidget* centred(QWidget* child) {
    auto* cell = new QWidget;
    auto* line = new QHBoxLayout(cell);
    line->setContentsMargins(4, 4, 4, 4);
    line->setAlignment(Qt::AlignCenter);
    line->addWidget(child);
    return cell;
}

// The header texts in column order, for the columns shown.
std::vector<std::string_view> headerTexts(const PeriodicalRegisterTexts& t, bool withAccessions) {
    std::vector<std::string_view> texts{{}, t.columnTitle, t.columnIssue, t.columnIssueDate, t.columnPublicationDate,
                                        t.columnReceivedDate, t.columnCopies};
    if (withAccessions) texts.push_back(t.columnAccessions);
    texts.insert(texts.end(), {t.columnLibrary, t.columnStatus, t.columnActions});
    return texts;
}

}  // namespace

// --- Status badge ---------------------------------------------------------------------------

PeriodicalRegisterStatusBadge::PeriodicalRegisterStatusBadge(const std::string& status, const QString& label,
                                                             QWidget* parent)
    : QFrame(parent) {
    const auto style = reg::statusStyle(status, tableTexts());
    _key = style.key;
    const bool dark = AppTheme::isDarkActive();
    _colour = QColor::fromRgb(dark ? style.dark : style.light);
    setObjectName(QStringLiteral("periodical-register-status-") + QString::fromStdString(_key));
    setMinimumHeight(28);
    setStyleSheet(QStringLiteral("QFrame{background:%1;border:1px solid %2;border-radius:8px}")
                      .arg(rgba(_colour, dark ? 0.20 : 0.12), rgba(_colour, 0.40)));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(10, 4, 10, 4);
    _label = new QLabel(label);
    _label->setAlignment(Qt::AlignCenter);
    _label->setWordWrap(true);
    _label->setMaximumHeight(_label->fontMetrics().lineSpacing() * 2 + 2);
    _label->setStyleSheet(QStringLiteral("background:transparent;border:none;color:%1;font-weight:800").arg(_colour.name()));
    line->addWidget(_label);
    setAccessibleName(label);
}

// --- Accessions cell ------------------------------------------------------------------------

PeriodicalRegisterAccessionsCell::PeriodicalRegisterAccessionsCell(const std::vector<std::string>& numbers,
                                                                   const QString& label, std::function<void()> onTap,
                                                                   QWidget* parent)
    : QPushButton(parent) {
    setObjectName(QStringLiteral("periodical-register-accessions"));
    setFlat(true);
    setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent}"));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    line->setAlignment(Qt::AlignCenter);
    if (numbers.empty()) {
        line->addWidget(new QLabel(QStringLiteral("\u2014")));
        setEnabled(false);
        setMinimumHeight(32);
        return;
    }
    QStringList all;
    for (const auto& number : numbers) all << QString::fromStdString(number);
    const QColor primary = QColor::fromRgba(AppColors::brandTeal);
    const QString pill = QStringLiteral("QLabel{color:%1;background:%2;border:1px solid %3;border-radius:10px;"
                                        "padding:3px 8px;font-weight:800}")
                             .arg(primary.name(), rgba(primary, 0.10), rgba(primary, 0.28));
    _first = new QLabel;
    _first->setObjectName(QStringLiteral("periodical-register-accession-first"));
    _first->setStyleSheet(pill);
    _first->setMaximumWidth(112);
    _first->setText(_first->fontMetrics().elidedText(all.front(), Qt::ElideRight, 112 - 20));
    line->addWidget(_first);
    if (numbers.size() >= 2) {
        _more = new QLabel(QStringLiteral("+%1").arg(numbers.size() - 1));
        _more->setObjectName(QStringLiteral("periodical-register-accession-more"));
        _more->setStyleSheet(pill);
        line->addWidget(_more);
    }
    const QString joined = all.join(QStringLiteral(", "));
    setToolTip(joined);
    setAccessibleName(label + QStringLiteral(": ") + joined);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(32);
    setMinimumWidth(line->sizeHint().width());
    connect(this, &QPushButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap) onTap();
    });
}

// --- Table ----------------------------------------------------------------------------------

PeriodicalRegisterTable::PeriodicalRegisterTable(Callbacks callbacks, QWidget* parent)
    : QWidget(parent), _callbacks(std::move(callbacks)) {
    setObjectName(QStringLiteral("periodical-register-table"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _view = new QTableWidget(0, 0);
    _view->setSelectionMode(QAbstractItemView::NoSelection);
    _view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _view->setFocusPolicy(Qt::StrongFocus);
    _view->verticalHeader()->hide();
    _view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    _view->verticalHeader()->setDefaultSectionSize(kRowHeight);
    _view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    _view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    auto* header = _view->horizontalHeader();
    header->setSectionsClickable(true);
    header->setFixedHeight(kHeadingHeight);
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        const std::string key = reg::columnSortKey(column, _withAccessions);
        if (!key.empty() && _callbacks.sort) _callbacks.sort(key);
    });
    _headerTick = new QCheckBox(header);
    _headerTick->setObjectName(QStringLiteral("periodical-register-select-all"));
    connect(_headerTick, &QCheckBox::toggled, this, [this](bool ticked) {
        if (!_filling && _callbacks.tickAll) _callbacks.tickAll(ticked);
    });
    HeaderSectionOverlay::keep(header, 0, _headerTick);
    // A right-click on a row opens its actions; a long press on a narrow window opens them as a sheet.
    new TableRowContextMenu(_view);
    layout->addWidget(_view);
    retranslate();
}

int PeriodicalRegisterTable::tableWidth() const {
    const auto widths = reg::columnWidths(_withAccessions);
    return std::accumulate(widths.begin(), widths.end(), 0);
}

int PeriodicalRegisterTable::sortArrowColumn() const { return reg::sortColumn(_state.sortKey, _withAccessions); }

void PeriodicalRegisterTable::retranslate() {
    const auto& t = tableTexts();
    const auto texts = headerTexts(t, _withAccessions);
    const auto widths = reg::columnWidths(_withAccessions);
    _view->setColumnCount(static_cast<int>(texts.size()));
    auto* header = _view->horizontalHeader();
    for (int column = 0; column < static_cast<int>(texts.size()); ++column) {
        auto* item = new QTableWidgetItem(tableText(texts[column]));
        item->setTextAlignment(column == 1 ? (Qt::AlignLeading | Qt::AlignVCenter) : Qt::AlignCenter);
        _view->setHorizontalHeaderItem(column, item);
        header->resizeSection(column, widths[column]);
    }
    header->setSectionResizeMode(QHeaderView::Fixed);
    _headerTick->setAccessibleName(tableText(t.selectAll));
    const int arrow = sortArrowColumn();
    header->setSortIndicatorShown(arrow >= 0);
    if (arrow >= 0) header->setSortIndicator(arrow, _state.sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    rebuildRows();
}

void PeriodicalRegisterTable::setState(State state) {
    const bool sameRows = state.rows == _state.rows && state.sortKey == _state.sortKey &&
                          state.sortAscending == _state.sortAscending && state.datePattern == _state.datePattern &&
                          _view->rowCount() == static_cast<int>(state.rows.size());
    _state = std::move(state);
    _withAccessions = reg::showAccessions(_state.rows);
    if (!sameRows) {
        retranslate();
        return;
    }
    // Only the ticks changed: the cells stay.
    _filling = true;
    for (int index = 0; index < _view->rowCount(); ++index) {
        if (QCheckBox* tick = rowTick(index)) tick->setChecked(_state.ticked.contains(reg::text(_state.rows[index], "id")));
    }
    _headerTick->setChecked(!_state.rows.empty() && std::all_of(_state.rows.begin(), _state.rows.end(), [this](const Json& row) {
        return _state.ticked.contains(reg::text(row, "id"));
    }));
    _filling = false;
}

QCheckBox* PeriodicalRegisterTable::rowTick(int row) const {
    QWidget* widget = _view->cellWidget(row, 0);
    return widget ? widget->findChild<QCheckBox*>() : nullptr;
}

QWidget* PeriodicalRegisterTable::cell(int row, int column) const { return _view->cellWidget(row, column); }

void PeriodicalRegisterTable::rebuildRows() {
    _filling = true;
    const auto& t = tableTexts();
    const Json& rows = _state.rows;
    const int count = rows.is_array() ? static_cast<int>(rows.size()) : 0;
    bool allTicked = count > 0;
    _view->clearContents();
    _view->setRowCount(count);
    const Qt::Alignment leading = Qt::AlignLeading;
    for (int index = 0; index < count; ++index) {
        const Json& row = rows[index];
        const bool ticked = _state.ticked.contains(reg::text(row, "id"));
        allTicked = allTicked && ticked;
        auto* tick = new QCheckBox;
        tick->setChecked(ticked);
        tick->setAccessibleName(QString::fromStdString(reg::text(row, "title")));
        connect(tick, &QCheckBox::toggled, this, [this, row](bool on) {
            if (!_filling && _callbacks.tickRow) _callbacks.tickRow(row, on);
        });
        int column = 0;
        _view->setCellWidget(index, column++, centred(tick));
        _view->setCellWidget(index, column++, cellLabel(QString::fromStdString(reg::text(row, "title")), leading, true));
        _view->setCellWidget(index, column++, cellLabel(QString::fromStdString(reg::issue(row, t)), Qt::AlignHCenter));
        for (const char* key : {"issueDate", "publicationDate", "arrivalDate"}) {
            _view->setCellWidget(index, column++,
                                 cellLabel(QString::fromStdString(reg::date(row, key, _state.datePattern, t.notAvailable)),
                                           Qt::AlignHCenter));
        }
        _view->setCellWidget(index, column++, cellLabel(QString::fromStdString(reg::copyCountText(row)), Qt::AlignHCenter));
        if (_withAccessions) {
            auto open = _callbacks.openCopies;
            auto* accessions = new PeriodicalRegisterAccessionsCell(reg::accessions(row), tableText(t.columnAccessions),
                                                                    [open, row] {
                                                                        if (open) open(row);
                                                                    });
            _view->setCellWidget(index, column++, centred(accessions));
        }
        _view->setCellWidget(index, column++, cellLabel(QString::fromStdString(reg::text(row, "libraryName")), Qt::AlignHCenter));
        const auto status = reg::statusStyle(reg::text(row, "status"), t);
        _view->setCellWidget(index, column++, centred(new PeriodicalRegisterStatusBadge(status.key, tableText(status.label))));
        TableActionMenuOptions options;
        options.label = tableText(t.columnActions);
        options.useBottomSheetOnNarrow = true;
        auto* actions = new TableActionMenu(_callbacks.rowActions ? _callbacks.rowActions(row) : TableActionItems{}, options);
        _view->setCellWidget(index, column++, centred(actions));
    }
    _headerTick->setChecked(allTicked);
    _headerTick->setEnabled(count > 0);
    _filling = false;
    // The rows take their height up to the body's limit; beyond it the table scrolls under its heading.
    const int body = std::min(count * kRowHeight, kMaxBodyHeight);
    const int scrollbar = _view->horizontalScrollBar()->sizeHint().height();
    _view->setFixedHeight(kHeadingHeight + std::max(body, kRowHeight) + scrollbar + 2 * _view->frameWidth() + 2);
}

}  // namespace shelvora

#include "moc_periodical_register_table.cpp"
