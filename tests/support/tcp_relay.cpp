/*
 * Runs a loopback TCP relay on its own thread: each client accepted on a kernel-chosen port is
 * paired with a new connection to the target, and one poll loop copies bytes both ways. The test
 * thread steers it. silence stops all reading, the marker calls silence the relay or stall one
 * pair once client bytes contain a marker, and the hold calls keep back the client chunk with a
 * marker. resume clears all of this. Markers live under mutex_, while flags and the wake pipe tell
 * the loop to look again.
 */
#include "tcp_relay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace testsupport {

namespace {

// Writes all of it (the sockets block); false when the peer is gone.
bool writeAll(int fd, const char* data, std::size_t size) {
    // send may take only part of the data, so it loops; EINTR is retried, and 0 or an error means
    // the peer is gone. MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE for
    // the test process.
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// host must be a numeric IPv4 address, since inet_pton does no name lookup; returns the connected
// socket or -1.
int connectTo(const std::string& host, unsigned port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::inet_pton(AF_INET, host.c_str(), &a.sin_addr) != 1 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A client's connection and the relay's connection to the server for it.
struct Pair {
    int client = -1;
    int server = -1;
    // What the client sent that waits for resume() (holdFrom).
    std::string held;
    // The pair passes nothing until resume() (holdOnlyFrom).
    bool stalled = false;
};

}  // namespace

TcpRelay::TcpRelay(std::string targetHost, unsigned targetPort)
    : targetHost_(std::move(targetHost)), targetPort_(targetPort) {
    int pipeFds[2];
    // Non-blocking, so draining the pipe stops when it is empty and wake() never blocks on a full
    // pipe.
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        error_ = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    wakeRead_ = pipeFds[0];
    wakeWrite_ = pipeFds[1];
    // The zeroed address has port 0, so bind lets the kernel pick a free port, which getsockname
    // then reads back.
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listen_, 16) != 0 ||
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        // On failure error_ is set and no thread is started.
        error_ = std::string("listen: ") + std::strerror(errno);
        return;
    }
    port_ = ntohs(a.sin_port);
    // The thread is started last, so run() sees every descriptor already set.
    thread_ = std::thread([this] { run(); });
}

TcpRelay::~TcpRelay() {
    // stop_ is set before waking, so the loop sees it once poll returns; descriptors are closed
    // only after the join, since the thread uses them.
    stop_ = true;
    wake();
    if (thread_.joinable()) thread_.join();
    for (int fd : {listen_, wakeRead_, wakeWrite_})
        if (fd >= 0) ::close(fd);
}

void TcpRelay::wake() {
    if (wakeWrite_ < 0) return;
    const char c = 0;
    // One byte is enough to end the poll; if the pipe is full, a wake is already pending, so the
    // result is ignored.
    [[maybe_unused]] const ssize_t n = ::write(wakeWrite_, &c, 1);
}

void TcpRelay::silence() {
    silent_ = true;
    wake();
}

void TcpRelay::silenceAfter(const std::string& marker) {
    std::lock_guard<std::mutex> lock(mutex_);
    marker_ = marker;
    markerOnly_ = false;
}

void TcpRelay::silenceOnlyAfter(const std::string& marker) {
    std::lock_guard<std::mutex> lock(mutex_);
    marker_ = marker;
    markerOnly_ = true;
}

void TcpRelay::holdFrom(const std::string& marker) {
    std::lock_guard<std::mutex> lock(mutex_);
    holdMarker_ = marker;
    holdOnly_ = false;
}

void TcpRelay::holdOnlyFrom(const std::string& marker) {
    std::lock_guard<std::mutex> lock(mutex_);
    holdMarker_ = marker;
    holdOnly_ = true;
}

void TcpRelay::resume() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The pairs belong to the relay thread, so unstalling is only flagged here and done at the
        // start of its next turn.
        marker_.clear();
        holdMarker_.clear();
    }
    unstall_ = true;
    silent_ = false;
    wake();
}

void TcpRelay::run() {
    std::vector<Pair> pairs;
    // It keeps only the last marker-sized bytes, so a marker split across two reads is still
    // found.
    std::string seen;  // the end of what clients sent, where a marker may begin
    auto closePair = [&](std::size_t i) {
        ::close(pairs[i].client);
        ::close(pairs[i].server);
        pairs.erase(pairs.begin() + static_cast<std::ptrdiff_t>(i));
    };
    std::vector<char> buffer(64 * 1024);
    while (!stop_) {
        // silent_ is read once per turn, so the descriptor list built below and the skip after
        // accepting agree.
        const bool silent = silent_;
        if (unstall_.exchange(false))
            for (Pair& p : pairs) p.stalled = false;
        std::vector<pollfd> fds{{wakeRead_, POLLIN, 0}, {listen_, POLLIN, 0}};
        // A silent network reads nothing: what is sent stays in the sockets' buffers. A stalled
        // connection is asked for nothing either (its places stay in the list, unused).
        if (!silent)
            for (const Pair& p : pairs) {
                // A stalled pair asks for no events yet keeps its two places, so fds[2 + 2i] and
                // fds[3 + 2i] still belong to pairs[i].
                fds.push_back({p.client, static_cast<short>(p.stalled ? 0 : POLLIN), 0});
                fds.push_back({p.server, static_cast<short>(p.stalled ? 0 : POLLIN), 0});
            }
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // All wake bytes are drained, so the next poll blocks again.
        if (fds[0].revents & POLLIN)
            while (::read(wakeRead_, buffer.data(), buffer.size()) > 0) {
            }
        if (fds[1].revents & POLLIN) {
            const int client = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                ++connections_;
                const int server = connectTo(targetHost_, targetPort_);
                // If the target refuses, the client is closed at once, though it is still counted
                // in connections_.
                if (server < 0)
                    ::close(client);
                else
                    pairs.push_back({client, server, {}});
            }
        }
        if (silent) continue;
        // What waited goes first.
        for (Pair& p : pairs)
            if (!p.held.empty() && !p.stalled) {
                // The held chunk goes out before anything newer from the client, so the client's
                // bytes keep their order.
                writeAll(p.server, p.held.data(), p.held.size());
                p.held.clear();
            }
        // Back to front, so that closing a pair leaves the places of the others; a pair accepted
        // since the poll has no places yet.
        const std::size_t gefragt = (fds.size() - 2) / 2;
        for (std::size_t i = gefragt; i-- > 0;) {
            const pollfd& fromClient = fds[2 + 2 * i];
            const pollfd& fromServer = fds[3 + 2 * i];
            bool gone = false;
            if (fromServer.revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = ::recv(pairs[i].server, buffer.data(), buffer.size(), 0);
                gone = n <= 0 || !writeAll(pairs[i].client, buffer.data(), std::size_t(n));
            }
            if (!gone && !silent_ && (fromClient.revents & (POLLIN | POLLHUP | POLLERR))) {
                const ssize_t n = ::recv(pairs[i].client, buffer.data(), buffer.size(), 0);
                {
                    // A statement that is to come late stays with the relay, from its beginning.
                    std::lock_guard<std::mutex> lock(mutex_);
                    // Unlike marker_, the hold marker is looked for only within this one read, not
                    // across reads.
                    if (n > 0 && !holdMarker_.empty() &&
                        std::string(buffer.data(), std::size_t(n)).find(holdMarker_) !=
                            std::string::npos) {
                        holdMarker_.clear();
                        pairs[i].held.assign(buffer.data(), std::size_t(n));
                        if (holdOnly_) {
                            pairs[i].stalled = true;
                            // The held chunk waits in the pair, and the other pairs go on being
                            // served.
                            continue;
                        }
                        silent_ = true;
                        // The remaining pairs are left for later; once resume() is called, the
                        // held chunk is sent first.
                        break;
                    }
                }
                gone = n <= 0 || !writeAll(pairs[i].server, buffer.data(), std::size_t(n));
                if (!gone) {
                    std::lock_guard<std::mutex> lock(mutex_);
                    if (!marker_.empty()) {
                        seen.append(buffer.data(), std::size_t(n));
                        if (seen.find(marker_) != std::string::npos) {
                            marker_.clear();
                            seen.clear();
                            if (markerOnly_)
                                pairs[i].stalled = true;
                            else
                                silent_ = true;
                        } else if (seen.size() > marker_.size()) {
                            // This keeps the tail: with marker "COMMIT" and 10 bytes in seen, the
                            // first 4 are dropped and the last 6 are kept.
                            seen.erase(0, seen.size() - marker_.size());
                        }
                    }
                }
            }
            // Going from the back, erasing pair i leaves the lower pairs at their polled places.
            if (gone) closePair(i);
            if (silent_) break;
        }
    }
    // On stop, every remaining pair is closed on both sides.
    for (std::size_t i = pairs.size(); i-- > 0;) closePair(i);
}

}  // namespace testsupport
