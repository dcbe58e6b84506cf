// References between components: set, replaced, cleared when the target is
// destroyed or leaves the holder's list, and no notification to a holder that
// went first.
#include "objectmodel/componentref.h"

#include <gtest/gtest.h>

#include <memory>

using namespace platform;
using namespace objectmodel;

namespace {

class Holder : public Component {
public:
    using Component::Component;
    ComponentRef<Component> target{*this};
    int removals = 0;   // every Remove this holder was told of
    int forgotten = 0;  // those that cleared the reference

protected:
    void notification(Component* component, Operation operation) override
    {
        Component::notification(component, operation);
        removals += operation == Operation::Remove;
        forgotten += target.forget(component, operation);
    }
};

TEST(ComponentRefTest, ClearedWhenTheTargetIsDestroyed)
{
    Holder holder;
    auto target = std::make_unique<Component>();
    holder.target.set(target.get());
    EXPECT_EQ(holder.target.get(), target.get());
    target.reset();
    EXPECT_EQ(holder.target.get(), nullptr);
    EXPECT_EQ(holder.forgotten, 1);
}

TEST(ComponentRefTest, ReplacedTargetIsUnlinked)
{
    Holder holder;
    auto first = std::make_unique<Component>();
    auto second = std::make_unique<Component>();
    holder.target.set(first.get());
    holder.target.set(second.get());
    first.reset();
    EXPECT_EQ(holder.target.get(), second.get());
    EXPECT_EQ(holder.removals, 0);
    second.reset();
    EXPECT_EQ(holder.target.get(), nullptr);
}

TEST(ComponentRefTest, SettingNullUnlinks)
{
    Holder holder;
    auto target = std::make_unique<Component>();
    holder.target.set(target.get());
    holder.target.set(nullptr);
    target.reset();
    EXPECT_EQ(holder.removals, 0);
}

// Two holders of one target: each keeps its own link.
TEST(ComponentRefTest, EveryHolderOfATargetIsCleared)
{
    Holder a, b;
    auto target = std::make_unique<Component>();
    a.target.set(target.get());
    b.target.set(target.get());
    a.target.set(nullptr);
    target.reset();
    EXPECT_EQ(a.removals, 0);
    EXPECT_EQ(b.target.get(), nullptr);
    EXPECT_EQ(b.forgotten, 1);
}

// A target owned by the holder is forgotten once it leaves the holder's list
// (its owner is told of the removal), not only when it is destroyed.
TEST(ComponentRefTest, OwnedTargetIsForgottenWhenRemovedFromTheHolder)
{
    Holder holder;
    Component other;
    auto* target = new Component(&holder);
    holder.target.set(target);
    other.insertComponent(target);
    EXPECT_EQ(holder.target.get(), nullptr);
    EXPECT_EQ(holder.forgotten, 1);
}

TEST(ComponentRefTest, OtherComponentsAndInsertionsLeaveItAlone)
{
    Holder holder;
    Component target;
    holder.target.set(&target);
    auto* owned = new Component(&holder);
    delete owned;
    EXPECT_EQ(holder.target.get(), &target);
    EXPECT_FALSE(holder.target.forget(&target, Component::Operation::Insert));
    EXPECT_EQ(holder.target.get(), &target);
}

// The holder is destroyed first: destroying the target afterwards must not
// reach it (a use after free under the address sanitizer).
TEST(ComponentRefTest, HolderDestroyedFirstIsNotNotifiedCleanUnderSanitizers)
{
    auto target = std::make_unique<Component>();
    auto holder = std::make_unique<Holder>();
    holder->target.set(target.get());
    holder.reset();
    target.reset();
}

} // namespace
