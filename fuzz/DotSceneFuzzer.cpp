// Fuzzes the dotScene parser with the listener that builds a Graphical in the scene-graph world,
// the way "graphics/dotScene" does. Besides crashes, leaks and undefined behaviour, it checks what
// the records promise: a node's record comes before what hangs from it, values are finite, and
// orientations are of unit length.
#include <ovra/backends/scenegraph.h>
#include <ovra/data/parser/dotscene/DotSceneParserV1.h>
#include <ovra/model/graphics/DotSceneListener.h>
#include <ovra/model/graphics/Graphical.h>

#include "FuzzSupport.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <unordered_set>

namespace {

using ovra::data::parser::dotscene::DotSceneParser;
using ovra::fuzz::fail;

const std::string kSource = "fuzz.scene";

void checkFinite(std::initializer_list<float> values, const std::string& what, const std::string& name) {
    for (float value : values) {
        if (!std::isfinite(value)) fail("non-finite " + what, name);
    }
}

// Checks each record against those before it, then hands it to the listener.
class CheckingListener {
public:
    explicit CheckingListener(ovra::model::DotSceneListener& listener) : listener_(listener) {}

    void node(const DotSceneParser::NodeDesc& desc) {
        checkParent(desc, "node");
        checkFinite({desc.position.x, desc.position.y, desc.position.z}, "node position", desc.name);
        checkFinite({desc.scale.x, desc.scale.y, desc.scale.z}, "node scale", desc.name);
        const ovra::Quaternion& q = desc.orientation;
        checkFinite({q.w, q.x, q.y, q.z}, "node orientation", desc.name);
        if (std::fabs(q.norm() - 1.0f) > 1e-3f) fail("node orientation not of unit length", desc.name);
        nodes_.insert(desc.name);
        listener_.processSceneNode(desc);
    }

    void entity(const DotSceneParser::EntityDesc& desc) {
        checkParent(desc, "entity");
        listener_.processEntity(desc);
    }

    void camera(const DotSceneParser::CameraDesc& desc) {
        checkParent(desc, "camera");
        checkFinite({desc.fov, desc.aspectRatio, desc.nearClipDistance, desc.farClipDistance, desc.trackOffset.x,
                     desc.trackOffset.y, desc.trackOffset.z},
                    "camera value", desc.name);
        listener_.processCamera(desc);
    }

    void light(const DotSceneParser::LightDesc& desc) {
        checkParent(desc, "light");
        checkFinite({desc.diffuseColour.r, desc.diffuseColour.g, desc.diffuseColour.b, desc.diffuseColour.a,
                     desc.specularColour.r, desc.specularColour.g, desc.specularColour.b, desc.specularColour.a,
                     desc.direction.x, desc.direction.y, desc.direction.z, desc.spotInnerAngle, desc.spotOuterAngle,
                     desc.spotFalloff, desc.attenuationRange, desc.attenuationConstant, desc.attenuationLinear,
                     desc.attenuationQuadratic},
                    "light value", desc.name);
        listener_.processLight(desc);
    }

private:
    void checkParent(const DotSceneParser::ObjectDesc& desc, const char* kind) const {
        if (desc.parentNodeName == DotSceneParser::ROOT_NODE_NAME) return;
        if (nodes_.count(desc.parentNodeName) == 0) {
            fail(std::string(kind) + " before its parent node", desc.name + " under " + desc.parentNodeName);
        }
    }

    ovra::model::DotSceneListener& listener_;
    std::unordered_set<std::string> nodes_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ovra::fuzz::installLogging(kSource);
    ovra::fuzz::Document document(data, size, kSource);
    if (!document.root) return 0;

    ovra::graphics::scenegraph::World world;
    ovra::model::Graphical graphical;
    ovra::model::DotSceneListener listener(graphical, "model:fuzz/scene/");
    listener.reset(&world);
    CheckingListener checks(listener);

    ovra::data::parser::dotscene::DotSceneParserV1 parser;
    parser.subscribeToNodeSignal([&](const DotSceneParser::NodeDesc& desc) { checks.node(desc); });
    parser.subscribeToEntitySignal([&](const DotSceneParser::EntityDesc& desc) { checks.entity(desc); });
    parser.subscribeToCameraSignal([&](const DotSceneParser::CameraDesc& desc) { checks.camera(desc); });
    parser.subscribeToLightSignal([&](const DotSceneParser::LightDesc& desc) { checks.light(desc); });
    // What a host does next: move the model (when it was made) and look at the scene, which keeps
    // what a failed load made before the error.
    if (parser.load(document.root)) graphical.translate({1.0f, 2.0f, 3.0f});
    (void)world.toString();
    return 0;
}
