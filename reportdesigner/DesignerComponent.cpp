/*
 * Keeps one TfrDesigner at a time through a static pointer inside a function. The constructor
 * throws std::runtime_error while another one is registered, and the destructor clears the pointer
 * only if it still points to this object.
 */
#include "reportdesigner/DesignerComponent.h"

#include <stdexcept>

namespace reportdesigner {

namespace {
TfrDesigner *&activeComponent()
{
    static TfrDesigner *active = nullptr;
    return active;
}
} // namespace

TfrDesigner::TfrDesigner()
{
    if (activeComponent())
        throw std::runtime_error("You already have one TfrDesigner component");
    activeComponent() = this;
}

TfrDesigner::~TfrDesigner()
{
    if (activeComponent() == this)
        activeComponent() = nullptr;
}

TfrDesigner *TfrDesigner::Active() { return activeComponent(); }

} // namespace reportdesigner
