#pragma once

#include "DateTime.h"
#include "TCustomVqm.h"

namespace vq {

// The common base of every concrete field control: TCustomVqm with the conversions of the
// editor text. Texts that are no number read as 0; numbers and dates are read and written in
// the system's German format.
class TVqm : public TCustomVqm {
    Q_OBJECT
public:
    using TCustomVqm::TCustomVqm;

    int AsInteger() const;
    void SetAsInteger(int v);
    // True exactly when the text is neither empty nor "0".
    bool AsBoolean() const;
    void SetAsBoolean(bool v);
    double AsFloat() const;
    void SetAsFloat(double v);
    TDateTime AsDateTime() const;
    void SetAsDateTime(TDateTime v);
};

}  // namespace vq
