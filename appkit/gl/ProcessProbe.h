#pragma once

namespace brisquel::appkit::process
{
/** Sends the null signal to a process: 0 when it may be signalled, otherwise the error
    number (ESRCH: no such process; EPERM: it exists but belongs to someone else). */
using NullSignal = int (*) (long long pid) noexcept;

/** This process's id. */
[[nodiscard]] long long currentId() noexcept;

/** Whether `pid` is an id the platform can hold that names one process: above 0 and
    within the platform's process-id type (0 and negative ids address process groups). */
[[nodiscard]] bool isSingleProcessId (long long pid) noexcept;

/** Whether the process `pid` still runs. An id that is not a single process's is never
    probed and counts as a process that no longer runs. */
[[nodiscard]] bool isRunning (long long pid) noexcept;

/** `isRunning` with the probe passed in, so that tests can see what is probed. */
[[nodiscard]] bool isRunning (long long pid, NullSignal probe) noexcept;
} // namespace brisquel::appkit::process
