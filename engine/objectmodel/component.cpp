// Components: ownership, names, free notifications and the list of open
// windows and data modules.
#include "objectmodel/component.h"

#include "platform/gbk.h"

#include <algorithm>
#include <iterator>

namespace objectmodel {

namespace {

void erase(std::vector<Component*>& list, Component* item)
{
    // Unlike eraseOne, this removes every entry of the item.
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// Removes the one entry of `item`, looked for from the end: components are
// mostly freed last first, which makes freeing a long list linear.
void eraseOne(std::vector<Component*>& list, Component* item)
{
    auto it = std::find(list.rbegin(), list.rend(), item);
    if (it != list.rend())
        list.erase(std::next(it).base());
}

std::vector<Component*>& screenList()
{
    // The list is a function-local static, so it exists on first use.
    static std::vector<Component*> list;
    return list;
}

} // namespace

const ClassInfo& Component::staticClassInfo()
{
    // Name is not stored as a property, while Tag is stored only when it is not 0.
    static const ClassInfo info = ClassInfo::define<Component>("TComponent", &Persistent::staticClassInfo())
        .prop("Name", &Component::name, &Component::setName).type("TComponentName").notStored()
        .prop("Tag", &Component::tag, &Component::setTag).byDefault(0);
    return info;
}

Component::Component(Component* owner)
{
    // The owner receives an Insert notification for the new component.
    if (owner)
        owner->insertComponent(this);
}

Component::~Component()
{
    // This is set first so that every notification sent during destruction can check
    // isDestroying().
    destroying_ = true;
    // The order is: free-notification peers are told, owned components are deleted, the component
    // leaves its owner (which gets a Remove), and finally it leaves the screen list.
    unlinkNotifications();
    destroyComponents();
    if (owner_)
        owner_->removeComponent(this);
    screen::remove(this);
}

void Component::validateName(std::string_view name) const
{
    // Empty names may repeat, and a component without an owner has nobody to clash with.
    if (name.empty() || !owner_)
        return;
    Component* other = owner_->findComponent(name);
    // other != this lets a component be renamed to its own name in another case.
    if (other && other != this)
        throw ComponentError("A component named " + std::string(name) + " already exists");
}

void Component::setName(std::string name)
{
    // The check comes before any change, so a rejected name leaves the old name and its index
    // entry in place.
    validateName(name);
    if (owner_)
        owner_->unindexName(this);
    name_ = std::move(name);
    if (owner_)
        owner_->indexName(this);
}

// The key is the name rule's own folding (single-byte letters upper-cased,
// double-byte characters as they are), so equal keys mean equal names.
void Component::indexName(Component* component)
{
    if (!component->name_.empty())
        byName_[platform::upperCase(component->name_)] = component;
}

void Component::unindexName(Component* component)
{
    if (component->name_.empty())
        return;
    auto it = byName_.find(platform::upperCase(component->name_));
    // The entry is erased only when it points at this component, so another component's entry
    // under the same key survives.
    if (it != byName_.end() && it->second == component)
        byName_.erase(it);
}

Component* Component::findComponent(std::string_view name) const
{
    if (name.empty())
        return nullptr;
    auto it = byName_.find(platform::upperCase(name));
    // The map finds a candidate by folded key, and sameName confirms it against the name as given.
    return it != byName_.end() && platform::sameName(it->second->name_, name) ? it->second : nullptr;
}

void Component::insertComponent(Component* component)
{
    if (!component || component->owner_ == this)
        return;
    // This walks from this up the owner chain. For example, if A owns B, then B.insertComponent(A)
    // meets A on the way up and throws.
    for (const Component* c = this; c; c = c->owner_) {
        if (c == component)
            throw ComponentError("A component cannot own itself or its owner");
    }
    // The duplicate check comes before leaving the previous owner, so a failed insert leaves the
    // component where it was.
    if (!component->name_.empty() && findComponent(component->name_))
        throw ComponentError("A component named " + component->name_ + " already exists");
    if (component->owner_)
        component->owner_->removeComponent(component);
    components_.push_back(component);
    component->owner_ = this;
    indexName(component);
    notification(component, Operation::Insert);
}

void Component::moveComponent(Component* component, int index)
{
    auto at = std::find(components_.begin(), components_.end(), component);
    if (at == components_.end())
        return;
    components_.erase(at);
    // This clamps against the list after erasing. For example, with 3 components, index 10 becomes
    // 2, which is the end.
    index = std::clamp(index, 0, int(components_.size()));
    components_.insert(components_.begin() + index, component);
}

void Component::removeComponent(Component* component)
{
    if (!component || component->owner_ != this)
        return;
    // The notification is sent while the component is still in the list and still has this owner.
    notification(component, Operation::Remove);
    eraseOne(components_, component);
    unindexName(component);
    component->owner_ = nullptr;
}

void Component::freeNotification(Component* other)
{
    if (!other || other == this)
        return;
    // The link is kept once on each side however often it is asked for. Null and this are ignored.
    if (std::find(notified_.begin(), notified_.end(), other) == notified_.end())
        notified_.push_back(other);
    if (std::find(other->notified_.begin(), other->notified_.end(), this) == other->notified_.end())
        other->notified_.push_back(this);
}

void Component::removeFreeNotification(Component* other)
{
    if (!other)
        return;
    erase(notified_, other);
    erase(other->notified_, this);
}

void Component::unlinkNotifications()
{
    std::vector<Component*> peers;
    // The swap empties notified_ before any peer is told, so a peer that calls
    // removeFreeNotification from its handler finds nothing left to change.
    peers.swap(notified_);
    for (Component* peer : peers) {
        // Each peer's back link is dropped before it is told, so it holds no link to this
        // component during its notification.
        erase(peer->notified_, this);
        peer->notification(this, Operation::Remove);
    }
}

void Component::notification(Component*, Operation) {}

void Component::destroyComponents()
{
    while (!components_.empty()) {
        Component* last = components_.back();
        // The component is popped and its owner cleared before delete. As a result its destructor
        // skips removeComponent, and this owner gets no Remove notification for it.
        components_.pop_back();
        unindexName(last);
        last->owner_ = nullptr;
        delete last;
    }
}

namespace screen {

void add(Component* component)
{
    auto& list = screenList();
    // Null is ignored, and a component already in the list is not added twice.
    if (component && std::find(list.begin(), list.end(), component) == list.end())
        list.push_back(component);
}

void remove(Component* component)
{
    erase(screenList(), component);
}

Component* find(std::string_view name)
{
    if (name.empty())
        return nullptr;
    // This is a linear search in list order. The first match wins.
    for (Component* c : screenList()) {
        if (platform::sameName(c->name(), name))
            return c;
    }
    return nullptr;
}

const std::vector<Component*>& components()
{
    return screenList();
}

} // namespace screen

} // namespace objectmodel
