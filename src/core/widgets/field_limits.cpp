#include "core/widgets/field_limits.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolTip>
#include <QVariant>

#include <algorithm>
#include <string>

namespace shelvora::field_limits {
namespace {

constexpr const char* kNoticeProperty = "fieldLimitNotice";

std::size_t characterCount(const QString& text) {
    std::size_t count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text.at(i).isLowSurrogate()) ++count;
    }
    return count;
}

void showNotice(QWidget* field, const QString& notice) {
    field->setProperty(kNoticeProperty, notice);
    field->setToolTip(notice);
    if (field->isVisible()) QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), notice, field);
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

namespace {

void limitLineEdit(QLineEdit* field, std::size_t maxCharacters, const QString& sentence) {
    if (!field) return;
    // Qt's maximum stays above the bound (a character may take two UTF-16 units) so that the cut
    // below, which can say so, is the one that acts.
    field->setMaxLength(static_cast<int>(std::min<std::size_t>(maxCharacters * 2, 32767)));
    QObject::connect(field, &QLineEdit::textChanged, field, [field, maxCharacters, sentence](const QString& text) {
        if (characterCount(text) <= maxCharacters) return;
        const QString kept = cutToCharacters(text, maxCharacters);
        field->setText(kept);
        field->setCursorPosition(static_cast<int>(kept.size()));
        showNotice(field, sentence);
    });
}

}  // namespace

void limitField(QLineEdit* field, std::string_view label, std::size_t maxCharacters) {
    limitLineEdit(field, maxCharacters, QString::fromStdString(field_bounds::lengthSentence(label, maxCharacters)));
}

void limitSearchField(QLineEdit* field) {
    limitLineEdit(field, field_bounds::maxCharacters(field_bounds::TextKind::Search),
                  QString::fromStdString(std::string(field_bounds::searchSentence())));
}

void limitField(QLineEdit* field, std::string_view label, field_bounds::TextKind kind) {
    limitField(field, label, field_bounds::maxCharacters(kind));
}

void limitField(QPlainTextEdit* field, std::string_view label, field_bounds::TextKind kind) {
    if (!field) return;
    const std::size_t maxCharacters = field_bounds::maxCharacters(kind);
    const QString sentence = QString::fromStdString(field_bounds::lengthSentence(label, maxCharacters));
    QObject::connect(field, &QPlainTextEdit::textChanged, field, [field, maxCharacters, sentence] {
        const QString text = field->toPlainText();
        if (characterCount(text) <= maxCharacters) return;
        field->setPlainText(cutToCharacters(text, maxCharacters));
        field->moveCursor(QTextCursor::End);
        showNotice(field, sentence);
    });
}

QString cutNotice(const QWidget* field) {
    return field ? field->property(kNoticeProperty).toString() : QString();
}

}  // namespace shelvora::field_limits
