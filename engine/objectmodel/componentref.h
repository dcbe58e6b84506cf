// ComponentRef: one component's reference to another that does not own it,
// cleared when the other goes so that it never dangles.
#pragma once

#include "objectmodel/component.h"

namespace objectmodel {

// Held by a component (the holder) as a member. While set, the holder and the
// target are linked by free notification; the holder's notification() passes
// every call to forget(), which clears the reference when its target is the
// component removed. When the holder goes first, Component's destructor
// unlinks it, so the target is never told about a destroyed holder.
template <class T>
class ComponentRef {
public:
    explicit ComponentRef(Component& holder) : holder_(holder) {}
    ComponentRef(const ComponentRef&) = delete;
    ComponentRef& operator=(const ComponentRef&) = delete;

    T* get() const { return target_; }
    operator T*() const { return target_; }
    T* operator->() const { return target_; }

    void set(T* target)
    {
        if (target == target_)
            return;
        if (target_)
            holder_.removeFreeNotification(target_);
        target_ = target;
        if (target_)
            holder_.freeNotification(target_);
    }

    // Clears the reference when `component` is its target and is being
    // removed; true when it did.
    bool forget(const Component* component, Component::Operation operation)
    {
        if (operation != Component::Operation::Remove || !target_ || component != target_)
            return false;
        target_ = nullptr;
        return true;
    }

private:
    Component& holder_;
    T* target_ = nullptr;
};

} // namespace objectmodel
