#include <QCoreApplication>
#include <QFrame>
#include <QGraphicsEffect>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include "core/widgets/card_shadow_plate.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

// The plate carries the shadow for its card: it lies right under the card wherever the layout
// puts it, shows and hides with it, never takes a click, and goes when the card goes. The card
// itself has no effect, so a change inside it paints only what changed.
TEST(CardShadowPlateTest, ThePlateFollowsItsCardAndCarriesTheShadow) {
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    auto* above = new QFrame;
    above->setFixedHeight(40);
    auto* card = new QFrame;
    card->setObjectName("card");
    column->addWidget(above);
    column->addWidget(card);
    QFrame orphan;
    EXPECT_EQ(CardShadowPlate::attach(&orphan, AppDesignTokens::shadowM(false)), nullptr);
    QPointer<CardShadowPlate> plate = CardShadowPlate::attach(card, AppDesignTokens::shadowM(false));
    ASSERT_NE(plate, nullptr);
    host.resize(300, 300);
    host.show();
    QCoreApplication::processEvents();

    EXPECT_EQ(plate->parentWidget(), &host);
    EXPECT_EQ(plate->objectName(), "card-shadow");
    EXPECT_NE(plate->graphicsEffect(), nullptr);
    EXPECT_EQ(card->graphicsEffect(), nullptr);
    EXPECT_TRUE(plate->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(plate->geometry(), card->geometry());
    EXPECT_TRUE(plate->isVisible());
    const auto order = host.children();
    EXPECT_EQ(order.indexOf(plate.data()) + 1, order.indexOf(card));

    above->setFixedHeight(90);
    QCoreApplication::processEvents();
    EXPECT_EQ(plate->geometry(), card->geometry());
    host.resize(360, 420);
    QCoreApplication::processEvents();
    EXPECT_EQ(plate->geometry(), card->geometry());

    card->hide();
    EXPECT_FALSE(plate->isVisible());
    card->show();
    EXPECT_TRUE(plate->isVisible());
    card->raise();
    const auto raised = host.children();
    EXPECT_EQ(raised.indexOf(plate.data()) + 1, raised.indexOf(card));

    delete card;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(plate.isNull());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
