#include <ovra/model/physics/PhysicalFromXODECreator.h>

#include <ovra/base/Logger.h>

#include <ovra/base/Signals.h>
#include <ovra/base/UniqueName.h>
#include <ovra/data/dom/XmlSerializer.h>
#include <ovra/engine/physics/IWorld.h>
#include <ovra/model/ComponentCreationContext.h>
#include <ovra/model/Model.h>
#include <ovra/model/detail/ComponentNotMade.h>
#include <ovra/model/physics/Physical.h>
#include <ovra/model/physics/XODEListener.h>

#include <memory>

namespace ovra {
namespace model {

using data::parser::xode::XODEParser;

PhysicalFromXODECreator::PhysicalFromXODECreator() : parser_(new data::parser::xode::XODEParserV1) {}
PhysicalFromXODECreator::~PhysicalFromXODECreator() = default;

void PhysicalFromXODECreator::create(const ComponentCreationContext& context, const Params& params) {
    // Both refusals write no log line; a collector hears of them.
    physics::IWorld* world = context.getPhysicalWorld();
    if (world == nullptr) {
        detail::noteComponentNotMade("PhysicalFromXODECreator::create", context,
                                     "has no physics world to be made in; the component is not made");
        return;
    }
    const auto file = params.find("file");
    if (file == params.end()) {
        detail::noteComponentNotMade("PhysicalFromXODECreator::create", context,
                                     "has no 'file' parameter; the component is not made");
        return;
    }
    const std::string path = file->second;
    const std::string name = context.getName().empty() ? uniqueName::create("physical_", "") : context.getName();

    // A file that cannot be read leaves no document; the parser's load then fails.
    data::dom::xml::XmlSerializer serializer;
    serializer.parseRelativeTo(path, context.getSourceFolder());
    XODEParser& parser = context.getXODEParser() != nullptr ? *context.getXODEParser() : *parser_;

    auto physical = std::make_unique<Physical>();
    context.sigPreInit(context, *physical);

    std::string listenerName = "model:" + context.getModel().getName() + "/";
    if (!name.empty()) listenerName += name + "/";
    XODEListener listener(*physical, world, listenerName);
    listener.setPose(context.getPose());

    bool loaded = false;
    {
        // Scoped, so that a slot or the world throwing out of load() leaves no connection to the
        // listener behind on a parser that outlives this call. Each slot calls the listener's
        // virtual operation, so a subclass's override is honoured.
        // What the world refuses while it makes a record's objects is reported at the record's element.
        XODEListener* target = &listener;
        listener.setSourceFile(serializer.getResolvedPath().empty() ? path : serializer.getResolvedPath());
        const std::string* source = &listener.getSourceFile();
        ScopedConnection bodies = parser.subscribeToBodySignal([target, source](const XODEParser::BodyDesc& d) {
            const logging::ScopedLocation at(*source, d.line, d.column);
            target->processBody(d);
        });
        ScopedConnection geoms = parser.subscribeToGeomSignal([target, source](const XODEParser::GeomDesc& d) {
            const logging::ScopedLocation at(*source, d.line, d.column);
            target->processGeom(d);
        });
        ScopedConnection masses = parser.subscribeToMassSignal([target, source](const XODEParser::MassDesc& d) {
            const logging::ScopedLocation at(*source, d.line, d.column);
            target->processMass(d);
        });
        ScopedConnection joints =
            parser.subscribeToJointSignal([target](const XODEParser::JointDesc& d) { target->processJoint(d); });
        ScopedConnection materials = parser.subscribeToMaterialSignal([target, source](const XODEParser::MaterialDesc& d) {
            const logging::ScopedLocation at(*source, d.line, d.column);
            target->processMaterial(d);
        });
        ScopedConnection ended = parser.subscribeToParseEndedSignal([target]() { target->postprocess(); });
        SharedPtr<data::dom::INode> document = serializer.getDocumentNode();
        loaded = parser.load(document);
        document.reset();
        if (!loaded) physical.reset();
        ended.disconnect();
        materials.disconnect();
        joints.disconnect();
        masses.disconnect();
        geoms.disconnect();
        bodies.disconnect();
    }

    if (loaded) {
        context.sigPostInit(context, *physical);
        // The component keeps the connection and ends it when it is destroyed, so a world stepped
        // after the model is gone calls nothing freed.
        Physical* target = physical.get();
        physical->keepStepConnection(
            context.getPhysicalWorld()->subscribeToStepSignal([target](float value) { target->updateAffectors(value); }));
    }
    context.getModel().addComponent(physical.get(), name);
    physical.release();  // the model owns it now
}

}  // namespace model
}  // namespace ovra
