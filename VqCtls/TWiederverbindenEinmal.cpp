/*
 * Counts nested TWiederverbindenEinmal scopes per thread in a thread-local state. While any scope
 * lives on the thread, Merken and MerkenGesperrt keep only the first reason each, and the getters
 * return it. Outside a scope, writes are ignored and reads are empty. The outermost destructor
 * clears both reasons.
 */
#include "TWiederverbindenEinmal.h"

namespace vq {

namespace {

struct Zustand {
    int iTiefe = 0;
    std::string sGrund;
    std::string sGesperrt;
};

Zustand& Hier() {
    thread_local Zustand z;
    return z;
}

}  // namespace

TWiederverbindenEinmal::TWiederverbindenEinmal() {
    ++Hier().iTiefe;
}

TWiederverbindenEinmal::~TWiederverbindenEinmal() {
    if (--Hier().iTiefe > 0) return;
    Hier().sGrund.clear();
    Hier().sGesperrt.clear();
}

bool TWiederverbindenEinmal::Aktiv() {
    return Hier().iTiefe > 0;
}

std::string TWiederverbindenEinmal::Fehlgeschlagen() {
    return Aktiv() ? Hier().sGrund : std::string();
}

void TWiederverbindenEinmal::Merken(const std::string& sGrund) {
    if (Aktiv() && Hier().sGrund.empty()) Hier().sGrund = sGrund;
}

std::string TWiederverbindenEinmal::Gesperrt() {
    return Aktiv() ? Hier().sGesperrt : std::string();
}

void TWiederverbindenEinmal::MerkenGesperrt(const std::string& sGrund) {
    if (Aktiv() && Hier().sGesperrt.empty()) Hier().sGesperrt = sGrund;
}

}  // namespace vq
