#include <ovra/backends/ode/Shape.h>

#include <ovra/backends/ode/Actor.h>
#include <ovra/backends/ode/OdeLibrary.h>
#include <ovra/backends/ode/World.h>
#include <ovra/base/Logger.h>

#include <cmath>
#include <sstream>
#include <string>
#include <typeinfo>

namespace ovra {
namespace physics {
namespace ode {
namespace {

// NaN and infinity fail as well as zero and negative sizes, so ODE gets only sizes it can build a
// geom from.
bool positive(float value) { return std::isfinite(value) && value > 0.0f; }

void logError(const std::string& message) {
    logging::report(logging::kError, "physics.ode", "ode::Actor::createShape", message);
}

// True when the hash space can place a geom with these bounds. A box with an infinite side (a
// plane) is never put into cells, so only finite boxes have to stay within the range.
bool withinCollisionRange(const dReal bounds[6]) {
    // The return for an unbounded box waits until the loop has seen all six values, so a NaN after
    // an infinite side is still caught.
    bool unbounded = false;
    for (int i = 0; i < 6; ++i) {
        if (std::isnan(bounds[i])) return false;
        if (std::isinf(bounds[i])) unbounded = true;
    }
    if (unbounded) return true;
    for (int i = 0; i < 6; ++i) {
        if (std::fabs(bounds[i]) > World::kCollisionRange) return false;
    }
    return true;
}

// The bounds come as min, max for each axis in turn, so half the sum of a pair is the centre on
// that axis: -1 and 5 give 2.
void logOutOfRange(const char* function, IShape::Kind kind, const dReal bounds[6]) {
    if (!logging::logger::instance().accepts(logging::kError)) return;
    std::ostringstream message;
    message << "a " << IShape::kindName(kind) << " shape at (" << 0.5 * (bounds[0] + bounds[1]) << ", "
            << 0.5 * (bounds[2] + bounds[3]) << ", " << 0.5 * (bounds[4] + bounds[5]) << ") reaches further than "
            << World::kCollisionRange << " from the origin, out of the range collisions can handle"
            << "; it collides with nothing until it is back";
    logging::report(logging::kError, "physics.ode", function, message.str());
}

}  // namespace

// keep() fills primitive_ or cloned_ from the initialiser list. This works because both are
// declared before desc_ and so are already constructed; moving them after it would wipe or corrupt
// the copy.
Shape::Shape(Actor& actor, dSpaceID space, const Desc& desc, int collisionGroup)
    : actor_(actor), desc_(keep(desc)), collisionGroup_(collisionGroup) {
    geom_ = makeGeom(space);
    if (geom_ == nullptr) {
        // A stand-in that keeps the shape usable as an object but takes no part in collisions.
        valid_ = false;
        placeable_ = true;
        geom_ = dCreateSphere(space, 0.001);
        dGeomDisable(geom_);
    }
    dGeomSetData(geom_, this);
}

// Returns a pointer into this object, to the variant's value or to the clone, which is why a Shape
// must not be copied. Primitives avoid the separate allocation of a clone; meshes and subclasses
// take the clone() path at the end.
const IShape::Desc* Shape::keep(const Desc& desc) {
    // Only the exact classes: a host's subclass of one keeps its own type through clone().
    const std::type_info& type = typeid(desc);
    if (type == typeid(BoxDesc)) return &primitive_.emplace<BoxDesc>(static_cast<const BoxDesc&>(desc));
    if (type == typeid(SphereDesc)) return &primitive_.emplace<SphereDesc>(static_cast<const SphereDesc&>(desc));
    if (type == typeid(CapsuleDesc)) return &primitive_.emplace<CapsuleDesc>(static_cast<const CapsuleDesc&>(desc));
    if (type == typeid(CylinderDesc)) {
        return &primitive_.emplace<CylinderDesc>(static_cast<const CylinderDesc&>(desc));
    }
    if (type == typeid(PlaneDesc)) return &primitive_.emplace<PlaneDesc>(static_cast<const PlaneDesc&>(desc));
    cloned_ = desc.clone();
    return cloned_.get();
}

Shape::~Shape() {
    // The geom goes first because a trimesh geom refers to the mesh data, which in turn points
    // into the vertex and index vectors; those are freed after this body.
    dGeomDestroy(geom_);
    if (meshData_ != nullptr) dGeomTriMeshDataDestroy(meshData_);
}

IActor* Shape::getActor() const { return &actor_; }

bool Shape::keepInCollisionRange(const char* function) {
    if (!valid_) return false;
    dReal bounds[6];
    dGeomGetAABB(geom_, bounds);
    const bool inRange = withinCollisionRange(bounds);
    // Only a change of state goes further, which keeps the log to one line for each time the shape
    // leaves the range.
    if (inRange == inCollisionRange_) return inRange;
    inCollisionRange_ = inRange;
    if (inRange) {
        dGeomEnable(geom_);
    } else {
        dGeomDisable(geom_);
        logOutOfRange(function, desc_->getKind(), bounds);
    }
    return inRange;
}

dGeomID Shape::makeGeom(dSpaceID space) {
    const Desc& desc = *desc_;
    if (!isFinite(desc.position) || !isFinite(desc.orientation)) {
        logError("the shape's placement is not finite");
        return nullptr;
    }
    switch (desc.getKind()) {
    case Kind::Box: {
        const Vector3& s = static_cast<const BoxDesc&>(desc).size;
        if (positive(s.x) && positive(s.y) && positive(s.z)) return dCreateBox(space, s.x, s.y, s.z);
        logError("box sizes must be positive");
        return nullptr;
    }
    case Kind::Sphere: {
        const float r = static_cast<const SphereDesc&>(desc).radius;
        if (positive(r)) return dCreateSphere(space, r);
        logError("sphere radius must be positive");
        return nullptr;
    }
    case Kind::Capsule: {
        const auto& c = static_cast<const CapsuleDesc&>(desc);
        // The length is that of the part between the round caps, so 0 is allowed and gives a
        // sphere.
        if (positive(c.radius) && std::isfinite(c.length) && c.length >= 0.0f) {
            return dCreateCapsule(space, c.radius, c.length);
        }
        logError("capsule radius must be positive and its length not negative");
        return nullptr;
    }
    case Kind::Cylinder: {
        const auto& c = static_cast<const CylinderDesc&>(desc);
        if (positive(c.radius) && positive(c.length)) return dCreateCylinder(space, c.radius, c.length);
        logError("cylinder radius and length must be positive");
        return nullptr;
    }
    case Kind::Plane: {
        const auto& p = static_cast<const PlaneDesc&>(desc);
        // Normal and distance are divided by the same length, which leaves the plane where it was:
        // normal (0, 2, 0) with distance 4 becomes (0, 1, 0) with distance 2.
        const float length = p.normal.length();
        if (!std::isfinite(length) || length <= 0.0f || !std::isfinite(p.distance)) {
            logError("plane normal must be a finite, non-zero vector");
            return nullptr;
        }
        placeable_ = false;
        return dCreatePlane(space, p.normal.x / length, p.normal.y / length, p.normal.z / length,
                            p.distance / length);
    }
    case Kind::TriMesh:
        return makeTriMesh(space, static_cast<const TriMeshDesc&>(desc));
    }
    return nullptr;
}

// Copies and checks the mesh before ODE sees it. A failure part-way leaves meshData_ null, so the
// destructor has no mesh data to destroy.
dGeomID Shape::makeTriMesh(dSpaceID space, const TriMeshDesc& mesh) {
    const std::size_t vertexCount = mesh.vertices.size();
    if (vertexCount < 3 || mesh.indices.size() < 3 || mesh.indices.size() % 3 != 0) {
        logError("a trimesh needs at least three vertices and whole triangles");
        return nullptr;
    }
    meshVertices_.reserve(vertexCount * 3);
    for (const Vector3& v : mesh.vertices) {
        if (!isFinite(v)) {
            logError("a trimesh vertex is not finite");
            return nullptr;
        }
        meshVertices_.insert(meshVertices_.end(), {dReal(v.x), dReal(v.y), dReal(v.z)});
    }
    meshIndices_.reserve(mesh.indices.size());
    for (std::uint32_t index : mesh.indices) {
        // ODE uses the indices to read the vertex array, so one past its end would read foreign
        // memory.
        if (index >= vertexCount) {
            logError("a trimesh index is out of range");
            return nullptr;
        }
        meshIndices_.push_back(dTriIndex(index));
    }
    meshData_ = dGeomTriMeshDataCreate();
    // ODE keeps these pointers, so neither vector may grow or be cleared while the geom exists.
    // The vertices are read as doubles, which dReal therefore has to be.
    dGeomTriMeshDataBuildDouble(meshData_, meshVertices_.data(), 3 * sizeof(dReal), int(vertexCount),
                                meshIndices_.data(), int(meshIndices_.size()), 3 * sizeof(dTriIndex));
    return dCreateTriMesh(space, meshData_, nullptr, nullptr, nullptr);
}

}  // namespace ode
}  // namespace physics
}  // namespace ovra
