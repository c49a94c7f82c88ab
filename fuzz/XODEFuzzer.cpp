// Fuzzes the XODE parser with the listener that builds a Physical in an ODE world, the way
// "physics/dotXODE" does, then steps the world a few times. Besides crashes, leaks and undefined
// behaviour, it checks what the parser promises: a document with errors fires no record, a good
// one ends with one parse-ended signal, and every placement is finite with a unit orientation.
#include <ovra/backends/ode.h>
#include <ovra/data/parser/xode/XODEParserV1.h>
#include <ovra/model/physics/Physical.h>
#include <ovra/model/physics/XODEListener.h>

#include "FuzzSupport.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace {

using ovra::data::parser::xode::XODEParser;
using ovra::fuzz::fail;

const std::string kSource = "fuzz.xode";
constexpr int kSteps = 3;

void checkFinite(std::initializer_list<float> values, const std::string& what, const std::string& name) {
    for (float value : values) {
        if (!std::isfinite(value)) fail("non-finite " + what, name);
    }
}

void checkRecord(const XODEParser::CommonDesc& desc, const char* kind) {
    const XODEParser::Transform& t = desc.transform;
    checkFinite({t.position.x, t.position.y, t.position.z, t.scale}, std::string(kind) + " placement", desc.name);
    const ovra::Quaternion& q = t.orientation;
    checkFinite({q.w, q.x, q.y, q.z}, std::string(kind) + " orientation", desc.name);
    if (std::fabs(q.norm() - 1.0f) > 1e-3f) fail(std::string(kind) + " orientation not of unit length", desc.name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ovra::fuzz::installLogging(kSource);
    ovra::fuzz::Document document(data, size, kSource);
    if (!document.root) return 0;

    ovra::physics::ode::World world;
    {
        ovra::model::Physical physical;  // destroys its actors and joints through the world
        ovra::model::XODEListener listener(physical, &world, "model:fuzz/physics/");
        std::size_t records = 0;
        std::size_t parseEnded = 0;

        ovra::data::parser::xode::XODEParserV1 parser;
        parser.subscribeToBodySignal([&](const XODEParser::BodyDesc& desc) {
            ++records;
            checkRecord(desc, "body");
            checkFinite({desc.linearVelocity.x, desc.linearVelocity.y, desc.linearVelocity.z, desc.angularVelocity.x,
                         desc.angularVelocity.y, desc.angularVelocity.z, desc.force.x, desc.force.y, desc.force.z,
                         desc.torque.x, desc.torque.y, desc.torque.z},
                        "body motion", desc.name);
            listener.processBody(desc);
        });
        parser.subscribeToGeomSignal([&](const XODEParser::GeomDesc& desc) {
            ++records;
            checkRecord(desc, "geom");
            if (!desc.shapeDesc) fail("geom without a shape", desc.name);
            listener.processGeom(desc);
        });
        parser.subscribeToMassSignal([&](const XODEParser::MassDesc& desc) {
            ++records;
            checkRecord(desc, "mass");
            if (!desc.massDesc) fail("mass without a description", desc.name);
            listener.processMass(desc);
        });
        parser.subscribeToJointSignal([&](const XODEParser::JointDesc& desc) {
            ++records;
            checkRecord(desc, "joint");
            if (!desc.jointDesc) fail("joint without a description", desc.name);
            listener.processJoint(desc);
        });
        parser.subscribeToMaterialSignal([&](const XODEParser::MaterialDesc& desc) {
            ++records;
            listener.processMaterial(desc);
        });
        parser.subscribeToParseEndedSignal([&] {
            ++parseEnded;
            listener.postprocess();
        });

        const bool loaded = parser.load(document.root);
        if (!loaded && (records != 0 || parseEnded != 0)) fail("a refused document fired records", kSource);
        if (loaded && parseEnded != 1)
            fail("parse-ended signal fired " + std::to_string(parseEnded) + " times", kSource);

        if (loaded) {
            physical.keepStepConnection(world.subscribeToStepSignal([&](float dt) { physical.updateAffectors(dt); }));
            for (int i = 0; i < kSteps; ++i) world.step(1.0f / 60.0f);
        }
    }
    // The world outlives the component, as in a host; stepping it now must reach nothing freed.
    world.step(1.0f / 60.0f);
    return 0;
}
