#pragma once

#include <QPixmap>
#include <QToolButton>

#include <functional>
#include <memory>

namespace shelvora {

class ButtonIconSpinner;

// The small square action of the card preview: 34 x 34, the label as tooltip and accessible name.
// Primary: teal with a white icon; otherwise a teal outline. Without an action it is disabled and
// muted; busy, a spinner takes the icon's place.
class PreviewIconButton : public QToolButton {
    Q_OBJECT
public:
    using IconPainter = std::function<QPixmap(int size, const QColor& colour)>;
    PreviewIconButton(const QString& label, IconPainter icon, bool primary, QWidget* parent = nullptr);
    ~PreviewIconButton() override;

    void setLabel(const QString& label);
    // No action: disabled.
    void setAction(std::function<void()> action);
    void setBusy(bool busy);
    bool busy() const { return _spinner != nullptr; }

    // A printer glyph for "Print Sample".
    static QPixmap printerIcon(int size, const QColor& colour);

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();
    bool _restyling = false;

    IconPainter _icon;
    bool _primary;
    std::function<void()> _action;
    std::unique_ptr<ButtonIconSpinner> _spinner;
};

}  // namespace shelvora
