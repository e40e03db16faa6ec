#pragma once

#include <QPushButton>

#include <functional>

namespace shelvora {

class BusySpinner;

// The search button of the entry fields: a text button 48 high in the accent colour with a search
// icon; while busy a small spinner takes the icon's place and the button is disabled.
class FieldSearchButton : public QPushButton {
    Q_OBJECT
public:
    FieldSearchButton(const QString& label, std::function<void()> onPressed, QWidget* parent = nullptr);
    void setBusy(bool busy);
    bool isBusy() const { return _busy; }

private:
    std::function<void()> _onPressed;
    BusySpinner* _spinner = nullptr;
    bool _busy = false;
};

}  // namespace shelvora
