#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

// A TCP forwarder of the test's own between a client and a server (on 127.0.0.1), for what a
// network that goes silent does to the client: a VPN or cable break, a paused server. Nothing
// is closed then; nothing answers. The relay forwards both ways until silence() (or a marker
// the client sends, silenceAfter()), and from then on passes nothing in either direction,
// keeping every socket open, until resume(). It goes on accepting connections meanwhile (their
// data waits like the rest) and counts them, so that a test sees how often a client tried to
// connect.
//
// A relay that cannot listen leaves the reason in error(). Stopped, and its sockets closed,
// with the object.
class TcpRelay {
public:
    TcpRelay(std::string targetHost, unsigned targetPort);
    ~TcpRelay();
    TcpRelay(const TcpRelay&) = delete;
    TcpRelay& operator=(const TcpRelay&) = delete;

    const std::string& error() const { return error_; }
    // The port on 127.0.0.1 that clients connect to.
    unsigned port() const { return port_; }
    // The connections clients have made to the relay so far.
    int connections() const { return connections_; }

    // From now on nothing passes.
    void silence();
    // What a client sends passes until the marker (a statement's text, say) has passed; then
    // nothing passes, so that the statement reaches the server and its answer never comes back.
    void silenceAfter(const std::string& marker);
    // The same for the one connection that sends the marker: its statement reaches the server,
    // the answer stays with the relay until resume(), while the others and new connections go
    // on as before (the answer to a COMMIT lost on one route, a client that can connect anew).
    void silenceOnlyAfter(const std::string& marker);
    // What a client sends passes until a piece of it holds the marker; that piece stays with the
    // relay and nothing passes from then on, so that the statement reaches the server only at
    // resume(), late, after the client has given up on it.
    void holdFrom(const std::string& marker);
    // The same for the one connection that sends the marker: it passes nothing more until
    // resume(), while the others and new connections go on as before (a route that broke for
    // one connection, a client that can connect anew).
    void holdOnlyFrom(const std::string& marker);
    // Forwards again, beginning with what waited.
    void resume();

private:
    void run();
    void wake();

    std::string targetHost_;
    unsigned targetPort_;
    std::string error_;
    unsigned port_ = 0;
    int listen_ = -1;
    int wakeRead_ = -1, wakeWrite_ = -1;
    std::atomic<int> connections_{0};
    std::atomic<bool> silent_{false};
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::string marker_;      // guarded by mutex_
    bool markerOnly_ = false; // guarded by mutex_
    std::string holdMarker_;  // guarded by mutex_
    bool holdOnly_ = false;   // guarded by mutex_
    std::atomic<bool> unstall_{false};
    std::thread thread_;
};

}  // namespace testsupport
