// Fuzzes the dotLink reader on a small model: a Graphical tagged "graphics" with the scene nodes
// "hull" and "turret", a Physical tagged "physics" with the actor "body", in real worlds. The links
// the input makes are then driven by the controller and torn down with the model. A missing
// attribute ends the read with a located boost::bad_get, which is expected.
#include <ovra/backends/ode.h>
#include <ovra/backends/scenegraph.h>
#include <ovra/model/CentralControllerBase.h>
#include <ovra/model/Model.h>
#include <ovra/model/dotlink/DotLinkLoader.h>
#include <ovra/model/graphics/Graphical.h>
#include <ovra/model/physics/Physical.h>

#include "FuzzSupport.h"

#include <boost/variant/get.hpp>

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <streambuf>
#include <string>

namespace {

const std::string kSource = "fuzz.dotlink";

// Takes the reader's progress lines on std::cerr and drops them, so they are still written (and so
// fuzzed) but do not flood the fuzzer's output. Findings are reported through stderr directly.
struct DiscardingBuffer : std::streambuf {
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

void discardStandardErrorStream() {
    static DiscardingBuffer buffer;
    std::cerr.rdbuf(&buffer);
}

// The model the links are made in. Members are destroyed bottom-up: the model (ending its links'
// subscriptions and destroying the actor through its world) before the controller and the worlds.
struct Ship {
    Ship() {
        model.setName("ship");
        auto* graphical = new ovra::model::Graphical();
        graphical->addSceneNode(graphicsWorld.createSceneNode("hull"), "hull", true);
        graphical->addSceneNode(graphicsWorld.createSceneNode("turret"), "turret", true);
        model.addComponent(graphical, "graphics");
        auto* physical = new ovra::model::Physical();
        ovra::physics::IActor* body = physicsWorld.createActor(ovra::physics::ActorType::Dynamic);
        physical->addActor(body, "body");
        model.addComponent(physical, "physics");
        model.addComponent(new ovra::model::ModelComponent(), "other");
        body->setPosition({0.0f, 5.0f, 0.0f});
    }

    ovra::graphics::scenegraph::World graphicsWorld;
    ovra::physics::ode::World physicsWorld;
    ovra::model::CentralControllerBase controller;
    ovra::model::Model model;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (discardStandardErrorStream(), true);
    (void)quiet;
    ovra::fuzz::installLogging(kSource);
    ovra::fuzz::Document document(data, size, kSource);
    if (!document.root) return 0;

    Ship ship;
    ovra::model::DotLinkLoader loader;
    try {
        if (!loader.load(*document.root, ship.model, ship.controller)) ovra::fuzz::fail("dotLink load failed", kSource);
    } catch (const boost::bad_get& error) {
        // Links made before the error stay in the model and are driven below all the same.
        if (!ovra::fuzz::isLocated(error.what(), kSource)) ovra::fuzz::fail("unlocated bad_get", error.what());
    }
    if (ship.model.getLinks().numSubscriptions() > 1) ovra::fuzz::fail("links subscribed more than once", kSource);

    ship.controller.triggerGraphicsUpdateSignal(1, 0.016f);
    ship.physicsWorld.step(1.0f / 60.0f);
    ship.controller.triggerGraphicsUpdateSignal(2, 0.016f);
    return 0;
}
