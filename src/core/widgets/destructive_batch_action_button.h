#pragma once

#include <QPushButton>

#include <functional>
#include <memory>

namespace shelvora {

class ButtonIconSpinner;

// The red outlined stadium button of batch bars that deletes the selected items ("Delete
// selected periodicals"). While busy it shows a spinner instead of its bin and ignores presses.
class DestructiveBatchActionButton : public QPushButton {
    Q_OBJECT
public:
    DestructiveBatchActionButton(const QString& label, std::function<void()> onPressed, bool busy = false, int height = 36,
                                 QWidget* parent = nullptr);
    ~DestructiveBatchActionButton() override;

    void setBusy(bool busy);
    bool isBusy() const { return _busy; }

private:
    std::function<void()> _onPressed;
    bool _busy = false;
    std::unique_ptr<ButtonIconSpinner> _spinner;
};

}  // namespace shelvora
