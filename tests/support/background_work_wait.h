#pragma once

#include <gtest/gtest.h>

#include <QThreadPool>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/widgets/async_task.h"

namespace shelvora::testing {

// Waits for the screens' background calls at most `bound`. Past it the test fails naming what
// still runs, and the process ends there: tearing the state down under running work would only
// crash later, and a stuck call would otherwise hold the entry until its time-out names nothing.
inline void waitForScreenWork(std::chrono::seconds bound = std::chrono::seconds(30)) {
    if (QThreadPool::globalInstance()->waitForDone(static_cast<int>(std::chrono::milliseconds(bound).count()))) return;
    std::string names;
    for (const auto& name : runningBackgroundCalls()) names += (names.empty() ? "" : ", ") + name;
    if (names.empty()) names = "work of Qt's own on the pool";
    const std::string message =
        "Background work still ran " + std::to_string(bound.count()) + " s after the test: " + names;
    ADD_FAILURE() << message;
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(nullptr);
    std::_Exit(1);
}

}  // namespace shelvora::testing
