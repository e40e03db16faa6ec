#include "features/circulation_manager/presentation/desk_lookup_box.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QToolButton>

#include <algorithm>

#include "core/theme/app_theme.h"
#include "core/widgets/control_icons.h"
#include "features/auth/presentation/sign_in_icons.h"
#include "core/widgets/field_limits.h"

namespace shelvora {

DeskLookupBox::DeskLookupBox(const QString& objectName, Actions actions, QWidget* parent)
    : QWidget(parent), _actions(std::move(actions)) {
    setObjectName(objectName);
    _grid = new QGridLayout(this);
    _grid->setContentsMargins(0, 0, 0, 0);
    _grid->setHorizontalSpacing(10);
    _grid->setVerticalSpacing(4);
    _label = new QLabel(this);
    _label->setFont(AppTheme::textFont(14, QFont::Black));
    _label->setFixedWidth(108);
    _field = new QLineEdit(this);
    field_limits::limitSearchField(_field);
    _field->setObjectName(objectName + QStringLiteral("-field"));
    _field->setMinimumHeight(44);
    const QColor iconColour(0x64, 0x74, 0x8b);
    _field->addAction(ControlIcons::icon(ControlIcons::search(18, iconColour)), QLineEdit::LeadingPosition);
    if (_actions.onCamera) {
        // The camera sits inside the field at its end, before the clear button joins it.
        _cameraAction = _field->addAction(ControlIcons::icon(SignInIcons::camera(18, iconColour)), QLineEdit::TrailingPosition);
        _cameraAction->setObjectName(objectName + QStringLiteral("-camera"));
        connect(_cameraAction, &QAction::triggered, this, [this] { _actions.onCamera(); });
        for (QObject* shown : _cameraAction->associatedObjects()) {
            if (auto* button = qobject_cast<QToolButton*>(shown)) {
                button->setObjectName(objectName + QStringLiteral("-camera"));
                _camera = button;
            }
        }
    }
    _field->setClearButtonEnabled(true);
    _settings = new QToolButton(this);
    _settings->setObjectName(objectName + QStringLiteral("-settings"));
    _settings->setText(QStringLiteral("\u2699"));
    _settings->setAutoRaise(true);
    _message = new QLabel(this);
    _message->setObjectName(objectName + QStringLiteral("-message"));
    _message->setWordWrap(true);
    _message->setStyleSheet(QStringLiteral("QLabel { color: #D32F2F; font-weight: 700; font-size: 12px; }"));
    _message->hide();

    connect(_field, &QLineEdit::returnPressed, this, [this] {
        const QString text = _field->text().trimmed();
        if (text.isEmpty()) {
            if (_actions.onEmptySubmit) _actions.onEmptySubmit();
            return;
        }
        if (_actions.onSubmit) _actions.onSubmit(text);
    });
    connect(_field, &QLineEdit::textEdited, this, [this] {
        if (_actions.onEdited) _actions.onEdited();
    });
    connect(_settings, &QToolButton::clicked, this, [this] {
        if (_actions.onSettings) _actions.onSettings();
    });
    arrange();
}

void DeskLookupBox::setTexts(const QString& label, const QString& hint, const QString& settingsTip,
                             const QString& cameraTip) {
    _label->setText(label);
    _field->setPlaceholderText(hint);
    _settings->setToolTip(settingsTip);
    if (_cameraAction) {
        _cameraAction->setToolTip(cameraTip);
        _cameraAction->setText(cameraTip);
    }
}

void DeskLookupBox::setMessage(const QString& message) {
    _message->setText(message);
    _message->setVisible(!message.isEmpty());
}

QString DeskLookupBox::message() const { return _message->text(); }

void DeskLookupBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool wide = event->size().width() >= 860;
    if (wide != _wide) {
        _wide = wide;
        arrange();
    }
    if (_wide) _field->setFixedWidth(std::clamp(static_cast<int>(0.42 * width()) - 118, 260, 520));
}

// From 860 wide everything stands on one line; narrower, the message gets a line of its own,
// indented under the field.
void DeskLookupBox::arrange() {
    for (QWidget* part : std::initializer_list<QWidget*>{_label, _field, _settings, _message}) {
        if (part) _grid->removeWidget(part);
    }
    int column = 0;
    _grid->addWidget(_label, 0, column++);
    _grid->addWidget(_field, 0, column++);
    _grid->addWidget(_settings, 0, column++);
    if (_wide) {
        _grid->addWidget(_message, 0, column, Qt::AlignVCenter);
        _grid->setColumnStretch(1, 0);
        _grid->setColumnStretch(column, 1);
    } else {
        _field->setMinimumWidth(0);
        _field->setMaximumWidth(QWIDGETSIZE_MAX);
        _grid->addWidget(_message, 1, 1, 1, column - 1);
        _grid->setColumnStretch(1, 1);
        _grid->setColumnStretch(column, 0);
    }
}

}  // namespace shelvora

#include "moc_desk_lookup_box.cpp"
