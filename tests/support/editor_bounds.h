#pragma once

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

#include "core/widgets/field_limits.h"

namespace shelvora::testing {

// Where an editor sits, for a failure message: its object name (or class) and its named parents.
inline QString editorPath(const QWidget* editor) {
    QStringList parts;
    for (const QObject* at = editor; at && parts.size() < 4; at = at->parent()) {
        const QString name = at->objectName();
        parts.prepend(name.isEmpty() ? QString::fromLatin1(at->metaObject()->className()) : name);
    }
    return parts.join(QStringLiteral(" > "));
}

// The editors under `root` a librarian can type or paste into: read-only text, spin boxes' and
// combo boxes' own editors are left out.
inline std::vector<const QWidget*> typedEditors(const QWidget& root) {
    std::vector<const QWidget*> editors;
    for (const QLineEdit* line : root.findChildren<QLineEdit*>()) {
        if (line->isReadOnly() || qobject_cast<const QAbstractSpinBox*>(line->parentWidget()) ||
            qobject_cast<const QComboBox*>(line->parentWidget())) {
            continue;
        }
        editors.push_back(line);
    }
    for (const QPlainTextEdit* area : root.findChildren<QPlainTextEdit*>()) {
        if (!area->isReadOnly()) editors.push_back(area);
    }
    return editors;
}

// Those with no maximum of their own: neither the bound of the shared table nor a deliberate one
// of Qt's (a field with its store's own cap).
inline QStringList unboundedEditors(const QWidget& root) {
    QStringList found;
    for (const QWidget* editor : typedEditors(root)) {
        const auto* line = qobject_cast<const QLineEdit*>(editor);
        const bool qtCap = line && line->maxLength() < 32767;
        if (field_limits::fieldBound(editor) == 0 && !qtCap) found << editorPath(editor);
    }
    return found;
}

}  // namespace shelvora::testing
