#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "core/widgets/in_place_save.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

struct SaveForm {
    QDialog dialog;
    QLineEdit* name = new QLineEdit(&dialog);
    QLabel* refusal = new QLabel(&dialog);
    QPushButton* save = new QPushButton(QStringLiteral("Save"), &dialog);
    QPushButton* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    InPlaceSave* saver = new InPlaceSave(&dialog, refusal, {save, cancel}, QStringLiteral("Could not save."));
    InPlaceSave::Reply pending;

    SaveForm() {
        auto* layout = new QVBoxLayout(&dialog);
        for (QWidget* widget : std::initializer_list<QWidget*>{name, refusal, save, cancel}) layout->addWidget(widget);
        refusal->hide();
        dialog.show();
    }
    void start() {
        saver->run([this](InPlaceSave::Reply reply) { pending = std::move(reply); });
    }
};

TEST(InPlaceSave, ARefusalStaysInsideWithTheInputAndOnlySuccessCloses) {
    SaveForm form;
    form.name->setText(QStringLiteral("Ayesha Rahman"));
    form.start();
    ASSERT_TRUE(form.saver->isSaving());
    EXPECT_FALSE(form.save->isEnabled());
    EXPECT_FALSE(form.cancel->isEnabled());

    // Escape and the window's close do nothing while the save runs.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&form.dialog, &escape);
    form.dialog.close();
    EXPECT_TRUE(form.dialog.isVisible());

    form.pending(std::string("Payment is required before check-in."));
    EXPECT_FALSE(form.saver->isSaving());
    EXPECT_TRUE(form.dialog.isVisible());
    EXPECT_EQ(form.dialog.result(), QDialog::Rejected);
    EXPECT_EQ(form.saver->refusal(), QStringLiteral("Payment is required before check-in."));
    EXPECT_FALSE(form.refusal->isHidden());
    EXPECT_EQ(form.name->text(), QStringLiteral("Ayesha Rahman"));
    EXPECT_TRUE(form.save->isEnabled());
    EXPECT_TRUE(form.cancel->isEnabled());

    // A second answer to the same save is dropped; a blank refusal shows the dialog's own sentence.
    form.pending(std::nullopt);
    EXPECT_TRUE(form.dialog.isVisible());
    form.start();
    EXPECT_TRUE(form.saver->refusal().isEmpty());
    form.pending(std::string("  "));
    EXPECT_EQ(form.saver->refusal(), QStringLiteral("Could not save."));

    form.start();
    form.pending(std::nullopt);
    EXPECT_FALSE(form.dialog.isVisible());
    EXPECT_EQ(form.dialog.result(), QDialog::Accepted);
}

TEST(InPlaceSave, AButtonDisabledBeforeTheSaveStaysDisabledAndALateAnswerAfterTheDialogIsGoneIsDropped) {
    InPlaceSave::Reply late;
    {
        SaveForm form;
        form.save->setEnabled(false);
        form.start();
        form.pending(std::string("Refused."));
        EXPECT_FALSE(form.save->isEnabled());
        EXPECT_TRUE(form.cancel->isEnabled());
        form.start();
        late = form.pending;
    }
    late(std::nullopt);  // must not touch the destroyed dialog
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
