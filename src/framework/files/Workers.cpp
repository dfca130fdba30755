/*
 * Runs tasks on jthreads, falling back to the caller's thread when no thread starts, and keeps the
 * first exception of any task in m_failure under m_mutex. wait() joins every thread before
 * rethrowing that failure.
 */
#include "framework/files/Workers.h"
#include "framework/files/FileFaults.h"
#include <cerrno>
#include <system_error>

namespace fw {

Workers::~Workers()
{
    // Clearing joins every jthread while the mutex and failure slot, which running tasks still
    // touch, exist.
    m_threads.clear();
}

void Workers::keepFailure()
{
    std::lock_guard lock(m_mutex);
    if (!m_failure)
        m_failure = std::current_exception();
}

void Workers::run(std::function<void()> task)
{
    // start() takes its own copy, so the task is still whole here when no thread was started.
    if (start(task))
        return;
    try {
        task();
    } catch (...) {
        keepFailure();
    }
}

bool Workers::start(std::function<void()> task)
{
    try {
        // The injected fault takes the same path as a real thread-creation failure, so the
        // fallback in run() is exercised.
        if (faults::inject(faults::Call::StartThread))
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        m_threads.emplace_back([this, task = std::move(task)] {
            try {
                faults::workerBegins();
                task();
            } catch (...) {
                keepFailure();
            }
        });
        return true;
    } catch (std::system_error const&) {
        return false;
    }
}

void Workers::wait()
{
    // Every thread is joined before the failure is read, so no task can store one afterwards.
    m_threads.clear();
    rethrowFailure();
}

void Workers::rethrowFailure()
{
    std::exception_ptr failure;
    {
        std::lock_guard lock(m_mutex);
        failure = m_failure;
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace fw
