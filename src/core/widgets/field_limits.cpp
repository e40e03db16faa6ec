#include "core/widgets/field_limits.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <string>

#include "core/localization/app_language.h"
#include "core/localization/refusal_catalogue.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/required_field_label.h"

namespace shelvora::field_limits {
namespace {

constexpr const char* kNoticeProperty = "fieldLimitNotice";
constexpr const char* kBoundProperty = "fieldLimitCharacters";
constexpr const char* kCardProperty = "fieldLimitNoticeCard";
constexpr const char* kCardInFlowProperty = "fieldLimitNoticeInFlow";

std::size_t characterCount(const QString& text) {
    std::size_t count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text.at(i).isLowSurrogate()) ++count;
    }
    return count;
}

// What a field is held to: its bound and the label its sentence names (empty: the field's own
// accessible name, caption or place-holder, read when the sentence is said).
struct LimitedFieldBound {
    std::size_t maxCharacters = 0;
    std::string label;
    bool search = false;
};

// The caption a layout shows for the field: a form row's label, else the caption just above it
// (a label, or the required-field label) in the layout that holds it.
QString limitCaptionText(const QWidget* caption) {
    if (caption->objectName() == QLatin1String("field-limit-notice")) return {};
    if (const auto* label = qobject_cast<const QLabel*>(caption)) return label->text().trimmed();
    if (const auto* required = qobject_cast<const RequiredFieldLabel*>(caption)) return required->text().trimmed();
    return {};
}

QString limitLayoutCaption(QLayout* layout, const QWidget* field) {
    if (!layout) return {};
    if (auto* form = qobject_cast<QFormLayout*>(layout)) {
        if (const QWidget* label = form->labelForField(const_cast<QWidget*>(field))) return limitCaptionText(label);
    }
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == field) return i > 0 && layout->itemAt(i - 1)->widget() ? limitCaptionText(layout->itemAt(i - 1)->widget()) : QString();
        if (const QString found = limitLayoutCaption(item->layout(), field); !found.isEmpty()) return found;
    }
    return {};
}

QString limitFieldOwnLabel(const QWidget* field) {
    if (!field->accessibleName().trimmed().isEmpty()) return field->accessibleName().trimmed();
    if (field->parentWidget()) {
        if (const QString caption = limitLayoutCaption(field->parentWidget()->layout(), field); !caption.isEmpty()) return caption;
    }
    if (const auto* line = qobject_cast<const QLineEdit*>(field)) return line->placeholderText().trimmed();
    if (const auto* area = qobject_cast<const QPlainTextEdit*>(field)) return area->placeholderText().trimmed();
    return {};
}

// The sentence in the screen's language. A label given in code is English: another language
// names the field by its own (translated) accessible name when it has one.
QString limitBoundSentence(const QWidget* field, const LimitedFieldBound& bound) {
    const AppLanguage language = appLanguageFromCode(LocalizationScope::currentLanguage());
    if (bound.search) return LocalizationScope::text(refusalText(language, RefusalCode::search_text_too_long));
    std::string label = bound.label;
    if (label.empty() || language != AppLanguage::English) {
        const QString own = limitFieldOwnLabel(field);
        if (!own.isEmpty()) label = own.toStdString();
    }
    const std::string max = field_bounds::groupedCount(static_cast<long long>(bound.maxCharacters));
    if (label.empty()) return LocalizationScope::text(refusalText(language, RefusalCode::text_too_long_unnamed, {{"max", max}}));
    return LocalizationScope::text(refusalText(language, RefusalCode::text_too_long, {{"label", label}, {"max", max}}));
}

constexpr int kNoticeShownMs = 6000;

enum class NoticeCardPlacing { Absent, Within, Placed, TooFar };

// A row may end a little below the field (a button beside it); a stack of pages or a whole
// scrolling panel ends much further, and the card would land far from the field.
constexpr int kNoticeFlowReach = 48;

// Puts the card into the column that holds the field, right under it (or under the row that
// holds it), so that what follows moves down instead of being covered. Answers whether the
// layout holds the field and whether the card went in. `fieldBottom` is in the coordinates of
// the widget the layout lays out.
NoticeCardPlacing placeNoticeCardAfter(QLayout* layout, const QWidget* target, QLabel* card, int fieldBottom) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        bool here = item->widget() == target;
        if (!here && item->layout()) {
            const NoticeCardPlacing inner = placeNoticeCardAfter(item->layout(), target, card, fieldBottom);
            if (inner == NoticeCardPlacing::Placed || inner == NoticeCardPlacing::TooFar) return inner;
            here = inner == NoticeCardPlacing::Within;
        }
        if (!here) continue;
        if (item->geometry().bottom() - fieldBottom > kNoticeFlowReach) return NoticeCardPlacing::TooFar;
        if (auto* box = qobject_cast<QBoxLayout*>(layout);
            box && (box->direction() == QBoxLayout::TopToBottom || box->direction() == QBoxLayout::BottomToTop)) {
            box->insertWidget(box->direction() == QBoxLayout::TopToBottom ? i + 1 : i, card, 0, Qt::AlignLeft);
            return NoticeCardPlacing::Placed;
        }
        if (auto* form = qobject_cast<QFormLayout*>(layout)) {
            int row = 0;
            QFormLayout::ItemRole role = QFormLayout::FieldRole;
            form->getItemPosition(i, &row, &role);
            form->insertRow(row + 1, card);
            return NoticeCardPlacing::Placed;
        }
        return NoticeCardPlacing::Within;
    }
    return NoticeCardPlacing::Absent;
}

// The nearest column up from the field, across the widgets that hold it, takes the card.
bool placeNoticeCardInFlow(QWidget* field, QLabel* card) {
    for (const QWidget* held = field; held && !held->isWindow(); held = held->parentWidget()) {
        QWidget* holder = held->parentWidget();
        if (!holder || !holder->layout()) continue;
        const int fieldBottom = field->mapTo(holder, QPoint(0, field->height())).y();
        const NoticeCardPlacing placing = placeNoticeCardAfter(holder->layout(), held, card, fieldBottom);
        if (placing == NoticeCardPlacing::Placed) return true;
        if (placing == NoticeCardPlacing::TooFar) return false;
    }
    return false;
}

// Whether the rectangle (in the window's coordinates) would hide a visible caption, field or
// button other than the field itself.
bool noticeCardWouldCover(QWidget* window, const QWidget* field, const QLabel* card, const QRect& area) {
    for (QWidget* other : window->findChildren<QWidget*>()) {
        if (other == card || !other->isVisible() || other == field || other->isAncestorOf(field) ||
            field->isAncestorOf(other)) {
            continue;
        }
        const bool leaf = std::none_of(other->children().cbegin(), other->children().cend(), [](const QObject* child) {
            return child->isWidgetType() && static_cast<const QWidget*>(child)->isVisible();
        });
        if (!leaf && !qobject_cast<QLabel*>(other) && !qobject_cast<QLineEdit*>(other)) continue;
        if (QRect(other->mapTo(window, QPoint(0, 0)), other->size()).intersects(area)) return true;
    }
    return false;
}

// Where no column holds the field: the card floats under it, or above it when that would cover
// something and above would not.
void floatNoticeCard(QWidget* field, QLabel* card, int width) {
    QWidget* window = field->window();
    if (card->parentWidget() != window) card->setParent(window);
    const int height = card->height();
    const QPoint origin = field->mapTo(window, QPoint(field->isRightToLeft() ? field->width() - width : 0, 0));
    const int x = std::clamp(origin.x(), 0, std::max(0, window->width() - width));
    const int below = std::min(origin.y() + field->height() + 2, std::max(0, window->height() - height));
    const int above = std::max(0, origin.y() - height - 2);
    const bool belowCovers = noticeCardWouldCover(window, field, card, QRect(x, below, width, height));
    const bool aboveCovers = noticeCardWouldCover(window, field, card, QRect(x, above, width, height));
    card->move(x, belowCovers && !aboveCovers ? above : below);
    card->raise();
}

QLabel* noticeCardOf(QWidget* field) {
    auto* card = qobject_cast<QLabel*>(field->property(kCardProperty).value<QObject*>());
    if (card) return card;
    card = new QLabel;
    card->setObjectName(QStringLiteral("field-limit-notice"));
    card->setWordWrap(true);
    card->setAttribute(Qt::WA_TransparentForMouseEvents);
    card->setFocusPolicy(Qt::NoFocus);
    field->setProperty(kCardProperty, QVariant::fromValue<QObject*>(card));
    QObject::connect(card, &QObject::destroyed, field, [field] { field->setProperty(kCardProperty, QVariant()); });
    // The field going first takes the card with it, wherever it sits.
    QObject::connect(field, &QObject::destroyed, card, &QObject::deleteLater);
    if (placeNoticeCardInFlow(field, card)) {
        card->setProperty(kCardInFlowProperty, true);
    } else {
        card->setParent(field->window());
    }
    return card;
}

// The sentence in a small card just under the field, inside its window, for a few seconds. A
// tool tip would be a window of its own, drawn black on X11 without a compositor.
void showNoticeCard(QWidget* field, const QString& notice) {
    QWidget* window = field->window();
    if (!window || window == field) return;
    QLabel* card = noticeCardOf(field);
    const bool dark = AppTheme::isDarkActive();
    card->setStyleSheet(dark ? QStringLiteral("QLabel{color:#ffb4ab;background:#3b1d1b;border:1px solid #ffb4ab;"
                                              "border-radius:6px;padding:4px 8px;font-size:12px;}")
                             : QStringLiteral("QLabel{color:#b3261e;background:#fdecea;border:1px solid #e8a39c;"
                                              "border-radius:6px;padding:4px 8px;font-size:12px;}"));
    card->setText(notice);
    card->setLayoutDirection(field->layoutDirection());
    card->setAlignment(field->isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft);
    QWidget* room = card->parentWidget() ? card->parentWidget() : window;
    const int width = std::max(160, std::min(field->width(), room->width() - 16));
    card->ensurePolished();  // the style sheet's padding and border count in the height
    card->setFixedWidth(width);
    card->setFixedHeight(std::max(card->heightForWidth(width), card->sizeHint().height()));
    if (!card->property(kCardInFlowProperty).toBool()) floatNoticeCard(field, card, width);
    card->show();
    // Each cut shows the card anew; the last one's timer hides it.
    const int shown = card->property("shownCount").toInt() + 1;
    card->setProperty("shownCount", shown);
    QTimer::singleShot(kNoticeShownMs, card, [card = QPointer<QLabel>(card), shown] {
        if (card && card->property("shownCount").toInt() == shown) card->hide();
    });
}

void showNotice(QWidget* field, const QString& notice) {
    field->setProperty(kNoticeProperty, notice);
    field->setToolTip(notice);
    if (field->isVisible()) showNoticeCard(field, notice);
}

void limitLineEdit(QLineEdit* field, LimitedFieldBound bound) {
    if (!field) return;
    field->setProperty(kBoundProperty, QVariant::fromValue<qulonglong>(bound.maxCharacters));
    // Qt's maximum stays above the bound (a character may take two UTF-16 units) so that the cut
    // below, which can say so, is the one that acts.
    field->setMaxLength(static_cast<int>(std::min<std::size_t>(bound.maxCharacters * 2, 32767)));
    QObject::connect(field, &QLineEdit::textChanged, field, [field, bound](const QString& text) {
        if (characterCount(text) <= bound.maxCharacters) return;
        const QString kept = cutToCharacters(text, bound.maxCharacters);
        field->setText(kept);
        field->setCursorPosition(static_cast<int>(kept.size()));
        showNotice(field, limitBoundSentence(field, bound));
    });
}

void limitTextArea(QPlainTextEdit* field, LimitedFieldBound bound) {
    if (!field) return;
    field->setProperty(kBoundProperty, QVariant::fromValue<qulonglong>(bound.maxCharacters));
    QObject::connect(field, &QPlainTextEdit::textChanged, field, [field, bound] {
        const QString text = field->toPlainText();
        if (characterCount(text) <= bound.maxCharacters) return;
        field->setPlainText(cutToCharacters(text, bound.maxCharacters));
        field->moveCursor(QTextCursor::End);
        showNotice(field, limitBoundSentence(field, bound));
    });
}

}  // namespace

QString cutToCharacters(const QString& text, std::size_t maxCharacters) {
    std::size_t count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isLowSurrogate()) continue;
        if (count++ == maxCharacters) return text.left(i);
    }
    return text;
}

void limitField(QLineEdit* field, std::string_view label, std::size_t maxCharacters) {
    limitLineEdit(field, {maxCharacters, std::string(label)});
}

void limitField(QLineEdit* field, std::string_view label, field_bounds::TextKind kind) {
    limitField(field, label, field_bounds::maxCharacters(kind));
}

void limitField(QLineEdit* field, field_bounds::TextKind kind) { limitField(field, {}, kind); }

void limitSearchField(QLineEdit* field) {
    limitLineEdit(field, {field_bounds::maxCharacters(field_bounds::TextKind::Search), {}, true});
}

void limitField(QPlainTextEdit* field, std::string_view label, std::size_t maxCharacters) {
    limitTextArea(field, {maxCharacters, std::string(label)});
}

void limitField(QPlainTextEdit* field, std::string_view label, field_bounds::TextKind kind) {
    limitField(field, label, field_bounds::maxCharacters(kind));
}

void limitField(QPlainTextEdit* field, field_bounds::TextKind kind) { limitField(field, {}, kind); }

std::size_t fieldBound(const QWidget* field) {
    return field ? static_cast<std::size_t>(field->property(kBoundProperty).toULongLong()) : 0;
}

QString cutNotice(const QWidget* field) {
    return field ? field->property(kNoticeProperty).toString() : QString();
}

}  // namespace shelvora::field_limits
