#pragma once

#include <memory>

namespace vq {

// The root of the classes whose objects are kept by reference in the system's containers (the
// Object slot of the keyed record list, the rows of the planning tables). Such containers share
// ownership through std::shared_ptr, so one object may sit in several records or lists and is
// freed when the last of them lets it go. A holder that has only the plain pointer takes its own
// share with weak_from_this().lock(), which is empty for an object no container manages.
class TObject : public std::enable_shared_from_this<TObject> {
public:
    virtual ~TObject() = default;
};

}  // namespace vq
