#include "core/widgets/after_restyle.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <QVariant>

namespace shelvora {

void runAfterRestyle(QObject* owner, const char* key, std::function<void()> step) {
    const QByteArray flag = QByteArrayLiteral("_shelvoraRestyleQueued_") + key;
    if (owner->property(flag.constData()).toBool()) return;
    owner->setProperty(flag.constData(), true);
    QTimer::singleShot(0, owner, [owner, flag, step = std::move(step)] {
        owner->setProperty(flag.constData(), QVariant());
        step();
    });
}

}  // namespace shelvora
