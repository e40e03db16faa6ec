#include "app/brevant_shelvora_app.h"

#include <QLabel>
#include <QVBoxLayout>

namespace shelvora {

BrevantShelvoraApp::BrevantShelvoraApp(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Shelvora"));
    resize(1280, 800);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    auto* title = new QLabel(QStringLiteral("Shelvora"), central);
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setPointSize(36);
    font.setBold(true);
    title->setFont(font);
    title->setStyleSheet(QStringLiteral("color: #14B8A6;"));
    auto* subtitle = new QLabel(QStringLiteral("Library management"), central);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setStyleSheet(QStringLiteral("color: #475569; font-size: 16px;"));
    layout->addStretch();
    layout->addWidget(title);
    layout->addWidget(subtitle);
    layout->addStretch();
    setCentralWidget(central);
    setStyleSheet(QStringLiteral("QMainWindow { background: #F8FAFC; }"));
}

}  // namespace shelvora
