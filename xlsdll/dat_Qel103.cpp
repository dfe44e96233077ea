#include "dat_Qel103.h"

#include "pas_Qel103.h"

namespace vq {

TDatQel103* DatQel103 = nullptr;

TDatQel103::TDatQel103() = default;

// The service object goes first: its workbook object closes its workbook in the engine.
TDatQel103::~TDatQel103() {
    m_oXlsDll.reset();
}

}  // namespace vq
