#pragma once

#include <functional>

class QObject;

namespace shelvora {

// Runs `step` on the UI thread once the event under way has finished. Qt sends palette, style
// and language changes while it walks a list of widgets it took beforehand, so a change handler
// that deletes or replaces widgets must do it after that walk. Calls with the same `key` made
// before the queued run fold into it; nothing runs once `owner` is gone.
void runAfterRestyle(QObject* owner, const char* key, std::function<void()> step);

}  // namespace shelvora
