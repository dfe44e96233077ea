#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "wait_notice.h"

namespace testsupport {

// The other planner, on a thread and a connection of its own: what it does waits for the locks
// the first planner's change holds, as it would on another computer.
class AndererPlaner {
public:
    AndererPlaner() {
        sqldrv::WaitNotice::setHandler([this](sqldrv::WaitNotice::Phase phase) {
            if (phase != sqldrv::WaitNotice::Phase::Begin) return;
            std::lock_guard<std::mutex> lock(mutex_);
            if (std::this_thread::get_id() != id_) return;
            wartet_ = true;
            cv_.notify_all();
        });
    }
    ~AndererPlaner() {
        Warten();
        sqldrv::WaitNotice::setHandler(nullptr);
    }
    // Starts f on the other planner's thread and returns once f is done or waits for a lock (a
    // row, a table, the database file) that someone else holds.
    void Starten(std::function<void()> f) {
        Warten();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            fertig_ = wartet_ = false;
        }
        thread_ = std::thread([this, f = std::move(f)] {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                id_ = std::this_thread::get_id();
            }
            f();
            std::lock_guard<std::mutex> lock(mutex_);
            fertig_ = true;
            cv_.notify_all();
        });
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait(lock, [&] { return fertig_ || wartet_; });
    }
    // Waits until what the other planner does is done.
    void Warten() {
        if (thread_.joinable()) thread_.join();
    }
    // It had to wait for a lock.
    bool HatGewartet() {
        std::lock_guard<std::mutex> lock(mutex_);
        return wartet_;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::thread thread_;
    std::thread::id id_;
    bool fertig_ = false, wartet_ = false;
};

}  // namespace testsupport
