#pragma once
// A host driving the library through random call sequences: the expected state (HostState), the
// system under test (HostSystem: both real worlds, a controller, a manager, the host's handles and
// links) and the commands a host issues. After every command the system checks its invariants:
// every link reads and writes only live objects of live components, each world holds what the
// live models record plus what the models leave to it, and the models alive are those expected.
//
// Every command prints as one line ("CreateModel ship m3") and can be read back from it, so a
// failing sequence can be kept as a regression case (regressions/*.txt) and replayed.
#include <ovra/backends/ode.h>
#include <ovra/backends/scenegraph.h>
#include <ovra/model/CentralControllerBase.h>
#include <ovra/model/Model.h>
#include <ovra/model/ModelLink.h>
#include <ovra/model/ModelManager.h>

#include <rapidcheck.h>
#include <rapidcheck/state.h>

#include <cstddef>
#include <iosfwd>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ovra {
namespace test {

// What the host expects: the models alive and who holds them, their components, the names the
// manager holds, and which of the worlds and the controller exist.
struct HostState {
    struct Component {
        char world;       // 'g' graphics, 'p' physics
        bool hasObjects;  // false once its world has gone
    };
    struct ModelEntry {
        int id;
        std::string name;
        bool hostHolds;
        bool managerHolds;
        std::map<std::string, Component> components;  // by tag
        bool destroyed = false;  // taken out by the manager: the host's handle sees it empty
    };

    std::vector<ModelEntry> models;  // the live ones, in creation order
    std::set<std::string> managerNames;
    std::set<std::string> namesUsed;  // every name ever given, to try taken ones again
    int nextId = 0;
    int nextTag = 0;
    bool graphicsWorld = true;
    bool physicsWorld = true;
    bool controller = true;
    std::size_t hostLinks = 0;

    const ModelEntry* find(int id) const;
    ModelEntry* find(int id);
    // Erases a model that nobody holds any more.
    void forgetUnheld();
};

// The host itself. Members are declared so that its destruction runs in the recommended order:
// the host's links and handles, then the manager, the controller and the worlds.
class HostSystem {
public:
    HostSystem();
    ~HostSystem();
    HostSystem(const HostSystem&) = delete;
    HostSystem& operator=(const HostSystem&) = delete;

    // Checks every invariant against `expected` (RC_ASSERT).
    void check(const HostState& expected) const;

    // Counts the objects of a model just made or changed, so that what it leaves to the worlds is known.
    std::size_t recordedActors() const;

    std::vector<std::string> previousDirectories;  // of the resource locator, put back at the end
    std::unique_ptr<graphics::scenegraph::World> graphicsWorld;
    std::unique_ptr<physics::ode::World> physicsWorld;
    std::unique_ptr<model::CentralControllerBase> controller;
    std::unique_ptr<model::ModelManager> manager;
    std::map<int, std::weak_ptr<model::Model>> made;  // every model made, by id
    std::map<int, SharedPtr<model::Model>> held;      // the host's handles
    std::vector<SharedPtr<model::ModelLink>> hostLinks;
    std::size_t actorsLeftToWorld = 0;  // actors the models made but do not record (ground planes)
    std::size_t nodesMade = 0;          // scene nodes made in the current graphics world
    std::map<int, std::size_t> nodesMadeBy;   // by model: the nodes its files made in that world
    std::map<int, std::size_t> actorsLeftBy;  // by model: the actors it left to the physics world

private:
    void checkModels(const HostState& expected) const;
    void checkLinksAndCounts() const;
};

using HostCommand = rc::state::Command<HostState, HostSystem>;
using HostCommandPtr = std::shared_ptr<const HostCommand>;

// The generator of the next command for a state.
rc::Gen<HostCommandPtr> nextCommand(const HostState& state);
// Reads one command from its printed line; null for a line that names no command.
HostCommandPtr parseCommand(const std::string& line);
// Prints the commands, one per line.
std::string showSequence(const std::vector<HostCommandPtr>& commands);

}  // namespace test
}  // namespace ovra
