/*
 * Runs the registry templates on a small widget family. Its configuration supplies the base type,
 * the id type and the creator interface; a creator builds a Gear or a Lever, and the kind() of the
 * result tells a test which creator was stored under an id. Cases that use a local registry start
 * empty, while creation by id goes through the family's shared registry, whose entries outlive the
 * test.
 */
#include <ovra/base/templates/ovraManager>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ovra {
namespace {

// A family of its own, so these cases never meet the library's registries.
struct Widget {
    struct RegistryConfig {
        using Base = Widget;
        using Id = std::string;
        struct ICreator {
            virtual SharedPtr<Widget> create() = 0;

        protected:
            // Protected and non-virtual, so nobody can delete a creator through this interface.
            // Shared pointers still destroy it correctly because they are made from the concrete
            // type.
            ~ICreator() = default;
        };
        template <class T>
        struct ConcreteCreator final : ICreator {
            // T must derive from Widget and have a default constructor.
            SharedPtr<Widget> create() override { return SharedPtr<Widget>(new T()); }
        };
    };
    using Registry = templates::Registry<RegistryConfig>;

    virtual ~Widget() = default;
    virtual std::string kind() const { return "widget"; }

    static Registry& getRegistry() {
        // Built on the first call and never deleted, so the reference stays valid until the
        // process ends, even while other static objects are destroyed.
        static Registry* registry = new Registry();
        return *registry;
    }
};

struct Gear : Widget {
    std::string kind() const override { return "gear"; }
};
struct Lever : Widget {
    std::string kind() const override { return "lever"; }
};

template <class T>
SharedPtr<Widget::RegistryConfig::ICreator> creatorOf() {
    return std::make_shared<Widget::RegistryConfig::ConcreteCreator<T>>();
}

// Expects getCreator(id) to throw the "Unknown Type." exception of the registry header.
void expectUnknown(const Widget::Registry& registry, const std::string& id) {
    try {
        registry.getCreator(id);
        // Reached only if the lookup returns. The failure is recorded without throwing, so the
        // handler below does not see it.
        ADD_FAILURE() << "no exception for '" << id << "'";
    } catch (const Exception& error) {
        EXPECT_EQ(error.getMessage(), "Unknown Type.");
        EXPECT_EQ(error.getDetail(), "");
        const std::string file = error.getFile();
        const std::string header = "base/templates/ovraManager";
        // Without this check a shorter path would make the subtraction below wrap around and
        // substr throw. ASSERT returns from this helper only, not from the calling test.
        ASSERT_GE(file.size(), header.size());
        EXPECT_EQ(file.substr(file.size() - header.size()), header);
        EXPECT_GT(error.getLine(), 0);
    }
}

TEST(Registry, RegistersOnceAndKeepsTheFirstCreator) {
    Widget::Registry registry;
    const auto first = creatorOf<Gear>();
    auto second = creatorOf<Lever>();
    // A weak pointer watches the creator without keeping it alive.
    const std::weak_ptr<Widget::RegistryConfig::ICreator> secondAlive = second;

    EXPECT_TRUE(registry.registerCreator("graphics/empty", first));
    // The move gives up the test's only strong reference. With a copy, second would still own the
    // creator and the expiry check would fail.
    EXPECT_FALSE(registry.registerCreator("graphics/empty", std::move(second)));

    EXPECT_EQ(registry.getCreator("graphics/empty"), first);
    EXPECT_TRUE(secondAlive.expired()) << "the refused creator must be released";
    EXPECT_EQ(registry.getCreator("graphics/empty")->create()->kind(), "gear");
}

TEST(Registry, LooksIdsUpExactly) {
    Widget::Registry registry;
    registry.registerCreator("graphics/empty", creatorOf<Gear>());
    const struct {
        const char* name;
        const char* id;
    } unknown[] = {
        {"other case", "Graphics/Empty"},
        {"empty id", ""},
        {"trailing space", "graphics/empty "},
        {"prefix only", "graphics/"},
    };
    for (const auto& c : unknown) {
        SCOPED_TRACE(c.name);
        expectUnknown(registry, c.id);
    }
    // The failed lookups must not have disturbed the stored entry.
    EXPECT_TRUE(registry.isRegistered("graphics/empty"));
}

TEST(Registry, StoresIdsUnchangedTheEmptyOneIncluded) {
    Widget::Registry registry;
    EXPECT_TRUE(registry.registerCreator("", creatorOf<Gear>()));
    EXPECT_TRUE(registry.registerCreator(" Padded ", creatorOf<Lever>()));
    EXPECT_EQ(registry.getCreator("")->create()->kind(), "gear");
    EXPECT_EQ(registry.getCreator(" Padded ")->create()->kind(), "lever");
    // Differs from the stored id in both its blanks and its case, so trimming or folding would be
    // noticed.
    expectUnknown(registry, "padded");
}

TEST(Registry, ListsIdsInAscendingByteOrder) {
    Widget::Registry registry;
    for (const char* id : {"physics/empty", "Zeta", "graphics/empty", "alpha"})
        registry.registerCreator(id, creatorOf<Gear>());
    std::string seen;
    registry.forEachId([&seen](const std::string& id) { seen += id + ","; });
    // "Z" is byte 0x5A and "a" is 0x61, so "Zeta" comes first although it was registered second.
    EXPECT_EQ(seen, "Zeta,alpha,graphics/empty,physics/empty,");
}

TEST(Registry, CreateByIdMakesANewObjectEachTime) {
    // The result is ignored because the shared registry may already hold this id when the test is
    // repeated in one process; the first creator then stays in place.
    Widget::getRegistry().registerCreator("test/gear", creatorOf<Gear>());
    const SharedPtr<Widget> a = templates::create<Widget>("test/gear");
    const SharedPtr<Widget> b = templates::create<Widget>("test/gear");
    ASSERT_TRUE(a && b);
    // Compares addresses. Both objects are still held here, so the second cannot reuse the memory
    // of the first.
    EXPECT_NE(a, b);
    EXPECT_EQ(a->kind(), "gear");
    EXPECT_THROW(templates::create<Widget>("test/Gear"), Exception);
}

TEST(Registry, FamilyRegistryIsOneObject) { EXPECT_EQ(&Widget::getRegistry(), &Widget::getRegistry()); }

}  // namespace
}  // namespace ovra
