#pragma once

#include <chrono>
#include <functional>

#include "core/database/sqlite/store_shutdown.h"

class QGuiApplication;

namespace shelvora {

// The bound of the whole shutdown: a log-out or a system shutdown waits a few seconds at most.
inline constexpr std::chrono::milliseconds kShutdownBound{2000};

// The end of the window-close path, run once before main returns (the application and the UI
// tests): background passes are asked to stop, the UI's pool drops what has not started and waits
// (within the bound) for what runs, every background executor stops and is joined, then
// `releaseState` drops the application state (which may still use the store) and the core's
// shutdown closes the store (shutdownBackgroundWorkAndStore).
ShutdownOutcome shutdownApplication(const std::function<void()>& releaseState = {},
                                    std::chrono::milliseconds bound = kShutdownBound);

// The desktop session's end (commitDataRequest) quits as a closed window does, and every quit
// asks background passes to stop first (aboutToQuit).
void installSessionEndHandling(QGuiApplication& application);

// Asks the running application to quit the way closing its window does: background passes stop
// at their next safe point, the event loop ends, and main's shutdown follows. Used by the
// termination signals and the desktop session's end.
void quitLikeWindowClose();

}  // namespace shelvora
