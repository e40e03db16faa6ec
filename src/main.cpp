#include <QApplication>

#include "app/brevant_shelvora_app.h"
#include "app/startup.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Shelvora"));
    QApplication::setOrganizationName(QStringLiteral("Brevant"));
    QApplication::setApplicationVersion(QStringLiteral(SHELVORA_VERSION));

    auto credentials = shelvora::prepareFoundation();

    shelvora::BrevantShelvoraApp window;
    window.show();
    return QApplication::exec();
}
