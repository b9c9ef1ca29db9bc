/*
 * Serves scripted HTTP answers on the loopback address, so that code making real requests can be
 * tested without a network. The constructor binds a free port and starts one thread, which accepts
 * clients one at a time, records each request head, asks the handler for a reply and sends it.
 * Every wait is a short poll, so the thread soon notices the stop flag or the end of its lifetime.
 * The recorded heads are shared with the test's thread under a lock. A second type holds a port on
 * which connections are refused.
 */
#include "tests/appkit/updates/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace verdell::test
{
namespace
{
constexpr int pollStepMs = 20;
// Tested before each read, so a client that never finishes its head is dropped soon after this
// size.
constexpr std::size_t maxHeadBytes = 64 * 1024;

// Binds a TCP socket to 127.0.0.1 on a free port; returns the socket (or −1) and the port.
int bindLoopback (int& port)
{
    const int s = ::socket (AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return -1;

    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    // Port 0 lets the system choose a free one; getsockname() then reads back which it was.
    address.sin_port = 0;
    socklen_t length = sizeof (address);
    if (::bind (s, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
        || ::getsockname (s, reinterpret_cast<sockaddr*> (&address), &length) != 0)
    {
        ::close (s);
        return -1;
    }
    port = ntohs (address.sin_port);
    return s;
}

bool sendAll (int client, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size())
    {
        // send() may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed
        // connection into an error return, where SIGPIPE would end the test process.
        const auto n = ::send (client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += (std::size_t) n;
    }
    return true;
}

// Waits up to one poll step for `client` to be readable; true when it is.
bool readable (int client)
{
    pollfd p { client, POLLIN, 0 };
    // A closed connection also counts as readable; the recv() that follows then returns 0.
    return ::poll (&p, 1, pollStepMs) > 0;
}
} // namespace

LocalHttpServer::LocalHttpServer (Handler handlerToUse, int lifetimeMs)
    : handler (std::move (handlerToUse))
{
    listenSocket = bindLoopback (port);
    if (listenSocket >= 0 && ::listen (listenSocket, 8) != 0)
    {
        ::close (listenSocket);
        listenSocket = -1;
    }
    if (listenSocket >= 0)
        thread = std::thread ([this, lifetimeMs] { serve (lifetimeMs); });
}

LocalHttpServer::~LocalHttpServer()
{
    // The order matters: the flag ends the loop, join() waits for it, and only then is the socket
    // closed, since the thread uses it until it returns.
    stopping.store (true);
    if (thread.joinable())
        thread.join();
    if (listenSocket >= 0)
        ::close (listenSocket);
}

std::string LocalHttpServer::url (const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string (port) + path;
}

std::vector<std::string> LocalHttpServer::requests() const
{
    // Returns a copy made under the lock, so the caller can read it while the server adds more.
    const std::lock_guard<std::mutex> hold (lock);
    return heads;
}

// Without a length the client can find the end of the body only by the connection closing. The
// head carries no final blank line, because answer() adds it.
LocalHttpServer::Reply LocalHttpServer::ok (const std::string& body, bool withLength)
{
    Reply reply;
    reply.head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close";
    if (withLength)
        reply.head += "\r\nContent-Length: " + std::to_string (body.size());
    reply.body = body;
    return reply;
}

void LocalHttpServer::serve (int lifetimeMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (lifetimeMs);
    const std::function<bool()> timeLeft = [this, end] {
        return ! stopping.load() && std::chrono::steady_clock::now() < end;
    };

    while (timeLeft())
    {
        if (! readable (listenSocket))
            continue;
        const int client = ::accept (listenSocket, nullptr, nullptr);
        if (client < 0)
            continue;
        answer (client, timeLeft);
        ::close (client);
    }
}

void LocalHttpServer::answer (int client, const std::function<bool()>& timeLeft)
{
    std::string head;
    char buffer[4096];
    // The blank line may arrive split over two reads, so the search covers everything received so
    // far.
    while (head.find ("\r\n\r\n") == std::string::npos)
    {
        if (! timeLeft() || head.size() > maxHeadBytes)
            return;
        if (! readable (client))
            continue;
        const auto n = ::recv (client, buffer, sizeof (buffer), 0);
        if (n <= 0)
            return;
        head.append (buffer, (std::size_t) n);
    }
    head.resize (head.find ("\r\n\r\n"));

    // "GET /path HTTP/1.1"
    const auto firstSpace = head.find (' ');
    const auto secondSpace = head.find (' ', firstSpace + 1);
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so two characters from 4 give "/a". Without
    // a second space the rest of the line is taken.
    const auto path = firstSpace == std::string::npos ? std::string() : head.substr (firstSpace + 1, secondSpace - firstSpace - 1);
    {
        const std::lock_guard<std::mutex> hold (lock);
        heads.push_back (head);
    }

    // The handler runs on the server's thread and outside the lock, so it may call requests(),
    // which already includes this one.
    const auto reply = handler (path);
    if (! sendAll (client, reply.head + "\r\n\r\n" + reply.body))
        return;
    ++answeredCount;

    // A stalled answer: keep the connection until the client gives up or closes it.
    while (reply.holdOpen && timeLeft())
        if (readable (client) && ::recv (client, buffer, sizeof (buffer), 0) <= 0)
            return;
}

RefusingPort::RefusingPort()
{
    // The socket is bound but never listens, so connections are refused, and holding it keeps the
    // port from being given to another program.
    socketHandle = bindLoopback (port);
}

RefusingPort::~RefusingPort()
{
    if (socketHandle >= 0)
        ::close (socketHandle);
}

std::string RefusingPort::url (const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string (port) + path;
}
} // namespace verdell::test
