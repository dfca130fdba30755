#pragma once
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace fw {

// Shares a piece of work among threads. Each task runs on a thread of its own, or, when no
// thread can be had, at once on the calling thread. A task that throws (memory running out)
// does not end the program: the first failure is kept, and wait() throws it again on the
// calling thread once every thread has ended.
class Workers {
public:
    Workers() = default;
    // Waits for the threads; a failure that wait() did not pass on is dropped.
    ~Workers();
    Workers(Workers const&) = delete;
    Workers& operator=(Workers const&) = delete;

    // Runs the task on a new thread, or here at once when none can be had.
    void run(std::function<void()> task);
    // Runs the task on a new thread; false when none can be had, and the task has not run.
    bool start(std::function<void()> task);
    // Waits for every thread, then throws the first failure of a task, if any.
    void wait();
    // Throws the first failure of a task, if any, without waiting for the others.
    void rethrowFailure();

private:
    void keepFailure();

    std::mutex m_mutex;
    std::exception_ptr m_failure;
    std::vector<std::jthread> m_threads; // Last, so that the threads end before the rest goes.
};

} // namespace fw
