#pragma once

#include <chrono>

namespace shelvora {

// Starts this executable again, without arguments and with no shell in between, and asks the
// running one to quit. The new process is told which process to wait for, so it starts only once
// this one has let go of the data folder. Throws StateError when the new process could not be
// started; the running one then goes on.
void restartApplication();

// In a process that restartApplication started: waits until the process that started it has
// ended, at most `limit`, then goes on in any case. Does nothing in any other process.
void waitForRestartedPredecessor(std::chrono::milliseconds limit = std::chrono::seconds(20));

}  // namespace shelvora
