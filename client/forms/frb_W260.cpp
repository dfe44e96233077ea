/*
 * Defines the base work form's constructor, destructor and four page getters, which forward to the
 * host's ActiveNr1, ActiveNr2, ActiveId1 or ActiveId2.
 */
#include "frb_W260.h"

#include "pas_W260Forms.h"

namespace vq {

TfrbW260::TfrbW260(QWidget* parent) : QWidget(parent) {}

TfrbW260::~TfrbW260() = default;

// A form with no host (ParentVqForm nullptr) answers 0 here, as the base's other getters do.
int TfrbW260::GetAktRecPage1() { return ParentVqForm ? ParentVqForm->ActiveNr1() : 0; }
int TfrbW260::GetAktRecPage2() { return ParentVqForm ? ParentVqForm->ActiveNr2() : 0; }
int TfrbW260::GetAktIdPage1() { return ParentVqForm ? ParentVqForm->ActiveId1() : 0; }
int TfrbW260::GetAktIdPage2() { return ParentVqForm ? ParentVqForm->ActiveId2() : 0; }

}  // namespace vq
