#pragma once

#include <QAbstractButton>
#include <QFrame>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "core/widgets/ui_timer.h"
#include "core/domain/collection/collection_material_type_preset.h"

class QLabel;
class QToolButton;

namespace shelvora {

// The "Cataloging" cell: a teal switch and "Visible" or "Hidden". Unlocked, a click anywhere on
// it calls the toggle; locked, it is dimmed and inert.
class MaterialVisibilityToggle : public QWidget {
    Q_OBJECT
public:
    MaterialVisibilityToggle(bool on, bool locked, std::function<void()> onToggle, QWidget* parent = nullptr);
    bool isOn() const { return _on; }
    bool isLocked() const { return _locked; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void activate();
    bool _on;
    bool _locked;
    std::function<void()> _onToggle;
    QString _word;
};

// The "Default" cell: a round marker, a dot inside while selected. Unlocked, a click calls the
// select callback (also when already selected); locked, it is dimmed and inert. Told to
// assistive technology as a button, checked while selected.
class MaterialDefaultRadio : public QAbstractButton {
    Q_OBJECT
public:
    MaterialDefaultRadio(bool selected, bool locked, std::function<void()> onSelect, QWidget* parent = nullptr);
    bool isLocked() const { return _locked; }
    QSize sizeHint() const override { return {30, 30}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool _locked;
};

// A table cell holding `widget` in the middle of its height, on the reading side.
QWidget* materialCellContent(QWidget* widget);
// The type's icon tile, its display label in bold and its key in small grey capitals.
QWidget* makeMaterialIdentity(const CollectionMaterialTypePreset& type);
// A 42 by 42 teal tile with the icon of an icon key.
QLabel* makeMaterialIconTile(const std::string& iconKey, QWidget* parent = nullptr);
// A small bold label in a pill with a neutral border.
QWidget* makeMaterialTypePill(const QString& label);
// A pill filled light teal with teal text when highlighted, else outlined grey.
QWidget* makeMaterialStatusPill(const QString& label, bool highlighted);
// The rules that draw the pills, the icon tile and the identity's key; set once on the view that
// holds them (a style sheet per pill would be parsed for every row).
QString materialTypesPageStyleSheet();
// One type pill per tag, wrapped, 6 apart.
QWidget* makeMaterialBehaviorBadges(const std::vector<std::string>& tags);

// The success or error line under the table: a status icon, the message and a close button. It
// calls dismiss 10 seconds after it is shown, or after the message or the error flag last
// changed; the close button cancels that and calls dismiss at once.
class MaterialTypeInlineNotice : public QFrame {
    Q_OBJECT
public:
    MaterialTypeInlineNotice(const QString& closeTooltip, std::function<void()> onDismiss, QWidget* parent = nullptr);
    // Shows the message; the timer restarts only when the message or the flag differ.
    void present(const QString& message, bool error);
    // Hides the notice and cancels its timer.
    void withdraw();
    QString message() const { return _message; }
    bool isError() const { return _error; }
    bool timerRunning() const { return _timer.isActive(); }
    QToolButton* closeButton() const { return _close; }

private:
    void scheduleDismiss();
    void dismiss();
    void restyle();

    std::function<void()> _onDismiss;
    QString _message;
    bool _error = false;
    bool _shown = false;
    QLabel* _icon = nullptr;
    QLabel* _text = nullptr;
    QToolButton* _close = nullptr;
    UiTimer _timer;
};

}  // namespace shelvora
