#include "features/collection_manager/presentation/periodical_register/periodical_register_table.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QStyle>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>
#include <optional>
#include <utility>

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
QString registerTableText(std::string_view text) { return LocalizationScope::text(text); }

QTableWidgetItem* textItem(const std::string& text, Qt::Alignment alignment, const std::optional<QFont>& font = {}) {
    auto* item = new QTableWidgetItem(QString::fromStdString(text));
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    item->setFlags(Qt::ItemIsEnabled);
    if (font) item->setFont(*font);
    return item;
}

// A cell of `view` holding one widget in its middle. The cell is made in the view's viewport, where
// it stays, and its child inside it, so that neither is moved (and restyled) into place afterwards.
template <typename Child, typename... Args>
Child* centredCell(QTableWidget* view, int row, int column, Args&&... args) {
    auto* cell = new QWidget(view->viewport());
    auto* child = new Child(std::forward<Args>(args)..., cell);
    auto* line = new QHBoxLayout(cell);
    line->setContentsMargins(4, 4, 4, 4);
    line->setAlignment(Qt::AlignCenter);
    line->addWidget(child);
    view->setCellWidget(row, column, cell);
    return child;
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
    : QWidget(parent), _text(label) {
    const auto style = reg::statusStyle(status, tableTexts());
    _key = style.key;
    _dark = AppTheme::isDarkActive();
    _colour = QColor::fromRgb(_dark ? style.dark : style.light);
    setObjectName(QStringLiteral("periodical-register-status-") + QString::fromStdString(_key));
    setMinimumHeight(28);
    setAccessibleName(label);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
}

QSize PeriodicalRegisterStatusBadge::sizeHint() const {
    const QFontMetrics metrics(font());
    return {std::min(metrics.horizontalAdvance(_text) + 24, 180), std::max(28, metrics.height() + 10)};
}

void PeriodicalRegisterStatusBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = _colour;
    fill.setAlphaF(_dark ? 0.20 : 0.12);
    QColor border = _colour;
    border.setAlphaF(0.40);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 8, 8);
    painter.setPen(_colour);
    // At most two lines, cut at the end.
    const QRect inner = rect().adjusted(8, 2, -8, -2);
    const QFontMetrics metrics(font());
    QString shown = _text;
    if (metrics.horizontalAdvance(shown) > inner.width() * 2) shown = metrics.elidedText(shown, Qt::ElideRight, inner.width() * 2);
    painter.drawText(inner, Qt::AlignCenter | Qt::TextWordWrap, shown);
}

// --- Accessions cell ------------------------------------------------------------------------

namespace {

constexpr int kPillMaxWidth = 112;
constexpr int kPillPadding = 8;
constexpr int kPillGap = 6;

int pillWidth(const QFontMetrics& metrics, const QString& text) {
    return std::min(kPillMaxWidth, metrics.horizontalAdvance(text) + 2 * kPillPadding);
}

}  // namespace

PeriodicalRegisterAccessionsCell::PeriodicalRegisterAccessionsCell(const std::vector<std::string>& numbers,
                                                                   const QString& label, std::function<void()> onTap,
                                                                   QWidget* parent)
    : QPushButton(parent) {
    setObjectName(QStringLiteral("periodical-register-accessions"));
    setFlat(true);
    setMinimumHeight(32);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    if (numbers.empty()) {
        setEnabled(false);
        return;
    }
    QStringList all;
    for (const auto& number : numbers) all << QString::fromStdString(number);
    const QFontMetrics metrics(font());
    _first = metrics.elidedText(all.front(), Qt::ElideRight, kPillMaxWidth - 2 * kPillPadding);
    if (numbers.size() >= 2) _more = QStringLiteral("+%1").arg(numbers.size() - 1);
    const QString joined = all.join(QStringLiteral(", "));
    setToolTip(joined);
    setAccessibleName(label + QStringLiteral(": ") + joined);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QPushButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap) onTap();
    });
}

QSize PeriodicalRegisterAccessionsCell::sizeHint() const {
    const QFontMetrics metrics(font());
    if (_first.isEmpty()) return {metrics.horizontalAdvance(QStringLiteral("\u2014")) + 8, 32};
    int width = pillWidth(metrics, _first);
    if (!_more.isEmpty()) width += kPillGap + pillWidth(metrics, _more);
    return {width + 4, 32};
}

QRect PeriodicalRegisterAccessionsCell::firstRect() const {
    const QFontMetrics metrics(font());
    const QSize hint = sizeHint();
    const int left = (width() - hint.width()) / 2 + 2;
    const int height = metrics.height() + 8;
    const QRect first(left, (this->height() - height) / 2, pillWidth(metrics, _first), height);
    return QStyle::visualRect(layoutDirection(), rect(), first);
}

QRect PeriodicalRegisterAccessionsCell::moreRect() const {
    const QFontMetrics metrics(font());
    const QSize hint = sizeHint();
    const int left = (width() - hint.width()) / 2 + 2 + pillWidth(metrics, _first) + kPillGap;
    const int height = metrics.height() + 8;
    const QRect more(left, (this->height() - height) / 2, pillWidth(metrics, _more), height);
    return QStyle::visualRect(layoutDirection(), rect(), more);
}

void PeriodicalRegisterAccessionsCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (_first.isEmpty()) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("\u2014"));
        return;
    }
    const QColor primary = QColor::fromRgba(AppColors::brandTeal);
    QColor fill = primary;
    fill.setAlphaF(underMouse() || hasFocus() ? 0.18 : 0.10);
    QColor border = primary;
    border.setAlphaF(0.28);
    const auto pill = [&](const QRect& box, const QString& text) {
        painter.setPen(QPen(border, 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        painter.setPen(primary);
        painter.drawText(box, Qt::AlignCenter, text);
    };
    pill(firstRect(), _first);
    if (!_more.isEmpty()) pill(moreRect(), _more);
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
    connect(_view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { makeRowWidgetsInView(); });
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
        auto* item = new QTableWidgetItem(registerTableText(texts[column]));
        item->setTextAlignment(column == 1 ? (Qt::AlignLeading | Qt::AlignVCenter) : Qt::AlignCenter);
        _view->setHorizontalHeaderItem(column, item);
        header->resizeSection(column, widths[column]);
    }
    header->setSectionResizeMode(QHeaderView::Fixed);
    _headerTick->setAccessibleName(registerTableText(t.selectAll));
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
    QFont bold = _view->font();
    bold.setBold(true);
    for (int index = 0; index < count; ++index) {
        const Json& row = rows[index];
        allTicked = allTicked && _state.ticked.contains(reg::text(row, "id"));
        // Plain texts are items, not widgets: a page holds up to a hundred rows.
        int column = 1;
        _view->setItem(index, column++, textItem(reg::text(row, "title"), leading, bold));
        _view->setItem(index, column++, textItem(reg::issue(row, t), Qt::AlignHCenter));
        for (const char* key : {"issueDate", "publicationDate", "arrivalDate"}) {
            _view->setItem(index, column++, textItem(reg::date(row, key, _state.datePattern, t.notAvailable), Qt::AlignHCenter));
        }
        _view->setItem(index, column++, textItem(reg::copyCountText(row), Qt::AlignHCenter));
        if (_withAccessions) ++column;
        _view->setItem(index, column++, textItem(reg::text(row, "libraryName"), Qt::AlignHCenter));
    }
    _headerTick->setChecked(allTicked);
    _headerTick->setEnabled(count > 0);
    _filling = false;
    // The rows take their height up to the body's limit; beyond it the table scrolls under its heading.
    const int body = std::min(count * kRowHeight, kMaxBodyHeight);
    const int scrollbar = _view->horizontalScrollBar()->sizeHint().height();
    _view->setFixedHeight(kHeadingHeight + std::max(body, kRowHeight) + scrollbar + 2 * _view->frameWidth() + 2);
    // The cell widgets (tick, accessions, badge, menu) of the rows the body shows are made now, the
    // others' as they scroll into view: the viewport's widgets all take part in every repaint.
    makeRowWidgetsInView();
}

void PeriodicalRegisterTable::makeRowWidgetsInView() {
    const int count = _view->rowCount();
    if (count == 0) return;
    const int top = _view->verticalScrollBar()->value();
    const int first = std::clamp(top / kRowHeight, 0, count - 1);
    // One row beyond each side, so that a short scroll finds its rows made.
    const int from = std::max(0, first - 1);
    const int to = std::min(count - 1, (top + kMaxBodyHeight) / kRowHeight + 1);
    for (int row = from; row <= to; ++row) makeRowWidgets(row);
}

void PeriodicalRegisterTable::makeRowWidgets(int index) {
    if (index < 0 || index >= _view->rowCount() || _view->cellWidget(index, 0) != nullptr) return;
    const bool filling = _filling;
    _filling = true;
    const auto& t = tableTexts();
    const Json& row = _state.rows[index];
    int column = 0;
    auto* tick = centredCell<QCheckBox>(_view, index, column++);
    tick->setChecked(_state.ticked.contains(reg::text(row, "id")));
    tick->setAccessibleName(QString::fromStdString(reg::text(row, "title")));
    connect(tick, &QCheckBox::toggled, this, [this, row](bool on) {
        if (!_filling && _callbacks.tickRow) _callbacks.tickRow(row, on);
    });
    column += 6;
    if (_withAccessions) {
        auto open = _callbacks.openCopies;
        centredCell<PeriodicalRegisterAccessionsCell>(_view, index, column++, reg::accessions(row),
                                                      registerTableText(t.columnAccessions), [open, row] {
                                                          if (open) open(row);
                                                      });
    }
    ++column;
    const auto status = reg::statusStyle(reg::text(row, "status"), t);
    centredCell<PeriodicalRegisterStatusBadge>(_view, index, column++, status.key, registerTableText(status.label));
    TableActionMenuOptions options;
    options.label = registerTableText(t.columnActions);
    options.useBottomSheetOnNarrow = true;
    centredCell<TableActionMenu>(_view, index, column++,
                                 _callbacks.rowActions ? _callbacks.rowActions(row) : TableActionItems{}, options);
    _filling = filling;
}

}  // namespace shelvora

#include "moc_periodical_register_table.cpp"
