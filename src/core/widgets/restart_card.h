#pragma once

#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace shelvora {

// The centred card of the screens that ask for a restart (a staged restore, a restore that failed
// at start-up): the restart icon, a title, a message and the restart button, in this order.
struct RestartCard {
    QFrame* card = nullptr;
    QVBoxLayout* layout = nullptr;
    QLabel* title = nullptr;
    QLabel* body = nullptr;
    QPushButton* button = nullptr;

    static constexpr int kMaxWidth = 520;

    // `name` prefixes the object names: "<name>Card", "<name>Title", "<name>Body"; the button is
    // "restartButton". The caller sets the texts and places the card.
    static RestartCard build(QWidget* parent, const QString& name);

    // Centres the card in the column, taking the width it may up to its maximum.
    void centreIn(QVBoxLayout* column) const;
};

}  // namespace shelvora
