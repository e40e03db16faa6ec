#pragma once

#include <QWidget>

#include "core/widgets/window_control.h"

class QLabel;

namespace shelvora {

// Stands in for a screen this version does not have yet (the setup wizard, the login screen, the
// dashboard): the logo, the screen's name and a note that it is not available. It gives the
// window the form that screen would, so that the application stays visible.
class StartupPlaceholderScreen : public QWidget {
    Q_OBJECT
public:
    enum class Kind { SetupWizard, Login, Dashboard };

    StartupPlaceholderScreen(Kind kind, WindowControl window, QWidget* parent = nullptr);

    Kind kind() const { return _kind; }
    QString title() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void shapeWindow();

    Kind _kind;
    WindowControl _window;
    QLabel* _title = nullptr;
    QLabel* _note = nullptr;
};

}  // namespace shelvora
