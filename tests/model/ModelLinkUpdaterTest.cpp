// The model's link updater passes over resting links without calling them, but never at the cost
// of a change: whatever moved a link's state since it last looked makes it call the links again.
#include <ovra/model/CentralControllerBase.h>
#include <ovra/model/Model.h>
#include <ovra/model/ModelLinkContainer.h>
#include <ovra/model/ModelMovableDirectLink.h>
#include <ovra/model/ModelMovableWorldLink.h>

#include "model/FakeMovable.h"
#include "support/RecordingPhysicsWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>

namespace ovra {
namespace model {
namespace {

using test::FakeMovable;

// A direct link of a class of the host's own, counting its updates.
struct CountingLink : ModelMovableDirectLink {
    void update(unsigned int frame, float value) override {
        ++updates;
        ModelMovableDirectLink::update(frame, value);
    }
    void updateAt(unsigned int frame, float value, float fraction) override {
        ++updates;
        ModelMovableDirectLink::updateAt(frame, value, fraction);
    }
    int updates = 0;
};

template <class Link>
SharedPtr<ModelMovableLink> linkOf(Movable* source, std::initializer_list<Movable*> targets) {
    auto link = std::make_shared<Link>();
    link->setSource(source);
    for (Movable* target : targets) EXPECT_TRUE(link->addTarget(target));
    return link;
}

struct Frames {
    // Several frames, so that the updater has settled into passing resting links over.
    void run(int count = 3) {
        for (int i = 0; i < count; ++i) controller.triggerGraphicsUpdateSignal(++frame, 0.016f);
    }
    ModelMovableLink* link(Movable& source, Movable& target) {
        ModelMovableLink* made = model.createDirectLink(&source, &target);
        EXPECT_TRUE(model.subscribeLinkToGraphicsUpdate(made, controller));
        return made;
    }

    CentralControllerBase controller;
    FakeMovable spare;  // declared before the model: its links go first
    Model model;
    unsigned int frame = 0;
};

// Each case settles a link at rest, changes something between frames, and says where the target
// must be after the next frame.
TEST(ModelLinkUpdater, ResumesUpdatingRestingLinksAfterAnyChange) {
    const struct {
        const char* name;
        std::function<void(Frames&, ModelMovableLink&, FakeMovable& source, FakeMovable& other)> change;
        float expectedX;
    } cases[] = {
        {"the source moves", [](Frames&, ModelMovableLink&, FakeMovable& source, FakeMovable&) { source.place({2, 0, 0}); },
         2},
        // The link itself went to 2 and back is only seen by comparing with what it forwarded last.
        {"the host updates the link while the source is away, then the source comes back",
         [](Frames&, ModelMovableLink& link, FakeMovable& source, FakeMovable&) {
             source.place({2, 0, 0});
             link.update(0, 0.0f);
             source.place({1, 0, 0});
         },
         1},
        {"the link gets another source",
         [](Frames&, ModelMovableLink& link, FakeMovable&, FakeMovable& other) { link.setSource(&other); }, 5},
        {"a link is added to the updater",
         [](Frames& frames, ModelMovableLink&, FakeMovable& source, FakeMovable&) {
             frames.link(source, frames.spare);
             source.place({3, 0, 0});
         },
         3},
        {"the link lets its objects go, then gets a source again",
         [](Frames&, ModelMovableLink& link, FakeMovable&, FakeMovable& other) {
             link.releaseObjects();
             link.setSource(&other);
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Frames frames;
        FakeMovable source;
        FakeMovable target;
        FakeMovable other;
        source.place({1, 0, 0});
        other.place({5, 0, 0});
        ModelMovableLink* link = frames.link(source, target);
        frames.run();
        ASSERT_EQ(target.getPosition().x, 1.0f);
        const int sets = target.positionSets;
        frames.run();
        EXPECT_EQ(target.positionSets, sets) << "a resting link sets nothing";

        c.change(frames, *link, source, other);
        frames.run(1);
        EXPECT_EQ(target.getPosition().x, c.expectedX);
        frames.run();
        EXPECT_EQ(target.getPosition().x, c.expectedX);
    }
}

// Only links that forward their source's local pose and nothing else are passed over: a host's
// own class is called on every frame, and a world link follows its source's parent.
TEST(ModelLinkUpdater, CallsLinksOfOtherKindsOnEveryFrame) {
    Frames frames;
    FakeMovable parent;
    FakeMovable source;
    FakeMovable hostTarget;
    FakeMovable worldTarget;
    source.setParent(&parent);
    source.place({1, 0, 0});

    auto counting = std::make_shared<CountingLink>();
    counting->setSource(&source);
    ASSERT_TRUE(counting->addTarget(&hostTarget));
    frames.model.addLink(SharedPtr<ModelLink>(counting));
    ASSERT_TRUE(frames.model.subscribeLinkToGraphicsUpdate(counting.get(), frames.controller));
    ModelMovableLink* world = frames.model.createWorldSpaceLink(&source, &worldTarget);
    ASSERT_TRUE(frames.model.subscribeLinkToGraphicsUpdate(world, frames.controller));

    frames.run(5);
    EXPECT_EQ(counting->updates, 5);
    parent.place({10, 0, 0});
    frames.run(1);
    EXPECT_EQ(worldTarget.getPosition().x, 11.0f);
}

// An interpolated link changes what it shows with the step fraction alone.
TEST(ModelLinkUpdater, CallsALinkMadeInterpolatedAfterItRested) {
    test::RecordingPhysicsWorld world;
    Frames frames;
    FakeMovable source;
    FakeMovable target;
    ModelMovableLink* link = frames.link(source, target);
    frames.run();
    EXPECT_TRUE(link->followsLocalPoseOnly());

    ASSERT_TRUE(link->setInterpolation(world));
    EXPECT_FALSE(link->followsLocalPoseOnly());
    world.step(0.1f);  // the source is at the origin when the step starts
    source.place({2, 0, 0});
    frames.controller.setStepFraction(0.5f);
    frames.run();
    EXPECT_EQ(target.getPosition().x, 1.0f);
    frames.controller.setStepFraction(0.25f);
    frames.run(1);
    EXPECT_EQ(target.getPosition().x, 0.5f);
}

// The links a component's removal ends are those that use one of its objects in any role, for
// the library's own kinds of link (asked without a list of their objects) as for others.
TEST(ModelLinkContainer, EndsTheLinksThatUseAnObjectInAnyRole) {
    FakeMovable a, b, c2, gone;
    const struct {
        const char* name;
        std::function<SharedPtr<ModelMovableLink>()> make;
        bool ended;
    } cases[] = {
        {"source", [&] { return linkOf<ModelMovableDirectLink>(&gone, {&a}); }, true},
        {"first target", [&] { return linkOf<ModelMovableWorldLink>(&a, {&gone}); }, true},
        {"a later target", [&] { return linkOf<ModelMovableDirectLink>(&a, {&b, &c2, &gone}); }, true},
        {"a target subscribed by pointer",
         [&] {
             SharedPtr<ModelMovableLink> link = linkOf<ModelMovableDirectLink>(&a, {&b});
             link->subscribeToOrientationChanged(&gone);
             return link;
         },
         true},
        {"a host's class", [&] { return linkOf<CountingLink>(&a, {&gone}); }, true},
        {"none", [&] { return linkOf<ModelMovableDirectLink>(&a, {&b, &c2}); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModelLinkContainer links;
        const SharedPtr<ModelMovableLink> link = c.make();
        links.addModelLink(SharedPtr<ModelLink>(link));
        EXPECT_EQ(links.endLinksUsing({&gone}), c.ended ? 1u : 0u);
        EXPECT_EQ(links.contains(link.get()), !c.ended);
        EXPECT_EQ(link->getSource() == nullptr, c.ended);
    }
}

}  // namespace
}  // namespace model
}  // namespace ovra
