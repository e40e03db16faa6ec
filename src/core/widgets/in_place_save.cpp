#include "core/widgets/in_place_save.h"

#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QWidget>

#include <utility>

namespace shelvora {

InPlaceSave::InPlaceSave(QDialog* dialog, QLabel* refusalLabel, std::vector<QWidget*> lockedWhileSaving, QString fallback)
    : QObject(dialog), _dialog(dialog), _dialogObject(dialog), _label(refusalLabel), _fallback(std::move(fallback)) {
    for (QWidget* widget : lockedWhileSaving) _locked.emplace_back(widget);
    if (_dialog) _dialog->installEventFilter(this);
    if (_label) _label->setWordWrap(true);
}

void InPlaceSave::run(Work work) {
    if (_saving || !work) return;
    clearRefusal();
    const std::uint64_t number = ++_number;
    setSaving(true);
    QPointer<InPlaceSave> self(this);
    work([self, number](Answer answer) {
        if (self) self->answered(number, answer);
    });
}

void InPlaceSave::answered(std::uint64_t number, const Answer& answer) {
    // Only the save that runs now may answer, and only once.
    if (!_saving || number != _number) return;
    setSaving(false);
    if (!answer) {
        if (_dialog) _dialog->accept();
        return;
    }
    const QString text = QString::fromStdString(*answer).trimmed();
    showRefusal(text.isEmpty() ? _fallback : text);
}

QString InPlaceSave::refusal() const { return _label && !_label->isHidden() ? _label->text() : QString(); }

void InPlaceSave::clearRefusal() {
    if (!_label) return;
    _label->clear();
    _label->hide();
}

void InPlaceSave::showRefusal(const QString& text) {
    if (!_label) return;
    _label->setText(text);
    _label->setVisible(!text.isEmpty());
}

void InPlaceSave::setSaving(bool saving) {
    if (_saving == saving) return;
    _saving = saving;
    if (saving) {
        _wasEnabled.clear();
        for (const QPointer<QWidget>& widget : _locked) {
            _wasEnabled.push_back(widget && widget->isEnabled());
            if (widget) widget->setEnabled(false);
        }
    } else {
        for (std::size_t index = 0; index < _locked.size(); ++index) {
            if (_locked[index] && index < _wasEnabled.size()) _locked[index]->setEnabled(_wasEnabled[index]);
        }
    }
    if (onSavingChanged) onSavingChanged(saving);
}

bool InPlaceSave::eventFilter(QObject* watched, QEvent* event) {
    if (_saving && watched == _dialogObject) {
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace shelvora
