#include "core/widgets/keyboard_scopes.h"

#include <QKeyEvent>
#include <QShortcut>
#include <QWidget>

namespace shelvora {

// --- KeyboardShortcutScope ---------------------------------------------------------------------

KeyboardShortcutScope::KeyboardShortcutScope(QWidget* child, Actions actions)
    : QObject(child), _child(child), _actions(std::move(actions)) {
    setObjectName(QStringLiteral("keyboardShortcutScope"));
    rebind();
}

void KeyboardShortcutScope::setActions(Actions actions) {
    _actions = std::move(actions);
    rebind();
}

void KeyboardShortcutScope::rebind() {
    // A QShortcut matches its key sequence with exactly its modifiers; the keypad flag plays no
    // part for these keys. Widget-with-children context: only while the focus is inside the child.
    auto bind = [this](QPointer<QShortcut>& shortcut, const QKeySequence& keys, std::function<void()> Actions::*action) {
        const bool wanted = static_cast<bool>(_actions.*action);
        if (!wanted) {
            delete shortcut.data();
            return;
        }
        if (shortcut) return;
        shortcut = new QShortcut(keys, _child, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        shortcut->setAutoRepeat(true);
        connect(shortcut, &QShortcut::activated, this, [this, action] {
            if (auto callback = _actions.*action) callback();
        });
    };
    bind(_save, QKeySequence(Qt::CTRL | Qt::Key_S), &Actions::onSave);
    bind(_search, QKeySequence(Qt::CTRL | Qt::Key_F), &Actions::onSearch);
    bind(_close, QKeySequence(Qt::Key_Escape), &Actions::onClose);
}

// --- DialogKeyboardScope -----------------------------------------------------------------------

DialogKeyboardScope::DialogKeyboardScope(QWidget* child, Options options)
    : QObject(child), _child(child), _options(std::move(options)) {
    setObjectName(QStringLiteral("dialogKeyboardScope"));
    child->installEventFilter(this);
}

void DialogKeyboardScope::setOptions(Options options) { _options = std::move(options); }

void DialogKeyboardScope::confirm() {
    if (_options.confirmEnabled && _options.onConfirm) _options.onConfirm();
}

void DialogKeyboardScope::cancel() {
    if (_options.cancelEnabled && _options.onCancel) _options.onCancel();
}

bool DialogKeyboardScope::eventFilter(QObject* watched, QEvent* event) {
    if (watched != _child) return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::Show) {
        // Take the focus unless a control inside already claimed it, so the keys work at once.
        if (!_child->focusWidget()) _child->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->isAutoRepeat()) return false;
    // Recognised by the key alone, whatever the layout or the modifiers held.
    if (key->key() == Qt::Key_Escape) {
        if (!_options.cancelEnabled || !_options.onCancel) return false;
        cancel();
        return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (!_options.confirmEnabled || !_options.onConfirm) return false;
        confirm();
        return true;
    }
    return false;
}

}  // namespace shelvora

#include "moc_keyboard_scopes.cpp"
