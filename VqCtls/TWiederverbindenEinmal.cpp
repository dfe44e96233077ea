#include "TWiederverbindenEinmal.h"

namespace vq {

namespace {

struct Zustand {
    int iTiefe = 0;
    std::string sGrund;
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
    if (--Hier().iTiefe == 0) Hier().sGrund.clear();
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

}  // namespace vq
