#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace shelvora {

// Where start-up ends when it fails after the environment check: the message that the system
// needs maintenance, and a way to close the application. It leads nowhere else.
class SystemMaintenanceScreen : public QWidget {
    Q_OBJECT
public:
    // `exitApplication` ends the application with the exit code; none: QCoreApplication::exit.
    explicit SystemMaintenanceScreen(std::function<void(int exitCode)> exitApplication = {}, QWidget* parent = nullptr);

    QString message() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    std::function<void(int)> _exitApplication;
    QLabel* _message = nullptr;
    QPushButton* _close = nullptr;
};

}  // namespace shelvora
