#include "core/widgets/table_row_context_menu.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTimer>

namespace shelvora {

TableRowContextMenu::TableRowContextMenu(QAbstractItemView* view, TableRowActions declared)
    : QObject(view), _view(view), _viewport(view->viewport()), _declared(std::move(declared)),
      _longPress(new QTimer(this)) {
    _longPress->setSingleShot(true);
    _longPress->setInterval(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    connect(_longPress, &QTimer::timeout, this, [this] {
        if (!_view || !TableActionMenu::isNarrowWindow(_view)) return;
        const auto menu = menuAt(_pressAt);
        if (menu && menu->useBottomSheetOnNarrow) TableActionMenu::showBottomSheet(_view, menu->items);
    });
    view->viewport()->installEventFilter(this);
}

std::optional<TableRowMenu> TableRowContextMenu::menuForRow(int row) const {
    if (!_view || !_view->model() || row < 0 || row >= _view->model()->rowCount()) return std::nullopt;
    if (_declared) return _declared(row);
    for (int column = _view->model()->columnCount() - 1; column >= 0; --column) {
        QWidget* cell = _view->indexWidget(_view->model()->index(row, column));
        if (TableActionMenu* menu = TableActionMenu::fromWidget(cell)) {
            return TableRowMenu{menu->items(), menu->options().useBottomSheetOnNarrow};
        }
    }
    return std::nullopt;
}

std::optional<TableRowMenu> TableRowContextMenu::menuAt(QPoint viewportPosition) const {
    if (!_view) return std::nullopt;
    const QModelIndex index = _view->indexAt(viewportPosition);
    if (!index.isValid()) return std::nullopt;
    return menuForRow(index.row());
}

bool TableRowContextMenu::eventFilter(QObject* watched, QEvent* event) {
    if (_viewport.isNull() || watched != _viewport.data()) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint at = mouse->position().toPoint();
            if (mouse->buttons().testFlag(Qt::RightButton)) {
                if (const auto menu = menuAt(at)) TableActionMenu::showAt(_view, mouse->globalPosition().toPoint(), menu->items);
                // The row still receives the press.
                return false;
            }
            if (mouse->button() == Qt::LeftButton) {
                _pressAt = at;
                _longPress->start();
            }
            return false;
        }
        case QEvent::MouseMove: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if ((mouse->position().toPoint() - _pressAt).manhattanLength() > QGuiApplication::styleHints()->startDragDistance()) {
                _longPress->stop();
            }
            return false;
        }
        case QEvent::MouseButtonRelease:
        case QEvent::Leave:
            _longPress->stop();
            return false;
        default:
            return false;
    }
}

}  // namespace shelvora

#include "moc_table_row_context_menu.cpp"
