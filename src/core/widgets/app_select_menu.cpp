#include "core/widgets/app_select_menu.h"

#include <QAbstractListModel>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

#include "core/theme/app_colors.h"
#include "core/theme/app_design_tokens.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_dropdown_item_surface.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/select_field_rules.h"
#include "core/widgets/reading_elision.h"
#include "core/widgets/field_limits.h"

namespace shelvora {

namespace {

constexpr int kSearchHeight = 52;
constexpr int kPanelPadding = 6;
// Room around the card for its shadow.
constexpr int kShadowRoom = 10;
constexpr int kCardRadius = 18;
enum Role { ValueTextRole = Qt::UserRole + 1, SelectedRole, HasIconRole };

}  // namespace

// The rows that match the query, kept as indexes so that refiltering copies no text.
class SelectMenuModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void setRows(std::vector<SelectMenuRow> rows) {
        beginResetModel();
        _rows = std::move(rows);
        _hasIcons = std::any_of(_rows.begin(), _rows.end(), [](const SelectMenuRow& r) { return !r.icon.isNull(); });
        filterLocked();
        endResetModel();
    }
    void setQuery(const QString& query) {
        beginResetModel();
        _query = query;
        filterLocked();
        endResetModel();
    }
    const QString& query() const { return _query; }
    const std::vector<int>& visible() const { return _visible; }
    int sourceRow(int row) const { return row >= 0 && row < static_cast<int>(_visible.size()) ? _visible[row] : -1; }
    int firstSelected() const {
        for (int row = 0; row < static_cast<int>(_visible.size()); ++row) {
            if (_rows[_visible[row]].selected) return row;
        }
        return -1;
    }
    bool hasIcons() const { return _hasIcons; }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(_visible.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        const int source = sourceRow(index.row());
        if (source < 0) return {};
        const SelectMenuRow& row = _rows[source];
        switch (role) {
            case Qt::DisplayRole:
            case Qt::AccessibleTextRole: return row.label;
            case Qt::DecorationRole: return row.icon;
            case ValueTextRole: return row.valueText;
            case SelectedRole: return row.selected;
            case HasIconRole: return !row.icon.isNull();
            default: return {};
        }
    }

private:
    void filterLocked() {
        _visible.clear();
        const SelectSearch search(_query);
        for (int i = 0; i < static_cast<int>(_rows.size()); ++i) {
            if (search.matches(_rows[i].searchText, _rows[i].searchDigits)) _visible.push_back(i);
        }
    }

    std::vector<SelectMenuRow> _rows;
    std::vector<int> _visible;
    QString _query;
    bool _hasIcons = false;
};

namespace {

// Draws one row: highlight, icon tile, bold label, a check mark on the selected row, divider.
class SelectRowDelegate : public QStyledItemDelegate {
public:
    SelectRowDelegate(const SelectMenuModel* model, QObject* parent) : QStyledItemDelegate(parent), _model(model) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {0, _model->hasIcons() ? SelectMenuPanel::kIconRowHeight : SelectMenuPanel::kRowHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool dark = AppTheme::isDarkActive();
        const auto* view = qobject_cast<const QListView*>(option.widget);
        const bool selected = index.data(SelectedRole).toBool();
        const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
        const bool focused = view && view->hasFocus() && view->currentIndex() == index;
        const bool highlighted = selected || hovered || focused;
        const QColor teal = QColor::fromRgba(AppColors::brandTeal);
        const QColor text = QColor::fromRgba(AppColors::forTheme(dark).text);
        const bool rtl = option.direction == Qt::RightToLeft;
        QRect box = option.rect;

        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (highlighted) painter->fillRect(box, AppColors::withOpacity(AppColors::brandTeal, dark ? 0.20 : 0.10));
        if (focused) {
            // The keyboard's row carries a visible mark beyond the shared highlight.
            painter->setPen(QPen(teal, 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(QRectF(box).adjusted(1, 1, -1, -1), 6, 6);
        }
        const bool last = index.row() == index.model()->rowCount() - 1;
        if (!last || (dark && highlighted)) {
            painter->fillRect(QRect(box.left(), box.bottom(), box.width(), 1), dropdownDividerColour(dark, highlighted));
        }

        QRect content = box.adjusted(14, 0, -14, 0);
        auto takeStart = [&](int width) {
            QRect part = rtl ? QRect(content.right() - width + 1, content.top(), width, content.height())
                             : QRect(content.left(), content.top(), width, content.height());
            if (rtl) content.setRight(content.right() - width - 10); else content.setLeft(content.left() + width + 10);
            return part;
        };
        auto takeEnd = [&](int width) {
            QRect part = rtl ? QRect(content.left(), content.top(), width, content.height())
                             : QRect(content.right() - width + 1, content.top(), width, content.height());
            if (rtl) content.setLeft(content.left() + width + 8); else content.setRight(content.right() - width - 8);
            return part;
        };
        if (index.data(HasIconRole).toBool()) {
            const QRect area = takeStart(34);
            const QRect tile(area.left(), area.center().y() - 16, 34, 34);
            painter->setPen(Qt::NoPen);
            painter->setBrush(highlighted ? teal : (dark ? AppColors::withOpacity(AppColors::white, 0.06) : QColor(0xF1, 0xF5, 0xF9)));
            painter->drawRoundedRect(tile, 10, 10);
            const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
            QColor tint = highlighted ? QColor(Qt::white) : text;
            if (!highlighted) tint.setAlphaF(0.68f);
            QPixmap glyph = icon.pixmap(QSize(18, 18), option.widget ? option.widget->devicePixelRatioF() : 1.0);
            {
                QPainter recolour(&glyph);
                recolour.setCompositionMode(QPainter::CompositionMode_SourceIn);
                recolour.fillRect(glyph.rect(), tint);
            }
            painter->drawPixmap(QRect(tile.center().x() - 8, tile.center().y() - 8, 18, 18), glyph);
        }
        if (selected) {
            const QRect area = takeEnd(18);
            painter->drawPixmap(QRect(area.left(), area.center().y() - 9, 18, 18), ControlIcons::check(18, teal));
        }
        QFont font = AppTheme::textFont(14, QFont::ExtraBold);
        painter->setFont(font);
        painter->setPen(highlighted ? teal : text);
        const QString label = elidedInReadingOrder(QFontMetrics(font), index.data().toString(), content.width());
        painter->drawText(content, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), label);
        painter->restore();
    }

private:
    const SelectMenuModel* _model;
};

}  // namespace

SelectMenuPanel::SelectMenuPanel(QWidget* field, bool searchable, const QString& searchHint)
    : QFrame(field->window()), _field(field) {
    setObjectName(QStringLiteral("app-select-menu"));
    setAttribute(Qt::WA_StyledBackground);
    const bool dark = AppTheme::isDarkActive();
    // The panel draws its card and a soft shadow itself: a blur effect would redraw the whole
    // menu at every keystroke of its search.
    setStyleSheet(QStringLiteral("QFrame#app-select-menu QListView { background: transparent; border: none; padding: 0; }"
                                 "QFrame#app-select-menu QListView::item { padding: 0; border-radius: 0; }"));

    auto* layout = new QVBoxLayout(this);
    const int margin = kPanelPadding + kShadowRoom;
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(4);
    if (searchable) {
        _search = new QLineEdit(this);
        field_limits::limitSearchField(_search);
        _search->setObjectName(QStringLiteral("app-select-search"));
        _search->setPlaceholderText(searchHint);
        _search->setAccessibleName(searchHint);
        _search->setClearButtonEnabled(true);
        _search->addAction(ControlIcons::icon(ControlIcons::search(16, QColor::fromRgba(AppColors::forTheme(dark).mutedText))),
                           QLineEdit::LeadingPosition);
        _search->setStyleSheet(QStringLiteral("QLineEdit { padding: 8px 10px; } QLineEdit:focus { padding: 7px 9px; }"));
        layout->addWidget(_search);
        connect(_search, &QLineEdit::textChanged, this, [this](const QString& text) {
            _model->setQuery(text);
            place();
        });
    }
    _model = new SelectMenuModel(this);
    _list = new QListView(this);
    _list->setObjectName(QStringLiteral("app-select-options"));
    _list->setModel(_model);
    _list->setItemDelegate(new SelectRowDelegate(_model, _list));
    _list->setUniformItemSizes(true);
    _list->setMouseTracking(true);
    _list->viewport()->setAttribute(Qt::WA_Hover);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(_list);
    connect(_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (const int row = _model->sourceRow(index.row()); row >= 0) emit chosen(row);
    });

    qApp->installEventFilter(this);
    // Any scroll of an area that holds the field closes the menu.
    for (QWidget* parent = field->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(parent)) {
            for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
                connect(bar, &QScrollBar::valueChanged, this, &SelectMenuPanel::dismissRequested);
            }
        }
    }
}

SelectMenuPanel::~SelectMenuPanel() { qApp->removeEventFilter(this); }

void SelectMenuPanel::setRows(std::vector<SelectMenuRow> rows) {
    _model->setRows(std::move(rows));
    if (isVisible()) place();
}

std::vector<int> SelectMenuPanel::visibleRows() const { return _model->visible(); }

QString SelectMenuPanel::query() const { return _model->query(); }

int SelectMenuPanel::contentHeight() const {
    const int rowHeight = _model->hasIcons() ? kIconRowHeight : kRowHeight;
    int height = 2 * kPanelPadding + _model->rowCount() * rowHeight + 2;
    if (_search) height += kSearchHeight;
    return height;
}

void SelectMenuPanel::place() {
    QWidget* window = parentWidget();
    if (!_field || !window) return;
    const QRect field(_field->mapTo(window, QPoint(0, 0)), _field->size());
    const SelectMenuPlacement placement = placeSelectMenu(field, window->size());
    _upward = placement.upward;
    setGeometry(placement.rectFor(contentHeight()).adjusted(-kShadowRoom, -kShadowRoom, kShadowRoom, kShadowRoom));
}

void SelectMenuPanel::paintEvent(QPaintEvent*) {
    const bool dark = AppTheme::isDarkActive();
    const qreal ratio = devicePixelRatioF();
    if (_background.size() != size() * ratio || _backgroundDark != dark) {
        _background = QPixmap(size() * ratio);
        _background.setDevicePixelRatio(ratio);
        _background.fill(Qt::transparent);
        _backgroundDark = dark;
        paintBackground(_background, dark);
    }
    QPainter(this).drawPixmap(0, 0, _background);
}

void SelectMenuPanel::paintBackground(QPixmap& target, bool dark) const {
    QPainter painter(&target);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(kShadowRoom, kShadowRoom, -kShadowRoom, -kShadowRoom);
    // Layers fading outwards, a little lower than the card.
    QColor shade = AppDesignTokens::shadowM(dark).color;
    const qreal strength = shade.alphaF();
    painter.setPen(Qt::NoPen);
    for (int step = kShadowRoom; step > 0; step -= 2) {
        shade.setAlphaF(static_cast<float>(strength * 0.6 * (1.0 - static_cast<qreal>(step) / (kShadowRoom + 1))));
        painter.setBrush(shade);
        painter.drawRoundedRect(card.adjusted(-step, -step + 3, step, step + 3), kCardRadius + step, kCardRadius + step);
    }
    painter.setBrush(dark ? QColor(0x0F, 0x17, 0x2A) : QColor(Qt::white));
    painter.setPen(QPen(dark ? QColor(255, 255, 255, 28) : QColor(0xE2, 0xE8, 0xF0), 1));
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
}

void SelectMenuPanel::open() {
    place();
    show();
    raise();
    if (_search) {
        _search->setFocus(Qt::PopupFocusReason);
    } else {
        _list->setFocus(Qt::PopupFocusReason);
    }
    const int selected = _model->firstSelected();
    _list->setCurrentIndex(_model->index(selected >= 0 ? selected : 0));
    if (selected >= 0) _list->scrollTo(_model->index(selected), QAbstractItemView::PositionAtCenter);
}

void SelectMenuPanel::chooseCurrent() {
    const int row = _model->sourceRow(_list->currentIndex().row());
    if (row >= 0) emit chosen(row);
}

bool SelectMenuPanel::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* target = qobject_cast<QWidget*>(watched);
            if (!target || target->window() != window() || target == this || isAncestorOf(target)) break;
            // A press outside closes the menu and goes no further.
            emit dismissRequested();
            return true;
        }
        case QEvent::KeyPress: {
            if (watched != _list && watched != _search) break;
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape) {
                emit dismissRequested();
                return true;
            }
            if (watched == _list && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                                     key->key() == Qt::Key_Space)) {
                chooseCurrent();
                return true;
            }
            if (watched == _search && key->key() == Qt::Key_Down && _model->rowCount() > 0) {
                _list->setFocus(Qt::TabFocusReason);
                _list->setCurrentIndex(_model->index(0));
                return true;
            }
            break;
        }
        default: break;
    }
    return QFrame::eventFilter(watched, event);
}

}  // namespace shelvora

#include "moc_app_select_menu.cpp"
