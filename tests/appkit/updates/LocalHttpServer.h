#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace verdell::test
{
/** A small HTTP server on 127.0.0.1 for tests of the transport: one connection at a time,
    answers chosen by request path, each connection closed after its answer. Every loop is
    bounded; the server stops when destroyed, or by itself after `lifetimeMs`. */
class LocalHttpServer
{
public:
    /** One answer. */
    struct Reply
    {
        std::string head;      ///< status line and header lines, joined by CR LF, without the blank line
        std::string body;      ///< bytes sent after the head
        bool holdOpen = false; ///< keep the connection open afterwards, until the client leaves
    };

    /** Chooses the answer for a request path. Runs on the server's thread. */
    using Handler = std::function<Reply (const std::string& path)>;

    explicit LocalHttpServer (Handler handler, int lifetimeMs = 60000);
    ~LocalHttpServer();

    /** Whether the server is listening. */
    [[nodiscard]] bool isListening() const noexcept { return listenSocket >= 0; }

    /** "http://127.0.0.1:<port>" followed by `path`. */
    [[nodiscard]] std::string url (const std::string& path) const;

    /** The heads of the requests received so far, in order. */
    [[nodiscard]] std::vector<std::string> requests() const;

    /** How many answers have been sent completely. */
    [[nodiscard]] int answered() const noexcept { return answeredCount.load(); }

    /** A 200 answer with a Content-Length, or without one (the end of the body is the close). */
    [[nodiscard]] static Reply ok (const std::string& body, bool withLength = true);

private:
    void serve (int lifetimeMs);
    void answer (int client, const std::function<bool()>& timeLeft);

    Handler handler;
    int listenSocket = -1;
    int port = 0;
    std::atomic<bool> stopping { false };
    std::atomic<int> answeredCount { 0 };
    mutable std::mutex lock;
    std::vector<std::string> heads;
    std::thread thread;
};

/** A port on 127.0.0.1 that refuses every connection: bound for the object's life, never
    listening, so that no other program can take it meanwhile. */
class RefusingPort
{
public:
    RefusingPort();
    ~RefusingPort();

    /** "http://127.0.0.1:<port>" followed by `path`. */
    [[nodiscard]] std::string url (const std::string& path) const;

private:
    int socketHandle = -1;
    int port = 0;
};
} // namespace verdell::test
