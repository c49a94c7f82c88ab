/*
 * Checks who owns a model's links, when they are updated and what ends them. A test moves a
 * source, triggers a controller's graphics update, and the model's subscription to that controller
 * updates its links, which set the position of their targets. Subscribing a target already sets
 * its position once, so one set means that no update has reached it yet. A counter of destroyed
 * links separates links the model shares from those it was only lent. Many tests destroy models,
 * links or controllers between two triggers and then check that nothing stale is called.
 */
#include <ovra/model/CentralControllerBase.h>
#include <ovra/model/Model.h>
#include <ovra/model/ModelLinkContainer.h>
#include <ovra/model/ModelMovableDirectLink.h>

#include "model/FakeMovable.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

namespace ovra {
namespace model {
namespace {

using test::FakeMovable;

// A direct link that counts its destructions.
struct CountedLink : ModelMovableDirectLink {
    // Keeps a reference to the test's counter, so the counter must outlive every holder of the
    // link; the tests declare it before the model or container.
    explicit CountedLink(int& destroyed) : destroyed_(destroyed) {}
    ~CountedLink() override { ++destroyed_; }
    int& destroyed_;
};

// One model whose target follows its source through a link on the controller's graphics clock.
struct LinkedModel {
    // Creating the link and subscribing it are separate steps: without the second, the
    // controller's trigger would never reach the link.
    explicit LinkedModel(CentralControllerBase& controller) : model(std::make_unique<Model>()) {
        ModelMovableLink* link = model->createDirectLink(&source, &target);
        EXPECT_TRUE(model->subscribeLinkToGraphicsUpdate(link, controller));
    }
    // Moves the source; true when the target had followed the previous move.
    void move(float x) { source.place({x, 0, 0}); }
    // Compares x alone, so it tells something only after move() was given a value the target does
    // not have yet.
    bool follows() const { return target.getPosition().x == source.getPosition().x; }

    // The movables are declared before the model and so outlive it. The model is held by pointer
    // so that a test can destroy it early and still look at where the target stayed.
    FakeMovable source;
    FakeMovable target;
    std::unique_ptr<Model> model;
};

// Few links and many (which the container finds through an index) are held alike: shared, plain and
// watched links are told apart, a link is held once, removed ones are forgotten, and a watched
// link whose owner let it go is no longer held.
TEST(ModelLinkContainerSizes, TellWhatTheyHoldAndHowAtAnySize) {
    for (const std::size_t count : {std::size_t(3), std::size_t(40)}) {
        SCOPED_TRACE(count);
        int destroyed = 0;
        ModelLinkContainer links;
        std::vector<SharedPtr<ModelLink>> shared;
        for (std::size_t i = 0; i < count; ++i) {
            shared.push_back(std::make_shared<CountedLink>(destroyed));
            links.addModelLink(shared.back());
        }
        CountedLink plain(destroyed);
        links.addModelLink(&plain);
        // Owned by a shared pointer but handed over as a plain one: the container takes no share
        // in it and only watches it.
        auto watchedOwner = std::make_shared<CountedLink>(destroyed);
        links.addModelLink(watchedOwner.get());
        links.addModelLink(shared[0]);  // held already
        // The shared links plus the plain and the watched one; adding the first shared link again
        // changes nothing. For a count of 3 this gives 5.
        EXPECT_EQ(links.numModelLinks(), count + 2);
        EXPECT_TRUE(links.shares(shared[count - 1].get()));
        EXPECT_TRUE(links.contains(&plain));
        EXPECT_FALSE(links.shares(&plain));
        EXPECT_FALSE(links.shares(watchedOwner.get()));

        // The link is held already, so this turns its entry from watched into shared instead of
        // adding another.
        links.addModelLink(SharedPtr<ModelLink>(watchedOwner));  // shared from now on
        EXPECT_TRUE(links.shares(watchedOwner.get()));
        links.removeModelLink(shared[1].get());
        EXPECT_FALSE(links.contains(shared[1].get()));
        // The test's own vector still keeps the removed link alive, but the container has closed
        // the gap: the link once at index 2 is now at 1.
        EXPECT_EQ(links.getModelLink(1), shared[2].get());
        links.removeModelLink(&plain);
        EXPECT_FALSE(links.contains(&plain));
        // From count + 2, one shared link and the plain one were removed. The formerly watched
        // link still counts.
        EXPECT_EQ(links.numModelLinks(), count);

        auto goes = std::make_shared<CountedLink>(destroyed);
        links.addModelLink(goes.get());
        EXPECT_TRUE(links.contains(goes.get()));
        // Kept as a bare address to ask about later; it must not be dereferenced once the owner is
        // reset.
        const ModelLink* gone = goes.get();
        goes.reset();
        // Resetting the owner destroys the link, as the container had no share in it. The entry
        // disappears without a call to remove it, so the count is back where it was.
        EXPECT_FALSE(links.contains(gone));
        EXPECT_EQ(links.numModelLinks(), count);
        links.destroyAllModelLinks();
        EXPECT_EQ(links.numModelLinks(), 0u);
        EXPECT_FALSE(links.contains(shared[0].get()));
    }
}

TEST(ModelLinks, AreUpdatedInOrderThroughOneSubscriptionPerController) {
    CentralControllerBase controller;
    std::vector<std::string> calls;
    controller.subscribeToGraphicsUpdate([&calls](unsigned int, float) { calls.push_back("host.before"); });
    Model model;
    FakeMovable source;
    FakeMovable first("first", &calls);
    FakeMovable second("second", &calls);
    // Both links read one source, so a single move gives each of them something to forward.
    ModelMovableLink* toFirst = model.createDirectLink(&source, &first);
    ModelMovableLink* toSecond = model.createDirectLink(&source, &second);
    // Subscribed in the other order than made: the subscription order counts.
    ASSERT_TRUE(model.subscribeLinkToGraphicsUpdate(toSecond, controller));
    ASSERT_TRUE(model.subscribeLinkToGraphicsUpdate(toFirst, controller));
    controller.subscribeToGraphicsUpdate([&calls](unsigned int, float) { calls.push_back("host.after"); });
    // Creating the links has already set each target once and recorded it; those calls would spoil
    // the comparison below.
    calls.clear();

    source.place({1, 0, 0});
    controller.triggerGraphicsUpdateSignal(1, 0.016f);

    EXPECT_EQ(model.getLinks().numSubscriptions(), 1u);
    // The model takes one place among the controller's subscribers, the one it got with its first
    // link. Both its links therefore run between the two host callbacks, even though there are two
    // of them.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"host.before", "second.setPosition", "first.setPosition", "host.after"}));
}

TEST(ModelLinks, IgnoreThePhysicsUpdate) {
    CentralControllerBase controller;
    LinkedModel linked(controller);
    linked.move(3);
    controller.triggerPhysicsUpdateSignal(0.01f);
    EXPECT_FALSE(linked.follows());
    controller.triggerGraphicsUpdateSignal(0, 0.0f);
    EXPECT_TRUE(linked.follows());
}

TEST(ModelLinks, CanOnlyBeSubscribedByTheirOwnModel) {
    CentralControllerBase controller;
    Model model;
    Model other;
    FakeMovable source;
    FakeMovable target;
    // The link belongs to the other model. It is refused like a link that nobody added and like
    // null: the answer is false, and no subscription is left behind.
    ModelMovableLink* link = other.createDirectLink(&source, &target);
    ModelMovableDirectLink unowned;

    EXPECT_FALSE(model.subscribeLinkToGraphicsUpdate(link, controller));
    EXPECT_FALSE(model.subscribeLinkToGraphicsUpdate(&unowned, controller));
    EXPECT_FALSE(model.subscribeLinkToGraphicsUpdate(nullptr, controller));
    EXPECT_EQ(model.getLinks().numSubscriptions(), 0u);
}

TEST(ModelLinks, OwnedOrSharedAreDestroyedWithTheirModelAndPlainOnesStayTheCallers) {
    CentralControllerBase controller;
    int destroyed = 0;
    FakeMovable source;
    FakeMovable target;
    CountedLink plain(destroyed);
    {
        Model model;
        auto shared = std::make_shared<CountedLink>(destroyed);
        model.addLink(SharedPtr<ModelLink>(shared));
        shared->setSource(&source);
        shared->subscribeToPositionChanged(&target);
        ASSERT_TRUE(model.subscribeLinkToGraphicsUpdate(shared.get(), controller));
        // From here the model is the only owner of the link, so the end of the scope must destroy
        // it.
        shared.reset();
        model.createDirectLink(&source, &target);
        model.addLink(&plain);
        EXPECT_EQ(model.getLinks().numModelLinks(), 3u);
        // Being held by the model is not enough: a link given by plain pointer cannot be
        // subscribed through it.
        EXPECT_FALSE(model.subscribeLinkToGraphicsUpdate(&plain, controller));
    }
    // Counts the shared link only. The one made by createDirectLink is not of the counting class,
    // and the plain one is still alive.
    EXPECT_EQ(destroyed, 1);

    // The controller calls nothing of the destroyed model.
    source.place({1, 0, 0});
    controller.triggerGraphicsUpdateSignal(0, 0.0f);
    EXPECT_EQ(target.positionSets, 2);  // the subscription copies only
}

TEST(ModelLinks, AddedTwiceHaveOneOwner) {
    int destroyed = 0;
    {
        Model model;
        auto shared = std::make_shared<CountedLink>(destroyed);
        model.addLink(SharedPtr<ModelLink>(shared));
        model.addLink(SharedPtr<ModelLink>(shared));
        // Adding the link by plain pointer after it was shared does not weaken the share: the
        // entry survives the reset of the test's own pointer on the next line.
        model.addLink(shared.get());
        shared.reset();
        EXPECT_EQ(model.getLinks().numModelLinks(), 1u);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(ModelLinks, GivenByPlainPointerAreNeverDeletedByTheModel) {
    int destroyed = 0;
    // Two links given by plain pointer, one with a shared owner and one with none. The model must
    // delete neither, so both are still there after it is gone.
    auto held = std::make_shared<CountedLink>(destroyed);
    auto* made = new CountedLink(destroyed);
    {
        Model model;
        model.addLink(held.get());
        model.addLink(made);
        model.addLink(made);
        EXPECT_EQ(model.getLinks().numModelLinks(), 2u);
        EXPECT_FALSE(model.getLinks().shares(made));
    }
    EXPECT_EQ(destroyed, 0);
    // The test's pointer is the sole owner again, so the model left no share behind.
    EXPECT_EQ(held.use_count(), 1);
    delete made;
    held.reset();
    EXPECT_EQ(destroyed, 2);
}

TEST(ModelLinks, GivenByPlainPointerAreForgottenWhenTheirSharedOwnerLetsGo) {
    int destroyed = 0;
    Model model;
    auto held = std::make_shared<CountedLink>(destroyed);
    model.addLink(held.get());
    held.reset();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(model.getLinks().numModelLinks(), 0u);
    EXPECT_EQ(model.getLinks().getModelLink(0), nullptr);
}

TEST(ModelLinks, OfAModelDestroyedByAnotherModelsTargetDuringAFrameAreNotUpdated) {
    CentralControllerBase controller;
    auto first = std::make_unique<LinkedModel>(controller);
    auto second = std::make_unique<LinkedModel>(controller);
    // A slot on the first model's link that destroys the second model, whose turn comes later.
    auto* link = static_cast<ModelMovableLink*>(first->model->getLinks().getModelLink(0));
    link->subscribeToPositionChanged([&second](const Vector3&) { second->model.reset(); });

    first->move(1);
    second->move(1);
    controller.triggerGraphicsUpdateSignal(0, 0.0f);

    EXPECT_TRUE(first->follows());
    EXPECT_EQ(second->model, nullptr);
    // The second target never received the move. It can still be read because the movables belong
    // to LinkedModel and not to the destroyed Model.
    EXPECT_FALSE(second->follows());
}

TEST(ModelLinks, SharedWithTheHostOutliveTheModelButStopUpdating) {
    CentralControllerBase controller;
    int destroyed = 0;
    FakeMovable source;
    FakeMovable target;
    const auto link = std::make_shared<CountedLink>(destroyed);
    link->setSource(&source);
    link->subscribeToPositionChanged(&target);
    {
        Model model;
        model.addLink(SharedPtr<ModelLink>(link));
        ASSERT_TRUE(model.subscribeLinkToGraphicsUpdate(link.get(), controller));
    }
    EXPECT_EQ(destroyed, 0);
    source.place({1, 0, 0});
    controller.triggerGraphicsUpdateSignal(0, 0.0f);
    // The one set comes from subscribing the target before the model existed; the trigger adds
    // none because the subscription went with the model.
    EXPECT_EQ(target.positionSets, 1);
    link->update(0, 0.0f);  // still a working link
    EXPECT_EQ(target.positionSets, 2);
}

TEST(ModelLinks, RemovedEndTheirSubscriptionAndAreDestroyed) {
    CentralControllerBase controller;
    int destroyed = 0;
    FakeMovable source;
    FakeMovable removedTarget;
    FakeMovable keptTarget;
    Model model;
    // The shared pointer made on the next line is the only owner, so this raw pointer dangles once
    // removeLink() returns. It may be used until then.
    auto* removed = new CountedLink(destroyed);
    model.addLink(SharedPtr<ModelLink>(removed));
    removed->setSource(&source);
    removed->subscribeToPositionChanged(&removedTarget);
    ASSERT_TRUE(model.subscribeLinkToGraphicsUpdate(removed, controller));
    // Both links run through the same subscription to the controller, so removing one must not end
    // it for the other.
    ASSERT_TRUE(model.subscribeLinkToGraphicsUpdate(model.createDirectLink(&source, &keptTarget), controller));

    model.removeLink(removed);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(model.getLinks().numModelLinks(), 1u);

    source.place({1, 0, 0});
    controller.triggerGraphicsUpdateSignal(0, 0.0f);
    EXPECT_EQ(removedTarget.positionSets, 1);
    EXPECT_EQ(keptTarget.getPosition().x, 1.0f);
}

TEST(ModelLinks, OnAControllerThatIsGoneAreNotRevivedByANewOneAtTheSameAddress) {
    // Both controllers live in the same storage, so the second has the first one's address.
    std::aligned_storage_t<sizeof(CentralControllerBase), alignof(CentralControllerBase)> storage;
    Model model;
    FakeMovable source;
    FakeMovable oldTarget;
    FakeMovable newTarget;
    ModelMovableLink* oldLink = model.createDirectLink(&source, &oldTarget);
    ModelMovableLink* newLink = model.createDirectLink(&source, &newTarget);

    auto* first = new (&storage) CentralControllerBase();
    ASSERT_TRUE(model.subscribeLinkToGraphicsUpdate(oldLink, *first));
    // Placement new has no matching automatic destruction, so each controller is destroyed by
    // hand. Doing so ends the model's subscription, while the model and the old link live on.
    first->~CentralControllerBase();
    EXPECT_EQ(model.getLinks().numSubscriptions(), 0u);

    auto* second = new (&storage) CentralControllerBase();
    // The test depends on equal addresses: a model that knew controllers by address alone would
    // take the new one for the old and update the old link again.
    ASSERT_EQ(second, first);
    ASSERT_TRUE(model.subscribeLinkToGraphicsUpdate(newLink, *second));
    source.place({1, 0, 0});
    second->triggerGraphicsUpdateSignal(0, 0.0f);

    EXPECT_EQ(newTarget.getPosition().x, 1.0f);
    EXPECT_EQ(oldTarget.positionSets, 1);  // the subscription copy only
    EXPECT_EQ(model.getLinks().numSubscriptions(), 1u);
    second->~CentralControllerBase();
}

TEST(ModelLinks, OnTwoControllersFollowEach) {
    CentralControllerBase graphics;
    CentralControllerBase editor;
    Model model;
    FakeMovable source;
    FakeMovable onGraphics;
    FakeMovable onEditor;
    ASSERT_TRUE(model.subscribeLinkToGraphicsUpdate(model.createDirectLink(&source, &onGraphics), graphics));
    ASSERT_TRUE(model.subscribeLinkToGraphicsUpdate(model.createDirectLink(&source, &onEditor), editor));
    EXPECT_EQ(model.getLinks().numSubscriptions(), 2u);

    source.place({2, 0, 0});
    editor.triggerGraphicsUpdateSignal(0, 0.0f);
    EXPECT_EQ(onEditor.getPosition().x, 2.0f);
    // Each controller drives only the links subscribed to it, so the other target stays where its
    // creation put it, at the origin.
    EXPECT_EQ(onGraphics.getPosition().x, 0.0f);
}

// Destroys two models and their controller in every order; after each step the survivors must
// still work, and nothing may touch what is gone (AddressSanitizer checks the latter).
const struct {
    const char* name;
    const char* order;  // 'c' controller, 'a' and 'b' the models
} DestructionOrderData[]{
    {"controller, then the models in creation order", "cab"}, {"controller, then the models in reverse order", "cba"},
    {"models in creation order, then the controller", "abc"}, {"models in reverse order, then the controller", "bac"},
    {"a model, the controller, the other model", "acb"},      {"the other model, the controller, a model", "bca"},
};

TEST(ModelLinks, SurviveAnyDestructionOrderOfModelsAndController) {
    for (const auto& data : DestructionOrderData) {
        SCOPED_TRACE(data.name);
        auto controller = std::make_unique<CentralControllerBase>();
        auto a = std::make_unique<LinkedModel>(*controller);
        auto b = std::make_unique<LinkedModel>(*controller);
        float x = 0.0f;
        // Each character destroys one object. For "acb", the first step leaves only the second
        // model following, the next removes the controller, and the last destroys a model whose
        // controller is already gone.
        for (const char* step = data.order; *step; ++step) {
            if (*step == 'c') controller.reset();
            if (*step == 'a') a->model.reset();
            if (*step == 'b') b->model.reset();
            // Every step needs a new x: with a repeated one, a target that had stopped following
            // could match its source by chance.
            x += 1.0f;
            a->move(x);
            b->move(x);
            // Without a controller nothing can be triggered, so those steps only check that moving
            // the sources does no harm.
            if (!controller) continue;
            controller->triggerGraphicsUpdateSignal(0, 0.0f);
            EXPECT_EQ(a->follows(), a->model != nullptr);
            EXPECT_EQ(b->follows(), b->model != nullptr);
        }
    }
}

}  // namespace
}  // namespace model
}  // namespace ovra
