#pragma once

#include "appkit/support/JuceInternals.h"
#include "targets/clap/ClapApi.h"

#include <atomic>
#include <memory>
#include <vector>

namespace verdell::clap
{
/** Runs the framework's Linux message loop inside the host's main-thread loop.

    On Linux the framework waits on a few file descriptors (its message queue's socket,
    the X server connection once a window exists). In a CLAP host nobody else polls
    them, so the descriptors are handed to the host's POSIX fd support and served when
    the host reports them ready, and each instance's timer drains whatever is pending
    (which also covers hosts without fd support). One host reactor serves the whole
    library: the descriptors go to the first attached instance whose host offers fd
    support, and move to the next one when that instance goes away.

    Everything here runs on the host's main thread, which is the framework's message
    thread. */
class ClapEventLoop
{
public:
    /** An instance joins (on the main thread, after the framework is initialised on
        it). The first one creates the library's loop. */
    static void join (const clap_plugin_t* plugin, const clap_host_t* host);

    /** An instance leaves (before it shuts the framework down). When the last one
        leaves, every descriptor is taken back from the host and the loop is deleted. */
    static void leave (const clap_plugin_t* plugin);

    /** The host reports a ready descriptor. */
    static void serveFd (int fd);

    /** An instance's timer fired: serve pending messages and events. */
    static void serveTimer();

    /** Takes every descriptor back from the host. */
    ~ClapEventLoop();

private:
    struct Client
    {
        const clap_plugin_t* plugin = nullptr;
        const clap_host_t* host = nullptr;
        const clap_host_posix_fd_support_t* fds = nullptr;
    };

    ClapEventLoop();
    void attach (const clap_plugin_t* plugin, const clap_host_t* host);
    void detach (const clap_plugin_t* plugin);
    void onFd (int fd);
    void onTimer();
    void fdSetChanged();
    void synchronise();
    void releaseAll();
    [[nodiscard]] const Client* chooseOwner() const;

    std::vector<Client> clients;
    std::vector<int> registered;
    const clap_host_t* ownerHost = nullptr;
    const clap_host_posix_fd_support_t* ownerFds = nullptr;
    std::atomic<bool> resyncPending { false };
    std::unique_ptr<brisquel::appkit::support::JuceInternals::FdSetWatcher> watcher;
};
} // namespace verdell::clap
