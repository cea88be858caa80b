/*
 * Gives every value the base behaviour it inherits. ValueDeleter frees only values that are not
 * the shared true, false or null. SameValue compares by identity, Duplicate throws
 * NotImplmentedFeature unless a subclass overrides it, and AsText names the dynamic class and the
 * object's address.
 */
#include "rest/json/json_value.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "rest/json/json_exceptions.h"
#include "rest/json/json_shared_values.h"

namespace quorvel::rest {

namespace {

// The unqualified name of the object's dynamic class.
std::string ClassName(const TZAbstractObject& object) {
    const char* mangled = typeid(object).name();
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    // When demangling fails, the mangled name is used instead.
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Keeps only what follows the last "::", so "quorvel::rest::JSONTokener" becomes
    // "JSONTokener".
    if (const auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
    return name;
}

}  // namespace

void ValueDeleter::operator()(const TZAbstractObject* value) const noexcept {
    // The shared values are static objects that were never allocated with new, so deleting them
    // would be undefined behaviour.
    if (!IsSharedValue(value)) delete value;
}

bool TZAbstractObject::SameValue(const TZAbstractObject* other) const {
    return other == this;
}

ValuePtr TZAbstractObject::Duplicate() const {
    throw NotImplmentedFeature();
}

std::string TZAbstractObject::AsText() const {
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return ClassName(*this) + " <" + address + ">";
}

}  // namespace quorvel::rest
