/*
 * Tells whether a process id still names a running process. The public check hands the platform's
 * probe to the overload that does the work, which refuses unusable ids before probing and then
 * reads the probe's result by platform.
 */
#include "appkit/gl/ProcessProbe.h"

#include <juce_core/juce_core.h>

#include <limits>

#if JUCE_WINDOWS
 #include <windows.h>
#else
 #include <cerrno>
 #include <csignal>
 #include <sys/types.h>
 #include <unistd.h>
#endif

namespace brisquel::appkit::process
{
namespace
{
   #if JUCE_WINDOWS
    using NativeId = DWORD;
   #else
    using NativeId = pid_t;
   #endif

    int sendNullSignal (long long pid) noexcept
    {
       #if JUCE_WINDOWS
        // A process that cannot be opened for synchronisation, or whose zero-time wait does
        // not time out, no longer runs.
        const auto handle = ::OpenProcess (SYNCHRONIZE, FALSE, (NativeId) pid);
        if (handle == nullptr)
            return 1;
        const auto waited = ::WaitForSingleObject (handle, 0);
        ::CloseHandle (handle);
        return waited == WAIT_TIMEOUT ? 0 : 1;
       #else
        return ::kill ((NativeId) pid, 0) == 0 ? 0 : errno;
       #endif
    }
} // namespace

long long currentId() noexcept
{
   #if JUCE_WINDOWS
    return (long long) ::GetCurrentProcessId();
   #else
    return (long long) ::getpid();
   #endif
}

bool isSingleProcessId (long long pid) noexcept
{
    return pid > 0 && pid <= (long long) std::numeric_limits<NativeId>::max();
}

bool isRunning (long long pid) noexcept
{
    return isRunning (pid, sendNullSignal);
}

bool isRunning (long long pid, NullSignal probe) noexcept
{
    // Checked before the probe narrows the id to the native type, where too large a value could
    // turn into another process's id.
    if (! isSingleProcessId (pid) || probe == nullptr)
        return false;

    const int error = probe (pid);
   #if JUCE_WINDOWS
    // The Windows probe answers only 0 or 1, so no other error can mean running.
    return error == 0;
   #else
    return error == 0 || error == EPERM;
   #endif
}
} // namespace brisquel::appkit::process
