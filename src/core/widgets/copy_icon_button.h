#pragma once

#include <QColor>
#include <QMargins>
#include <QString>
#include <QToolButton>

#include <optional>

#include "core/widgets/ui_timer.h"

namespace shelvora {

struct CopyIconButtonOptions {
    QString tooltip{};        // before copying ("Copy")
    QString copiedTooltip{};  // while the confirmation shows ("Copied")
    int size{13};
    QMargins padding{4, 4, 4, 4};
    // Before copying; default white in the dark theme, teal in the light one.
    std::optional<QColor> colour{};
    int feedbackMs{2500};
};

// A small icon that copies a value (an id, a recovery key, a link) to the clipboard and confirms
// with a green check mark and the "copied" tooltip for 2.5 seconds; a second copy restarts the
// time. A blank value copies nothing.
class CopyIconButton : public QToolButton {
    Q_OBJECT
public:
    static constexpr QRgb kCopiedColour = 0xFF10B981;

    CopyIconButton(const QString& value, CopyIconButtonOptions options, QWidget* parent = nullptr);

    void setValue(const QString& value) { _value = value; }
    void copy();
    bool isCopied() const { return _copied; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    QString _value;
    CopyIconButtonOptions _options;
    bool _copied = false;
    UiTimer _feedback;
};

}  // namespace shelvora
