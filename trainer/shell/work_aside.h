// Long work off the window's thread: the window keeps handling its events
// (and so keeps painting) while the work runs, and the caller goes on where
// it was once the work has ended.
#pragma once

#include <QString>

#include <chrono>
#include <functional>

namespace lumora {

// Runs `work` on a worker thread and handles the calling thread's events
// until it has ended; `tick` runs on the calling thread every `interval`
// meanwhile.  `work` must not touch widgets.  An exception thrown by `work`
// is thrown again here.
void runAsideWhileEventsRun(const std::function<void()>& work, std::chrono::milliseconds interval,
                            const std::function<void()>& tick);

// An elapsed time as the wait label's neighbour shows it, in whole
// seconds: "0:42", "12:05", "1:02:03".
QString elapsedText(std::chrono::seconds elapsed);

}  // namespace lumora
