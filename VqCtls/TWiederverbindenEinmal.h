#pragma once

#include <string>

namespace vq {

// A page load or a change, as far as a lost server connection is concerned: while an object of
// this class lives (in this thread), a connection that the database component cannot make
// again is tried once. Every later call of the load or change that needs it fails at once with
// the same reason, instead of waiting for a connect of its own (up to its time-out) per
// statement, so that a server that cannot be reached costs the planner one wait, and one
// message (TMeldungEinmal), per load. The same holds for a lock that keeps the load waiting.
//
// The forms open one where they open TMeldungEinmal, around the whole load or change:
//     TMeldungEinmal einmal;
//     TWiederverbindenEinmal verbinden;
// Scopes nest; the outermost one keeps what failed, and the next outermost one tries anew.
// Outside any scope every call may try once, as before.
class TWiederverbindenEinmal {
public:
    TWiederverbindenEinmal();
    ~TWiederverbindenEinmal();
    TWiederverbindenEinmal(const TWiederverbindenEinmal&) = delete;
    TWiederverbindenEinmal& operator=(const TWiederverbindenEinmal&) = delete;

    static bool Aktiv();
    // Why the connection could not be made again in the open scope; empty outside a scope and
    // while no attempt has failed.
    static std::string Fehlgeschlagen();
    // Keeps the reason a connect failed, when a scope is open.
    static void Merken(const std::string& sGrund);
    // The server kept a call of the open scope waiting for a lock as long as it lets a session
    // wait (another program's table lock, a backup's): the rest of the load or change fails at
    // once with the same reason. Empty outside a scope and while no call has met that.
    static std::string Gesperrt();
    static void MerkenGesperrt(const std::string& sGrund);
};

}  // namespace vq
