/*
 * Hands the framework's file descriptors to one CLAP host and serves the framework's messages when
 * that host reports a descriptor ready or a timer fires. The static calls forward to one shared
 * object, which the first join creates and the last leave deletes. Attaching, losing the owning
 * host and a change in the descriptor set can each lead to synchronise, which brings the host's
 * registrations in line with what the framework wants. The client list, the owner and the
 * registered list are plain main-thread data; only resyncPending is written from elsewhere.
 */
#include "targets/clap/ClapEventLoop.h"

#include "appkit/support/JuceInternals.h"

#include <juce_events/juce_events.h>

#include <algorithm>

namespace verdell::clap
{
using brisquel::appkit::support::JuceInternals;

namespace
{
// Empty before the first join and after the last leave; returned by reference so that join can
// fill it and detach can empty it.
std::unique_ptr<ClapEventLoop>& loopHolder()
{
    static std::unique_ptr<ClapEventLoop> holder;
    return holder;
}

// One timer tick serves at most this many rounds of ready descriptors, so a flood of
// messages cannot keep the host's main thread from its own work.
constexpr int maximumRoundsPerTick = 64;

constexpr clap_posix_fd_flags_t watchedFlags = CLAP_POSIX_FD_READ | CLAP_POSIX_FD_ERROR;
} // namespace

void ClapEventLoop::join (const clap_plugin_t* plugin, const clap_host_t* host)
{
    auto& holder = loopHolder();
    // The constructor is private, so std::make_unique could not call it.
    if (holder == nullptr)
        holder.reset (new ClapEventLoop());
    holder->attach (plugin, host);
}

void ClapEventLoop::leave (const clap_plugin_t* plugin)
{
    if (auto& holder = loopHolder())
        holder->detach (plugin);
}

void ClapEventLoop::serveFd (int fd)
{
    if (auto& holder = loopHolder())
        holder->onFd (fd);
}

void ClapEventLoop::serveTimer()
{
    if (auto& holder = loopHolder())
        holder->onTimer();
}

ClapEventLoop::ClapEventLoop()
    : watcher (std::make_unique<JuceInternals::FdSetWatcher> ([this] { fdSetChanged(); }))
{
}

ClapEventLoop::~ClapEventLoop()
{
    // The watcher calls fdSetChanged on this object, so it goes first; a late callback could
    // otherwise register descriptors again after releaseAll.
    watcher.reset();
    releaseAll();
}

void ClapEventLoop::attach (const clap_plugin_t* plugin, const clap_host_t* host)
{
    Client client;
    client.plugin = plugin;
    client.host = host;
    if (host != nullptr && host->get_extension != nullptr)
        client.fds = static_cast<const clap_host_posix_fd_support_t*> (host->get_extension (host, CLAP_EXT_POSIX_FD_SUPPORT));
    // Both calls must exist, because synchronise and releaseAll use them without checking.
    if (client.fds != nullptr
        && (client.fds->register_fd == nullptr || client.fds->unregister_fd == nullptr))
        client.fds = nullptr;
    clients.push_back (client);

    if (ownerFds == nullptr)
        synchronise();
}

// For example, with A and B on the owning host H and C on host K, A's leaving moves nothing, while
// B's leaving moves the descriptors to K if it has fd support.
void ClapEventLoop::detach (const clap_plugin_t* plugin)
{
    const auto it = std::find_if (clients.begin(), clients.end(), [plugin] (const Client& c) { return c.plugin == plugin; });
    if (it == clients.end())
        return;

    // Instances may share one host; the descriptors move only when the last instance
    // of the owning host leaves.
    const bool wasOwner = ownerHost != nullptr && it->host == ownerHost
                       && std::none_of (clients.begin(), clients.end(), [&] (const Client& c)
                                        { return &c != &*it && c.host == ownerHost; });
    clients.erase (it);

    if (clients.empty())
    {
        loopHolder().reset(); // takes every descriptor back from the host
        // This object has just been deleted, so no member may be touched from here on.
        return;
    }
    if (wasOwner)
    {
        releaseAll();
        synchronise();
    }
}

void ClapEventLoop::onFd (int fd)
{
    JuceInternals::serveEventLoopFd (fd);
    JuceInternals::flushX11();
    if (resyncPending.exchange (false))
        synchronise();
}

void ClapEventLoop::onTimer()
{
    for (int round = 0; round < maximumRoundsPerTick; ++round)
        if (! JuceInternals::dispatchPendingMessages())
            break;
    JuceInternals::serveQueuedX11Events();
    if (resyncPending.exchange (false))
        synchronise();
}

void ClapEventLoop::fdSetChanged()
{
    // The set changes on the message thread when a window opens or closes; a change
    // from elsewhere waits for the next tick on the main thread.
    if (juce::MessageManager::existsAndIsCurrentThread())
        synchronise();
    else
        resyncPending = true;
}

// The result points into clients and is valid only until that list changes, so synchronise copies
// its fields at once.
const ClapEventLoop::Client* ClapEventLoop::chooseOwner() const
{
    for (const auto& client : clients)
        if (client.fds != nullptr)
            return &client;
    return nullptr;
}

void ClapEventLoop::releaseAll()
{
    if (ownerFds != nullptr)
        for (const auto fd : registered)
            ownerFds->unregister_fd (ownerHost, fd);
    registered.clear();
    ownerHost = nullptr;
    ownerFds = nullptr;
}

// With 5 and 9 registered and 9 and 12 wanted, 5 is unregistered, 9 is left alone and 12 is added.
// Both lists stay sorted for the binary searches. A descriptor the host refuses is not recorded,
// so it is tried again on the next call and not unregistered later.
void ClapEventLoop::synchronise()
{
    if (ownerFds == nullptr)
    {
        const auto* owner = chooseOwner();
        if (owner == nullptr)
            return;
        ownerHost = owner->host;
        ownerFds = owner->fds;
    }

    auto wanted = JuceInternals::eventLoopFds();
    std::sort (wanted.begin(), wanted.end());

    std::vector<int> kept;
    for (const auto fd : registered)
    {
        if (std::binary_search (wanted.begin(), wanted.end(), fd))
            kept.push_back (fd);
        else
            ownerFds->unregister_fd (ownerHost, fd);
    }
    for (const auto fd : wanted)
        if (! std::binary_search (kept.begin(), kept.end(), fd) && ownerFds->register_fd (ownerHost, fd, watchedFlags))
            kept.insert (std::upper_bound (kept.begin(), kept.end(), fd), fd);
    registered = std::move (kept);
}
} // namespace verdell::clap
