#include "core/widgets/reading_side.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QVariant>

namespace shelvora {
namespace {

// Keeps a label's or a line edit's text on the reading side across direction switches.
template <typename Shown>
class ReadingSideKeeper final : public QObject {
public:
    ReadingSideKeeper(Shown* shown, Qt::Alignment vertical) : QObject(shown), _shown(shown), _vertical(vertical) {
        shown->installEventFilter(this);
        apply();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == _shown && event->type() == QEvent::LayoutDirectionChange) apply();
        return false;
    }

private:
    void apply() {
        const bool rightToLeft = _shown->layoutDirection() == Qt::RightToLeft;
        const Qt::Alignment horizontal = rightToLeft ? Qt::AlignRight : Qt::AlignLeft;
        _shown->setAlignment(Qt::AlignAbsolute | _vertical | horizontal);
    }

    Shown* _shown;
    Qt::Alignment _vertical;
};

template <typename Shown>
void keepShownOnReadingSide(Shown* shown, Qt::Alignment vertical) {
    if (!shown || shown->property("shelvoraReadingSide").toBool()) return;
    shown->setProperty("shelvoraReadingSide", true);
    new ReadingSideKeeper<Shown>(shown, vertical);
}

}  // namespace

Qt::Alignment readingSideAlignment(Qt::Alignment vertical) {
    return Qt::AlignAbsolute | vertical | (QGuiApplication::isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft);
}

void keepOnReadingSide(QLabel* label, Qt::Alignment vertical) { keepShownOnReadingSide(label, vertical); }

void keepOnReadingSide(QLineEdit* box) { keepShownOnReadingSide(box, Qt::AlignVCenter); }

}  // namespace shelvora
