#pragma once

#include <QString>

#include <cstddef>
#include <string_view>

#include "core/utils/field_bounds.h"

class QLineEdit;
class QPlainTextEdit;
class QWidget;

// Holds a text field to the bound of its kind from the one table of bounds. Qt's own maximum
// counts UTF-16 units and cuts a paste without a word (at 32,767 by default); here the bound is
// in characters as the services count them, and a paste that runs over is cut at the bound and
// the field's sentence shown beside it in the screen's language ("Guest name cannot exceed 255
// characters.").
namespace shelvora::field_limits {

void limitField(QLineEdit* field, std::string_view label, field_bounds::TextKind kind);
void limitField(QLineEdit* field, std::string_view label, std::size_t maxCharacters);
void limitField(QPlainTextEdit* field, std::string_view label, field_bounds::TextKind kind);
void limitField(QPlainTextEdit* field, std::string_view label, std::size_t maxCharacters);
// The same for a field whose label is its accessible name (else the caption its layout shows
// above it or beside it in a form, else its place-holder), as shown in the screen's language when
// the sentence is said. A label given in code names the field in English; another language names
// it the same way.
void limitField(QLineEdit* field, field_bounds::TextKind kind);
void limitField(QPlainTextEdit* field, field_bounds::TextKind kind);
// A search box: 500 characters, and the search sentence when a paste runs over.
void limitSearchField(QLineEdit* field);

// The bound in characters the field was given here; 0 when it was given none.
std::size_t fieldBound(const QWidget* field);

// The sentence last shown for the field when an edit was cut; empty when none was.
QString cutNotice(const QWidget* field);

// The first `maxCharacters` characters (code points) of the text; a surrogate pair is never split.
QString cutToCharacters(const QString& text, std::size_t maxCharacters);

}  // namespace shelvora::field_limits
