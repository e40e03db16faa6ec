#pragma once

#include <QPushButton>
#include <QWidget>

#include <functional>

class QBoxLayout;

namespace shelvora {

class ButtonIconSpinner;

// A compact outlined "refresh" button, 32 high. While loading it is disabled and turns a spinner
// in place of its icon; without an action it is disabled too.
class SectionRefreshButton : public QPushButton {
    Q_OBJECT
public:
    SectionRefreshButton(const QString& label, std::function<void()> onPressed, bool loading = false,
                         QWidget* parent = nullptr);

    void setLoading(bool loading);
    void setOnPressed(std::function<void()> onPressed);
    bool isLoading() const { return _loading; }

private:
    void refresh();

    std::function<void()> _onPressed;
    bool _loading = false;
    ButtonIconSpinner* _spinner = nullptr;
};

// A section heading with its refresh button: side by side from 480 wide, else the button under
// the content at the end edge.
class SectionRefreshLayout : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBreakpoint = 480;

    SectionRefreshLayout(QWidget* content, SectionRefreshButton* refreshButton, QWidget* parent = nullptr);

    bool isStacked() const { return _stacked; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(bool stacked);

    QWidget* _content;
    SectionRefreshButton* _button;
    QBoxLayout* _layout = nullptr;
    bool _stacked = false;
};

}  // namespace shelvora
