#pragma once

#include <QFrame>
#include <QPointer>

class QLabel;

namespace shelvora {

// A short message floating at the bottom of a window, in the theme's snack-bar colours, with a
// close button. It goes by itself after its duration; a new one replaces the one shown.
class SnackBar : public QFrame {
    Q_OBJECT
public:
    static constexpr int kDefaultDurationMs = 4000;

    // Shows `text` over the window of `anchor`. Answers the snack bar (owned by that window).
    static SnackBar* showMessage(QWidget* anchor, const QString& text, int durationMs = kDefaultDurationMs);
    // The snack bar shown over the window of `anchor`, or null.
    static SnackBar* current(const QWidget* anchor);

    QString text() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SnackBar(QWidget* host, const QString& text);
    void place();

    QLabel* _label = nullptr;
};

}  // namespace shelvora
