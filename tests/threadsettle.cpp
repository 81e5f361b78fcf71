// Linked into every test in a sanitizer build.
//
// The test library runs each test under a watchdog thread. Its owner waits for that thread to
// finish, but the thread's last teardown (releasing its per-thread data) can still be running
// when the process exits, and the leak checker, which runs after static destructors, then
// reports that data as lost. Before the check, give threads that are already ending a moment to
// be gone. A thread that stays longer is left alone: the check then sees what it holds.

#include <dirent.h>

#include <chrono>
#include <thread>

namespace {

int threadCount()
{
    DIR* dir = opendir("/proc/self/task");
    if (!dir)
        return 1;
    int count = 0;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] != '.')
            ++count;
    }
    closedir(dir);
    return count;
}

struct SettleThreadsAtExit
{
    ~SettleThreadsAtExit()
    {
        using namespace std::chrono_literals;
        const auto deadline = std::chrono::steady_clock::now() + 500ms;
        while (threadCount() > 1 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
    }
};

// Constructed after the sanitizer runtime has set up its exit check, so destroyed before it.
const SettleThreadsAtExit settleThreadsAtExit;

} // namespace
