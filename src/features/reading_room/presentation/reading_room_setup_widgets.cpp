#include "features/reading_room/presentation/reading_room_setup_widgets.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/localization/reading_room_setup_texts.h"
#include "core/widgets/localization_scope.h"
#include "features/reading_room/presentation/reading_room_desk_widgets.h"
#include "core/widgets/field_limits.h"

namespace shelvora::reading_room_setup {
namespace {

// A card that answers a click and Enter/Space as one press.
class TappableCard : public QFrame {
public:
    TappableCard(std::function<void()> pressed, QWidget* parent) : QFrame(parent), _pressed(std::move(pressed)) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        QFrame::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) _pressed();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
            _pressed();
            return;
        }
        QFrame::keyPressEvent(event);
    }

private:
    std::function<void()> _pressed;
};

}  // namespace

const ReadingRoomSetupTexts& setupTexts() { return readingRoomSetupTexts(LocalizationScope::current().language()); }
QString setupText(std::string_view text) { return LocalizationScope::text(text); }

QWidget* labelledField(const QString& label, QLineEdit* field, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* caption = new QLabel(label, box);
    caption->setStyleSheet(QStringLiteral("QLabel { font-weight: 600; border: none; background: transparent; }"));
    caption->setBuddy(field);
    column->addWidget(caption);
    field->setParent(box);
    column->addWidget(field);
    return box;
}

QLineEdit* lineField(const QString& objectName, const QString& text, const QString& hint) {
    auto* field = new QLineEdit(text);
    field_limits::limitField(field, field_bounds::TextKind::Name);
    field->setObjectName(objectName);
    field->setPlaceholderText(hint);
    field->setClearButtonEnabled(false);
    // A squeezed layout would cut the padded text; the field keeps its own height.
    field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return field;
}

QCheckBox* switchRow(const QString& objectName, const QString& label, bool on) {
    auto* box = new QCheckBox(label);
    box->setObjectName(objectName);
    box->setChecked(on);
    box->setLayoutDirection(box->layoutDirection() == Qt::LeftToRight ? Qt::RightToLeft : Qt::LeftToRight);
    box->setStyleSheet(QStringLiteral("QCheckBox { spacing: 12px; padding: 6px 0; border: none; background: transparent; }"));
    return box;
}

QWidget* tappableCard(const QString& objectName, bool dark, std::function<void()> pressed, QWidget* parent,
                      bool styled) {
    auto* card = new TappableCard(std::move(pressed), parent);
    card->setObjectName(objectName);
    if (styled)
        card->setStyleSheet(reading_room_desk::subtleStyle(objectName, dark) +
                        QStringLiteral(" #%1 QLabel { border: none; background: transparent; }").arg(objectName));
    return card;
}

ReadingRoomSetupDialog::ReadingRoomSetupDialog(const QString& objectName, const QString& title, QWidget* parent)
    : QDialog(parent) {
    const ReadingRoomSetupTexts& t = setupTexts();
    setObjectName(objectName);
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setMinimumWidth(480);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(12);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("reading-room-dialog-title"));
    QFont font = heading->font();
    font = reading_room_desk::deskScaledFont(font, 1.3);
    font.setWeight(QFont::ExtraBold);
    heading->setFont(font);
    column->addWidget(heading);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    _content = new QVBoxLayout(body);
    _content->setContentsMargins(0, 0, 4, 0);
    _content->setSpacing(10);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    auto* buttons = new QDialogButtonBox(this);
    auto* cancel = buttons->addButton(setupText(t.cancel), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("reading-room-dialog-cancel"));
    auto* saveButton = buttons->addButton(setupText(t.save), QDialogButtonBox::AcceptRole);
    saveButton->setObjectName(QStringLiteral("reading-room-dialog-save"));
    saveButton->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveButton, &QPushButton::clicked, this, &ReadingRoomSetupDialog::save);
    column->addWidget(buttons);
}

void ReadingRoomSetupDialog::save() {
    if (_save && !_save()) return;
    accept();
}

}  // namespace shelvora::reading_room_setup

#include "moc_reading_room_setup_widgets.cpp"
