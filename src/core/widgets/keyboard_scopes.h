#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QShortcut;
class QWidget;

namespace shelvora {

// The shortcuts of a page or a large editor: Ctrl+S saves, Ctrl+F goes to the search, Esc closes,
// each only where the page supplies it. They work only while the focus lies inside `child`, with
// exactly these modifiers (Ctrl+Shift+S, Ctrl+Alt+F and Shift+Esc do nothing here); a control's
// own handling of a key comes first, and a key without an action here passes on unchanged.
// Holding Ctrl+S saves again on every repeat. Owned by `child`.
class KeyboardShortcutScope : public QObject {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> onSave{};
        std::function<void()> onSearch{};
        std::function<void()> onClose{};
    };

    KeyboardShortcutScope(QWidget* child, Actions actions);

    // New actions; an absent one removes its key.
    void setActions(Actions actions);

private:
    void rebind();

    QWidget* _child;
    Actions _actions;
    QPointer<QShortcut> _save;
    QPointer<QShortcut> _search;
    QPointer<QShortcut> _close;
};

// The keys of a dialog: Enter (main or keypad) confirms and Esc cancels, each only while allowed;
// otherwise the key goes on to the dialog's own handling. It sees a key after the focused control
// (a text field passes Enter on), takes the focus when the dialog opens and nothing inside has it,
// and ignores key repeats, so holding Enter confirms once. Owned by `child`.
class DialogKeyboardScope : public QObject {
    Q_OBJECT
public:
    struct Options {
        std::function<void()> onConfirm{};
        std::function<void()> onCancel{};
        bool confirmEnabled{true};
        bool cancelEnabled{true};
    };

    DialogKeyboardScope(QWidget* child, Options options);

    void setOptions(Options options);
    void setConfirmEnabled(bool enabled) { _options.confirmEnabled = enabled; }
    void setCancelEnabled(bool enabled) { _options.cancelEnabled = enabled; }

    // The confirm and cancel steps, for buttons and other callers.
    void confirm();
    void cancel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* _child;
    Options _options;
};

}  // namespace shelvora
