/*
 * Holds the single program-wide handler in a function-local static; tell passes a phase on only
 * while it is non-empty.
 */
#include "wait_notice.h"

namespace sqldrv {

namespace {

WaitNotice::Handler& handler() {
    static WaitNotice::Handler h;
    return h;
}

}  // namespace

void WaitNotice::setHandler(Handler h) {
    handler() = std::move(h);
}

void WaitNotice::tell(Phase phase) {
    if (const Handler& h = handler()) h(phase);
}

}  // namespace sqldrv
