#pragma once

// Runs a piece of work that might never return (a load or a close waiting on a thread) so that
// a hang fails the test that waits for it instead of stopping the whole suite.

#include <QTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

// Runs work on a thread of its own and tells whether it returned within limit; the event loop
// turns meanwhile. Work that has not returned is left running on its thread, with everything it
// captured: it must own its state (hold it by shared pointer), never point into the caller's
// frame. QTest's checks are not for other threads, so work records what it saw for the caller
// to check once it has returned.
inline bool returnsWithin(std::function<void()> work, std::chrono::milliseconds limit)
{
    const auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread([work = std::move(work), done] {
        work();
        done->store(true);
    }).detach();
    return QTest::qWaitFor([&done] { return done->load(); }, int(limit.count()));
}
