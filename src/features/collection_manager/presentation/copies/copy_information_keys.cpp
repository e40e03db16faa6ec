#include "features/collection_manager/presentation/copies/copy_information_keys.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTableView>

namespace shelvora {

CopyInformationKeys::CopyInformationKeys(QTableView* view, std::function<bool(const QModelIndex&)> hasAction,
                                         std::function<void(const QModelIndex&)> activate)
    : QObject(view), _view(view), _hasAction(std::move(hasAction)), _activate(std::move(activate)) {
    view->installEventFilter(this);
}

QModelIndex CopyInformationKeys::current() const {
    const QModelIndex index = _view->currentIndex();
    return reachable(index) ? index : QModelIndex();
}

bool CopyInformationKeys::isTickBox(const QModelIndex& index) {
    return index.isValid() && (index.flags() & Qt::ItemIsUserCheckable) && (index.flags() & Qt::ItemIsEnabled);
}

bool CopyInformationKeys::reachable(const QModelIndex& index) const {
    return index.isValid() && (isTickBox(index) || _hasAction(index));
}

void CopyInformationKeys::toggle(const QModelIndex& tick) {
    const bool ticked = tick.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    _view->model()->setData(tick, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

bool CopyInformationKeys::eventFilter(QObject* watched, QEvent* event) {
    // The event's type is read before the view is touched: while the view is destroyed it still
    // sends events (focus out, leave), and it is then no longer a table to call into.
    const bool handled = event->type() == QEvent::FocusIn || event->type() == QEvent::KeyPress;
    if (!handled || watched != _view || _view->model() == nullptr) return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        // Before the view's own handling, which would otherwise stand on the first cell.
        if (!current().isValid()) standOn(firstInSight());
        return QObject::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress || !_view->hasFocus()) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    const QModelIndex here = current();
    QModelIndex next;
    switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (!here.isValid()) return false;
            // Enter too stays in the table, so it never reaches the dialog's buttons.
            if (isTickBox(here)) {
                toggle(here);
            } else {
                _activate(here);
            }
            return true;
        case Qt::Key_Left:
        case Qt::Key_Right: {
            const bool forward = (key->key() == Qt::Key_Right) != (_view->layoutDirection() == Qt::RightToLeft);
            next = here.isValid() ? along(here, forward) : firstInSight();
            break;
        }
        case Qt::Key_Up:
        case Qt::Key_Down:
            next = here.isValid() ? inColumn(here, key->key() == Qt::Key_Down) : firstInSight();
            break;
        default: return false;
    }
    // At the last action the arrows scroll as before.
    if (!next.isValid()) return false;
    standOn(next);
    return true;
}

QModelIndex CopyInformationKeys::firstInSight() const {
    const QAbstractItemModel* model = _view->model();
    const QRect sight = _view->viewport()->rect();
    const int top = std::max(0, _view->rowAt(0));
    QModelIndex fallback;
    for (int row = top; row < model->rowCount(); ++row) {
        if (_view->visualRect(model->index(row, 0)).top() > sight.bottom()) break;
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            if (!reachable(index)) continue;
            if (sight.contains(_view->visualRect(index))) return index;
            if (!fallback.isValid()) fallback = index;
        }
    }
    if (fallback.isValid()) return fallback;
    // Nothing in sight: the first action of the table.
    const QModelIndex origin = model->index(0, 0);
    if (!origin.isValid()) return {};
    return reachable(origin) ? origin : along(origin, true);
}

QModelIndex CopyInformationKeys::along(const QModelIndex& from, bool forward) const {
    const QAbstractItemModel* model = _view->model();
    const int columns = model->columnCount();
    const int cells = model->rowCount() * columns;
    if (!from.isValid() || columns == 0) return {};
    for (int place = from.row() * columns + from.column() + (forward ? 1 : -1); place >= 0 && place < cells;
         place += forward ? 1 : -1) {
        const QModelIndex index = model->index(place / columns, place % columns);
        if (reachable(index)) return index;
    }
    return {};
}

QModelIndex CopyInformationKeys::inColumn(const QModelIndex& from, bool down) const {
    const QAbstractItemModel* model = _view->model();
    for (int row = from.row() + (down ? 1 : -1); row >= 0 && row < model->rowCount(); row += down ? 1 : -1) {
        const QModelIndex index = model->index(row, from.column());
        if (reachable(index)) return index;
    }
    return {};
}

void CopyInformationKeys::standOn(const QModelIndex& index) {
    if (!index.isValid()) return;
    _view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    _view->scrollTo(index);
}

}  // namespace shelvora
