#pragma once

#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QToolButton;
class QGridLayout;

namespace shelvora {

// One lookup box of the desk: label, text field (a search mark in front, the camera button at its
// end), settings button and the message under it. Enter with text submits it (a scanner types digits and Enter); Enter on an empty box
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
    // The camera button inside the field; none without a camera action.
    QToolButton* cameraButton() const { return _camera; }
    QAction* cameraAction() const { return _cameraAction; }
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
    QAction* _cameraAction = nullptr;
    QToolButton* _camera = nullptr;
    QLabel* _message = nullptr;
    bool _wide = false;
};

}  // namespace shelvora
