#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <utility>
#include <vector>

namespace shelvora {

// The required fields of an entry form under their focus keys, and Ctrl+Tab / Ctrl+Shift+Tab
// over them in screen order (top to bottom, then by reading direction), wrapping at both ends.
// Fields that are gone, hidden or disabled are skipped, so a former material type's fields are
// never visited.
class RequiredFieldNavigator : public QObject {
    Q_OBJECT
public:
    // Binds the two keys on `host` and everything inside it.
    explicit RequiredFieldNavigator(QWidget* host);

    // Registers (or replaces) the focus target of a key.
    void registerField(const QString& focusKey, QWidget* target);
    QWidget* targetFor(const QString& focusKey) const;
    // The targets that can take the focus now, in screen order.
    std::vector<QWidget*> visibleTargets() const;
    void focusRequiredField(bool backwards);

private:
    QWidget* _host;
    std::vector<std::pair<QString, QPointer<QWidget>>> _targets;
};

}  // namespace shelvora
