#include "core/widgets/field_limits.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolTip>
#include <QVariant>

#include <algorithm>
#include <string>

#include "core/localization/app_language.h"
#include "core/localization/refusal_catalogue.h"
#include "core/widgets/localization_scope.h"

namespace shelvora::field_limits {
namespace {

constexpr const char* kNoticeProperty = "fieldLimitNotice";
constexpr const char* kBoundProperty = "fieldLimitCharacters";

std::size_t characterCount(const QString& text) {
    std::size_t count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text.at(i).isLowSurrogate()) ++count;
    }
    return count;
}

// What a field is held to: its bound and the label its sentence names (empty: the field's own
// accessible name or place-holder, read when the sentence is said).
struct FieldBound {
    std::size_t maxCharacters = 0;
    std::string label;
    bool search = false;
};

QString fieldOwnLabel(const QWidget* field) {
    if (!field->accessibleName().trimmed().isEmpty()) return field->accessibleName().trimmed();
    if (const auto* line = qobject_cast<const QLineEdit*>(field)) return line->placeholderText().trimmed();
    if (const auto* area = qobject_cast<const QPlainTextEdit*>(field)) return area->placeholderText().trimmed();
    return {};
}

// The sentence in the screen's language. A label given in code is English: another language
// names the field by its own (translated) accessible name when it has one.
QString boundSentence(const QWidget* field, const FieldBound& bound) {
    const AppLanguage language = appLanguageFromCode(LocalizationScope::currentLanguage());
    if (bound.search) return LocalizationScope::text(refusalText(language, RefusalCode::search_text_too_long));
    std::string label = bound.label;
    if (label.empty() || language != AppLanguage::English) {
        const QString own = fieldOwnLabel(field);
        if (!own.isEmpty()) label = own.toStdString();
    }
    const std::string max = field_bounds::groupedCount(static_cast<long long>(bound.maxCharacters));
    if (label.empty()) return LocalizationScope::text(refusalText(language, RefusalCode::text_too_long_unnamed, {{"max", max}}));
    return LocalizationScope::text(refusalText(language, RefusalCode::text_too_long, {{"label", label}, {"max", max}}));
}

void showNotice(QWidget* field, const QString& notice) {
    field->setProperty(kNoticeProperty, notice);
    field->setToolTip(notice);
    if (field->isVisible()) QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), notice, field);
}

void limitLineEdit(QLineEdit* field, FieldBound bound) {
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
        showNotice(field, boundSentence(field, bound));
    });
}

void limitTextArea(QPlainTextEdit* field, FieldBound bound) {
    if (!field) return;
    field->setProperty(kBoundProperty, QVariant::fromValue<qulonglong>(bound.maxCharacters));
    QObject::connect(field, &QPlainTextEdit::textChanged, field, [field, bound] {
        const QString text = field->toPlainText();
        if (characterCount(text) <= bound.maxCharacters) return;
        field->setPlainText(cutToCharacters(text, bound.maxCharacters));
        field->moveCursor(QTextCursor::End);
        showNotice(field, boundSentence(field, bound));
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
