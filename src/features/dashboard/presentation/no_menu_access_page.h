#pragma once

#include <functional>

#include <QWidget>

class QLabel;
class QPushButton;

namespace shelvora {

// Stands in for the shell when the signed-in role opens no menu at all: it names the role, says
// where an administrator grants Menu Access and offers sign-out. It reads nothing from the store.
class NoMenuAccessPage : public QWidget {
    Q_OBJECT
public:
    NoMenuAccessPage(QString roleName, std::function<void()> onSignOut, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    QString _roleName;
    QLabel* _title = nullptr;
    QLabel* _body = nullptr;
    QPushButton* _signOut = nullptr;
};

}  // namespace shelvora
