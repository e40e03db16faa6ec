#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;
class QGridLayout;

namespace shelvora {

// One lookup box of the desk: label, text field, settings and camera buttons and the message
// under it. Enter with text submits it (a scanner types digits and Enter); Enter on an empty box
// runs the empty-submit action when there is one.
class DeskLookupBox : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const QString& text)> onSubmit;
        std::function<void()> onEdited;
        std::function<void()> onSettings;
        std::function<void()> onCamera;  // none: no camera button
        std::function<void()> onEmptySubmit;
    };

    DeskLookupBox(const QString& objectName, Actions actions, QWidget* parent = nullptr);

    void setTexts(const QString& label, const QString& hint, const QString& settingsTip, const QString& cameraTip);
    // An empty message hides it.
    void setMessage(const QString& message);
    QString message() const;

    QLineEdit* field() const { return _field; }
    QToolButton* settingsButton() const { return _settings; }
    QToolButton* cameraButton() const { return _camera; }
    QLabel* messageLabel() const { return _message; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();

    Actions _actions;
    QGridLayout* _grid = nullptr;
    QLabel* _label = nullptr;
    QLineEdit* _field = nullptr;
    QToolButton* _settings = nullptr;
    QToolButton* _camera = nullptr;
    QLabel* _message = nullptr;
    bool _wide = false;
};

}  // namespace shelvora
