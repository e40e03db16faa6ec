#pragma once

class QString;
class QWidget;

namespace shelvora {

// A warning box asking whether to go ahead with something that cannot be undone: "cancel" leaves
// it, "action" (shown as the destructive button) answers true.
bool confirmDestructive(QWidget* parent, const QString& title, const QString& question, const QString& cancel,
                        const QString& action);

}  // namespace shelvora
