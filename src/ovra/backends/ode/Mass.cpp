/*
 * Computes ODE masses from descriptions, without touching a body. computeMass takes the mass of a
 * shape or of given parameters, turns it, moves it, adds its parts by calling itself, scales the
 * sum if asked, and checks the result. computeShapeMass does the work for one shape, and
 * triMeshMass for a mesh. Failure is reported by false and a reason in `why`; the mass may then be
 * half built and must not be used. centreMass is a separate last step for callers that give the
 * mass to a body.
 */
#include <ovra/backends/ode/Mass.h>

#include <cmath>
#include <sstream>

namespace ovra {
namespace physics {
namespace ode {
namespace {

// The finite test turns away infinity as well as NaN.
bool positive(dReal value) { return std::isfinite(value) && value > 0; }

// dMassCheck's answer: a positive total, a positive definite inertia, and one that stays so about
// the centre of mass. For the common mass of a primitive shape in place (centre at the origin,
// diagonal inertia) that is the three diagonal entries, as ODE's factorisation decides it;
// otherwise ODE is asked.
bool validMass(const dMass& mass) {
    const dReal* I = mass.I;
    const bool centred = mass.c[0] == 0 && mass.c[1] == 0 && mass.c[2] == 0;
    // These are the six entries off the diagonal in rows of four; 3, 7 and 11 are padding and do
    // not count.
    const bool diagonal = I[1] == 0 && I[2] == 0 && I[4] == 0 && I[6] == 0 && I[8] == 0 && I[9] == 0;
    if (!centred || !diagonal) return dMassCheck(&mass) != 0;
    return !(mass.mass <= 0) && !(I[0] <= 0) && !(I[5] <= 0) && !(I[10] <= 0);
}

// A temporary trimesh geom, only for dMassSetTrimesh.
bool triMeshMass(const IShape::TriMeshDesc& mesh, dReal density, dReal total, dMass& mass, std::string& why) {
    const std::size_t vertexCount = mesh.vertices.size();
    if (vertexCount < 3 || mesh.indices.size() < 3 || mesh.indices.size() % 3 != 0) {
        why = "a trimesh needs at least three vertices and whole triangles";
        return false;
    }
    std::vector<dReal> vertices;
    vertices.reserve(vertexCount * 3);
    // The engine's floats are copied to dReal, the layout described to ODE below. ODE keeps
    // pointers to both arrays instead of copying them, so they must live until the geom is
    // destroyed.
    for (const Vector3& v : mesh.vertices) {
        vertices.insert(vertices.end(), {dReal(v.x), dReal(v.y), dReal(v.z)});
    }
    std::vector<dTriIndex> indices;
    indices.reserve(mesh.indices.size());
    for (std::uint32_t index : mesh.indices) {
        // ODE would use the index to read the vertex array without checking it.
        if (index >= vertexCount) {
            why = "a trimesh index is out of range";
            return false;
        }
        indices.push_back(dTriIndex(index));
    }
    dTriMeshDataID data = dGeomTriMeshDataCreate();
    dGeomTriMeshDataBuildDouble(data, vertices.data(), 3 * sizeof(dReal), int(vertexCount), indices.data(),
                                int(indices.size()), 3 * sizeof(dTriIndex));
    // Given no space, the geom takes no part in collisions.
    dGeomID geom = dCreateTriMesh(nullptr, data, nullptr, nullptr, nullptr);
    if (total > 0) {
        dMassSetTrimeshTotal(&mass, total, geom);
    } else {
        dMassSetTrimesh(&mass, density, geom);
    }
    // The geom refers to the mesh data, so it goes first.
    dGeomDestroy(geom);
    dGeomTriMeshDataDestroy(data);
    // Written as a negated comparison so that NaN is refused too.
    if (!(mass.mass > 0) || !std::isfinite(mass.mass)) {
        why = "the trimesh encloses no volume (open, or wound inwards)";
        return false;
    }
    return true;
}

// The masses of ODE's dMassSetBox / dMassSetBoxTotal and dMassSetSphere / dMassSetSphereTotal, the
// same values to the last bit (its products in the same order), without the check of the result
// that ODE's build runs in each of them: a Cholesky factorisation of the inertia, a third of what
// making a box body with a mass costs in ODE, done again anyway when the body is given the mass.
void setBoxMass(dMass& mass, dReal total, dReal lx, dReal ly, dReal lz) {
    mass = dMass{};
    mass.mass = total;
    // Each axis uses the two sizes across it: a total of 12 and sizes 1, 2, 3 give 13, 10 and 5.
    mass.I[0] = total / dReal(12.0) * (ly * ly + lz * lz);
    mass.I[5] = total / dReal(12.0) * (lx * lx + lz * lz);
    mass.I[10] = total / dReal(12.0) * (lx * lx + ly * ly);
}

void setSphereMass(dMass& mass, dReal total, dReal radius) {
    mass = dMass{};
    mass.mass = total;
    // A total of 10 and a radius of 0.5 give 0.4 * 10 * 0.25 = 1 about every axis.
    const dReal inertia = dReal(0.4) * total * radius * radius;
    mass.I[0] = mass.I[5] = mass.I[10] = inertia;
}

}  // namespace

bool computeShapeMass(const IShape::Desc& shape, dReal density, dReal total, dMass& mass, std::string& why) {
    dMassSetZero(&mass);
    // A positive total wins over the density, which is then not even checked.
    const bool byTotal = total > 0;
    if (!byTotal && !positive(density)) {
        why = "the density is not positive";
        return false;
    }
    if (byTotal && !std::isfinite(total)) {
        why = "the total mass is not finite";
        return false;
    }
    switch (shape.getKind()) {
    case IShape::Kind::Box: {
        const Vector3& s = static_cast<const IShape::BoxDesc&>(shape).size;
        // Leaving the switch leads to the shared message about sizes at the end.
        if (!positive(s.x) || !positive(s.y) || !positive(s.z)) break;
        const dReal lx = s.x, ly = s.y, lz = s.z;
        setBoxMass(mass, byTotal ? total : density * (lx * ly * lz), lx, ly, lz);
        return true;
    }
    case IShape::Kind::Sphere: {
        const float r = static_cast<const IShape::SphereDesc&>(shape).radius;
        if (!positive(r)) break;
        const dReal radius = r;
        setSphereMass(mass, byTotal ? total : (dReal(4.0) / dReal(3.0)) * dReal(M_PI) * radius * radius * radius * density,
                      radius);
        return true;
    }
    case IShape::Kind::Capsule: {
        const auto& c = static_cast<const IShape::CapsuleDesc&>(shape);
        // A length of zero is allowed, unlike for the cylinder: the two round ends still have
        // volume.
        if (!positive(c.radius) || !std::isfinite(c.length) || c.length < 0) break;
        // The 3 lays the capsule along its z axis, as it does for the cylinder below.
        if (byTotal) dMassSetCapsuleTotal(&mass, total, 3, c.radius, c.length);
        else dMassSetCapsule(&mass, density, 3, c.radius, c.length);
        return true;
    }
    case IShape::Kind::Cylinder: {
        const auto& c = static_cast<const IShape::CylinderDesc&>(shape);
        if (!positive(c.radius) || !positive(c.length)) break;
        if (byTotal) dMassSetCylinderTotal(&mass, total, 3, c.radius, c.length);
        else dMassSetCylinder(&mass, density, 3, c.radius, c.length);
        return true;
    }
    case IShape::Kind::Plane:
        why = "a plane has no volume";
        return false;
    case IShape::Kind::TriMesh:
        return triMeshMass(static_cast<const IShape::TriMeshDesc&>(shape), density, total, mass, why);
    }
    why = "the shape's sizes are not positive";
    return false;
}

bool computeMass(const IBody::MassDesc& desc, dMass& mass, std::string& why) {
    dMassSetZero(&mass);
    if (desc.getKind() == IBody::MassDesc::Kind::Shape) {
        const auto& shaped = static_cast<const IBody::ShapeMassDesc&>(desc);
        if (!shaped.shape) {
            why = "the mass has no shape";
            return false;
        }
        if (!computeShapeMass(*shaped.shape, shaped.density, shaped.total, mass, why)) return false;
    } else {
        const auto& p = static_cast<const IBody::ParametersMassDesc&>(desc);
        const float* i = p.inertia;
        if (!positive(p.total)) {
            why = "the total mass is not positive";
            return false;
        }
        dMassSetParameters(&mass, p.total, p.centre.x, p.centre.y, p.centre.z, i[0], i[1], i[2], i[3], i[4], i[5]);
    }

    const Quaternion& q = desc.orientation;
    // Turning comes before moving, because ODE turns a mass about the origin and would swing a
    // centre that had already been moved.
    if (q != Quaternion::kIdentity) {
        const Quaternion u = q.normalisedCopy();
        const dQuaternion odeQ = {u.w, u.x, u.y, u.z};
        dMatrix3 rotation;
        dRfromQ(rotation, odeQ);
        dMassRotate(&mass, rotation);
    }
    const Vector3& t = desc.position;
    if (t != Vector3::kZero) dMassTranslate(&mass, t.x, t.y, t.z);

    // Parts are added after the turn and the move, so their own poses are relative to the same
    // frame as this mass, not to its pose.
    for (const auto& part : desc.parts) {
        if (!part) continue;
        dMass partMass;
        // One bad part fails the whole mass; a null part is merely skipped.
        if (!computeMass(*part, partMass, why)) return false;
        dMassAdd(&mass, &partMass);
    }
    // Scales the whole sum, inertia included: 2 with a part of 3 makes 5, and an adjusted total of
    // 10 doubles everything. Zero or less means no scaling.
    if (desc.adjustTotal > 0) {
        if (!std::isfinite(desc.adjustTotal)) {
            why = "the adjusted total is not finite";
            return false;
        }
        dMassAdjust(&mass, desc.adjustTotal);
    }
    if (!std::isfinite(mass.mass) || !(mass.mass > 0) || !validMass(mass)) {
        why = "the result is not a valid mass (non-positive total or inertia)";
        return false;
    }
    return true;
}

// Moving the mass also corrects its inertia: a mass of 2 centred at x = 3 loses 2 * 9 = 18 about y
// and z.
void centreMass(dMass& mass) {
    if (mass.c[0] != 0 || mass.c[1] != 0 || mass.c[2] != 0) dMassTranslate(&mass, -mass.c[0], -mass.c[1], -mass.c[2]);
}

}  // namespace ode
}  // namespace physics
}  // namespace ovra
