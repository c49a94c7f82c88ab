/*
 * Turns physics shapes and joints into JSON objects for drawing, and picks a point at which to
 * mark a joint. Shapes are written from their descriptors: a kind name, the dimensions of that
 * kind, then the local pose. Joints refer to actors by the number that the caller's ActorIndex
 * returns, so those numbers must match the order in which the caller writes its actors. An axis
 * also names the actor it turns with, so that it can follow the motion.
 */
#include "ViewGeometry.h"

#include <ovra/engine/physics/IActor.h>

#include "JsonWriter.h"

namespace ovra {
namespace tool {

namespace {

using physics::IActor;
using physics::IJoint;
using physics::IShape;

void writeVector(JsonWriter& json, const char* name, const Vector3& v) {
    json.key(name).beginArray().value(double(v.x), 4).value(double(v.y), 4).value(double(v.z), 4).endArray();
}

void writeQuaternion(JsonWriter& json, const char* name, const Quaternion& q) {
    // The scalar part w comes first, so a reader that expects x, y, z, w has to reorder the
    // values.
    json.key(name)
        .beginArray()
        .value(double(q.w), 5)
        .value(double(q.x), 5)
        .value(double(q.y), 5)
        .value(double(q.z), 5)
        .endArray();
}

void writeMesh(JsonWriter& json, const IShape::TriMeshDesc& mesh) {
    json.key("vertices").beginArray();
    // Coordinates are written as one flat list: vertex i takes the entries 3i to 3i + 2.
    for (const Vector3& v : mesh.vertices) json.value(double(v.x), 4).value(double(v.y), 4).value(double(v.z), 4);
    json.endArray();
    json.key("indices").beginArray();
    // Only whole triangles whose corners exist are drawn.
    const std::size_t whole = mesh.indices.size() / 3 * 3;
    // The count was rounded down to a multiple of three, so 8 indices give 6 and the last two are
    // ignored. This keeps the i + 1 and i + 2 reads within the array.
    for (std::size_t i = 0; i < whole; i += 3) {
        const bool inside = mesh.indices[i] < mesh.vertices.size() && mesh.indices[i + 1] < mesh.vertices.size() &&
                            mesh.indices[i + 2] < mesh.vertices.size();
        // Dropping a triangle leaves the vertex list as it is, so the indices of the remaining
        // triangles still fit.
        if (!inside) continue;
        for (std::size_t k = 0; k < 3; ++k) json.value(std::size_t(mesh.indices[i + k]));
    }
    json.endArray();
}

// The actor an axis fixed to `preferred` turns with: that one when it moves, else `other`.
int movingActor(const IActor* preferred, const IActor* other, const ActorIndex& actorIndex) {
    // A null actor counts as not moving, as does a static one. When neither side moves the result
    // is -1, and the axis belongs to no actor.
    const auto moves = [](const IActor* actor) {
        return actor != nullptr && actor->getType() != physics::ActorType::Static;
    };
    if (moves(preferred)) return actorIndex(preferred);
    if (moves(other)) return actorIndex(other);
    return -1;
}

void writeAxis(JsonWriter& json, const IJoint::Axis& axis, int actor) {
    json.beginObject();
    writeVector(json, "dir", axis.direction);
    json.key("actor").value(actor).endObject();
}

}  // namespace

void writeShape(JsonWriter& json, const IShape& shape) {
    // The descriptor's kind decides which static_cast follows, with no check at run time, so a
    // descriptor must report the kind that matches its real type. A new kind needs its own case,
    // or its dimensions are missing from the output.
    const IShape::Desc& desc = shape.getDesc();
    json.beginObject().key("kind").value(IShape::kindName(desc.getKind()));
    switch (desc.getKind()) {
        case IShape::Kind::Box:
            writeVector(json, "size", static_cast<const IShape::BoxDesc&>(desc).size);
            break;
        case IShape::Kind::Sphere:
            json.key("radius").value(double(static_cast<const IShape::SphereDesc&>(desc).radius), 4);
            break;
        case IShape::Kind::Capsule: {
            const auto& capsule = static_cast<const IShape::CapsuleDesc&>(desc);
            json.key("radius").value(double(capsule.radius), 4).key("length").value(double(capsule.length), 4);
            break;
        }
        case IShape::Kind::Cylinder: {
            const auto& cylinder = static_cast<const IShape::CylinderDesc&>(desc);
            json.key("radius").value(double(cylinder.radius), 4).key("length").value(double(cylinder.length), 4);
            break;
        }
        case IShape::Kind::Plane: {
            const auto& plane = static_cast<const IShape::PlaneDesc&>(desc);
            writeVector(json, "normal", plane.normal);
            json.key("distance").value(double(plane.distance), 4);
            break;
        }
        case IShape::Kind::TriMesh:
            writeMesh(json, static_cast<const IShape::TriMeshDesc&>(desc));
            break;
    }
    // The pose is written for planes and meshes too, so the normal, distance and vertices above
    // are values from the descriptor without this pose applied.
    writeVector(json, "pos", desc.position);
    writeQuaternion(json, "quat", desc.orientation);
    json.endObject();
}

void writeJointShape(JsonWriter& json, const IJoint& joint, const ActorIndex& actorIndex) {
    const IActor* actor0 = joint.getActor0();
    const IActor* actor1 = joint.getActor1();
    json.beginObject().key("kind").value(IJoint::kindName(joint.getKind()));
    // A side without an actor is passed on as null, so the ActorIndex has to accept null.
    json.key("actors").beginArray().value(actorIndex(actor0)).value(actorIndex(actor1)).endArray();
    json.key("axes").beginArray();
    const IJoint::DescBase& desc = joint.getDesc();
    // The descriptor's type, not the joint's kind, decides how many axes are written. A descriptor
    // that is none of these three leaves the array empty.
    if (const auto* hinge = dynamic_cast<const IJoint::HingeDesc*>(&desc)) {
        // With a static actor0 and a moving actor1 whose index is 3, the axis gets actor 3.
        writeAxis(json, hinge->axis, movingActor(actor0, actor1, actorIndex));
    } else if (const auto* slider = dynamic_cast<const IJoint::SliderDesc*>(&desc)) {
        writeAxis(json, slider->axis, movingActor(actor0, actor1, actorIndex));
    } else if (const auto* twoAxis = dynamic_cast<const IJoint::TwoAxisDesc*>(&desc)) {
        writeAxis(json, twoAxis->axis1, movingActor(actor0, actor1, actorIndex));
        // The second axis prefers actor1, so the two axes of a joint between moving bodies follow
        // different bodies. If one body is static, both follow the other.
        writeAxis(json, twoAxis->axis2, movingActor(actor1, actor0, actorIndex));
    }
    json.endArray().endObject();
}

Vector3 jointMarkerPosition(const IJoint& joint) {
    // Sliders and fixed joints are marked by the positions of their actors instead of an anchor.
    if (joint.getKind() != IJoint::Kind::Slider && joint.getKind() != IJoint::Kind::Fixed) return joint.getAnchor();
    const IActor* actor0 = joint.getActor0();
    const IActor* actor1 = joint.getActor1();
    // Halfway between the two: actors at (0, 0, 0) and (2, 4, 0) give (1, 2, 0). With a single
    // actor its own position is used, and with none the origin.
    if (actor0 != nullptr && actor1 != nullptr) return (actor0->getPosition() + actor1->getPosition()) * 0.5f;
    if (actor0 != nullptr) return actor0->getPosition();
    if (actor1 != nullptr) return actor1->getPosition();
    return Vector3::kZero;
}

}  // namespace tool
}  // namespace ovra
