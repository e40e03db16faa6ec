#include <QApplication>
#include <QThreadPool>

#include "app/brevant_shelvora_app.h"
#include "app/startup.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Shelvora"));
    QApplication::setOrganizationName(QStringLiteral("Brevant"));
    QApplication::setApplicationVersion(QStringLiteral(SHELVORA_VERSION));

    auto credentials = shelvora::prepareFoundation();
    QThreadPool::globalInstance()->start([] { shelvora::openLocalStore(); });

    shelvora::BrevantShelvoraApp window;
    window.show();
    const int code = QApplication::exec();
    QThreadPool::globalInstance()->waitForDone();
    return code;
}
