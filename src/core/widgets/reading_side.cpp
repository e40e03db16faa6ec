#include "core/widgets/reading_side.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QVariant>

namespace shelvora {
namespace {

class ReadingSideKeeper final : public QObject {
public:
    ReadingSideKeeper(QLabel* label, Qt::Alignment vertical) : QObject(label), _label(label), _vertical(vertical) {
        label->installEventFilter(this);
        apply();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == _label && event->type() == QEvent::LayoutDirectionChange) apply();
        return false;
    }

private:
    void apply() {
        const bool rightToLeft = _label->layoutDirection() == Qt::RightToLeft;
        const Qt::Alignment horizontal = rightToLeft ? Qt::AlignRight : Qt::AlignLeft;
        _label->setAlignment(Qt::AlignAbsolute | _vertical | horizontal);
    }

    QLabel* _label;
    Qt::Alignment _vertical;
};

}  // namespace

Qt::Alignment readingSideAlignment(Qt::Alignment vertical) {
    return Qt::AlignAbsolute | vertical | (QGuiApplication::isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft);
}

void keepOnReadingSide(QLabel* label, Qt::Alignment vertical) {
    if (!label || label->property("shelvoraReadingSide").toBool()) return;
    label->setProperty("shelvoraReadingSide", true);
    new ReadingSideKeeper(label, vertical);
}

}  // namespace shelvora
