#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace shelvora {

// Calls back with a widget's width after each resize, so a card can switch between its wide and
// narrow arrangement. Lives as long as the widget.
class WidthWatch final : public QObject {
public:
    static void follow(QWidget* widget, std::function<void(int width)> onWidth);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WidthWatch(QWidget* widget, std::function<void(int)> onWidth);

    QWidget* _widget;
    std::function<void(int)> _onWidth;
};

}  // namespace shelvora
