#pragma once

#include <memory>
#include <string>

namespace quorvel::rest {

class TZAbstractObject;

// Frees a value unless it is one of the three shared values (true, false, null),
// which live for the whole process and are referenced by every tree that holds them.
struct ValueDeleter {
    void operator()(const TZAbstractObject* value) const noexcept;
};

// An owned value, or a reference to a shared one; either way safe to destroy.
using ValuePtr = std::unique_ptr<const TZAbstractObject, ValueDeleter>;

// Root of the JSON value family. Values are immutable once built.
class TZAbstractObject {
public:
    TZAbstractObject() = default;
    TZAbstractObject(const TZAbstractObject&) = delete;
    TZAbstractObject& operator=(const TZAbstractObject&) = delete;
    virtual ~TZAbstractObject() = default;

    // Identity: true only for this very object, never for an absent other.
    virtual bool SameValue(const TZAbstractObject* other) const;
    // A new, independent copy. Fails with NotImplmentedFeature where a class offers none.
    virtual ValuePtr Duplicate() const;
    // The class name and the object's address: "Name <address>".
    virtual std::string AsText() const;
};

}  // namespace quorvel::rest
