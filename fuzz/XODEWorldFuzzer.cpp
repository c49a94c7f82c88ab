// Fuzzes an XODE file on its way into a running world: the input is written to a file, a model is
// made from it by the "physics/dotXODE" creator (which opens and reads the file, parses it and
// builds a Physical in an ODE world), and the world is stepped for half a second with the
// controller's updates, the way a host runs it. The model is then dropped and the world stepped
// again: nothing of the model may be reached any more. Crashes, leaks, undefined behaviour and
// hangs (a pile-up of shapes, a runaway body) are findings; the bodies' states are not checked,
// as a file may well describe an unstable scene.
#include <ovra/backends/ode.h>
#include <ovra/backends/scenegraph.h>
#include <ovra/model/CentralControllerBase.h>
#include <ovra/model/ModelManager.h>

#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using ovra::fuzz::fail;

constexpr int kSteps = 30;
constexpr float kDt = 1.0f / 60.0f;

// The file, in a folder made once per process and removed at its exit (the path is never freed,
// so that the exit handler can still read it).
const std::string& fileName() {
    static const std::string* const path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "ovra-fuzz-xode-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) fail("cannot make a scratch folder", pattern);
        auto* made = new std::string(pattern + "/fuzz.xode");
        std::atexit([] { std::filesystem::remove_all(std::filesystem::path(fileName()).parent_path()); });
        return made;
    }();
    return *path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Lines are built but not printed; whether the reader's lines are located is fuzz_xode's
    // business (here the file path names the document, and an unreadable file says so unlocated).
    ovra::logging::logger::instance().setStderrLevel(-1);
    std::ofstream(fileName(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));

    ovra::graphics::scenegraph::World graphics;
    ovra::physics::ode::World physics;
    ovra::model::CentralControllerBase controller;
    {
        ovra::model::ModelManager manager;
        manager.setCreationContext_GraphicalWorld(&graphics);
        manager.setCreationContext_PhysicalWorld(&physics);
        manager.setCreationContext_CentralController(&controller);
        ovra::model::ModelComponent::Desc desc;
        desc.name = "physics";
        desc.type = "physics/dotXODE";
        desc.params["name"] = "physics";
        desc.params["file"] = fileName();
        const std::deque<ovra::model::ModelComponent::Desc> components{desc};
        try {
            const ovra::SharedPtr<ovra::model::Model> model = manager.createModel("fuzz", components);
            if (!model) fail("no model made", fileName());
            for (unsigned int frame = 1; frame <= kSteps; ++frame) {
                physics.step(kDt);
                controller.triggerPhysicsUpdateSignal(kDt);
                controller.triggerGraphicsUpdateSignal(frame, kDt);
            }
        } catch (const boost::bad_get&) {
            // A missing attribute: the located error the reader is meant to throw.
        }
    }
    // The manager and the model are gone; the world outlives them, as in a host.
    physics.step(kDt);
    return 0;
}
