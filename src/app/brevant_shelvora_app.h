#pragma once

#include <QMainWindow>

namespace shelvora {

// The root window of the application. Start-up screens, login and the dashboard shell are shown
// inside it as they are built.
class BrevantShelvoraApp : public QMainWindow {
    Q_OBJECT
public:
    explicit BrevantShelvoraApp(QWidget* parent = nullptr);
};

}  // namespace shelvora
