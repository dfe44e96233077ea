#pragma once

#include <functional>

namespace sqldrv {

// What the program hears while a call into an engine waits for something outside the program:
// a database file that another program holds locked, a server that has not answered for a
// moment (a statement held up by another connection's lock, a slow or silent network), a
// connect. Begin once, Step every few milliseconds while the wait goes on, End when the call
// goes on or gives up. Waits may nest; each Begin has its End.
//
// The handler runs inside the waiting call, in the thread that waits. It may show that the
// program waits and let its windows repaint, but must not start database work: no input, timer
// or queued call may run inside it. One handler for the whole program, installed when it
// starts; an empty one stops the calls.
class WaitNotice {
public:
    enum class Phase { Begin, Step, End };
    using Handler = std::function<void(Phase)>;

    static void setHandler(Handler handler);
    static void tell(Phase phase);

    // One wait of a call: the program hears Begin at the first begin(), Step at each step()
    // after it, and End when the object goes (only when it began).
    class Wait {
    public:
        Wait() = default;
        ~Wait() {
            if (begun_) tell(Phase::End);
        }
        Wait(const Wait&) = delete;
        Wait& operator=(const Wait&) = delete;
        void begin() {
            if (begun_) return;
            begun_ = true;
            tell(Phase::Begin);
        }
        void step() {
            if (begun_) tell(Phase::Step);
        }
        bool begun() const { return begun_; }

    private:
        bool begun_ = false;
    };
};

}  // namespace sqldrv
