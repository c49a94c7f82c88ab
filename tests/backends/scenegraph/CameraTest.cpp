/*
 * Checks how a camera aims at a point, and that camera and light properties read back as they were
 * set. Every test builds its own World, which makes the objects and hands back plain pointers that
 * the tests do not delete. The aim goes in as a point through lookAt and comes out twice: as the
 * local orientation and as the derived one, which differ once the camera hangs from a turned node.
 */
#include <ovra/backends/scenegraph.h>

#include <gtest/gtest.h>

#include <cmath>

namespace ovra {
namespace graphics {
namespace scenegraph {
namespace {

// Cosine and sine of 45 degrees, about 0.7071. A unit quaternion holds half the angle, so a 90
// degree turn has this as its w and as its one axis part.
const float kHalfSqrt2 = std::sqrt(0.5f);

void expectNear(const Vector3& expected, const Vector3& actual) {
    EXPECT_NEAR(expected.x, actual.x, 1e-5f);
    EXPECT_NEAR(expected.y, actual.y, 1e-5f);
    EXPECT_NEAR(expected.z, actual.z, 1e-5f);
}

void expectSameRotation(const Quaternion& expected, const Quaternion& actual) {
    // The absolute value makes q and -q equal, as both are the same rotation. For unit quaternions
    // the dot product is the cosine of half the angle between them, so 1e-5 lets through about
    // half a degree.
    EXPECT_NEAR(std::fabs(expected.dot(actual)), 1.0f, 1e-5f)
        << "got (" << actual.w << ", " << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

TEST(Camera, LookAtTurnsTheViewAxisTowardThePoint) {
    // Hand-computed: the view axis is -Z, and world +Y stays up where it can.
    const struct {
        const char* name;
        Vector3 target;
        Quaternion orientation;
        Vector3 up;
    } cases[] = {
        {"ahead (-Z)", {0, 0, -5}, {1, 0, 0, 0}, {0, 1, 0}},
        {"behind (+Z)", {0, 0, 5}, {0, 0, 1, 0}, {0, 1, 0}},
        {"right (+X)", {5, 0, 0}, {kHalfSqrt2, 0, -kHalfSqrt2, 0}, {0, 1, 0}},
        {"left (-X)", {-5, 0, 0}, {kHalfSqrt2, 0, kHalfSqrt2, 0}, {0, 1, 0}},
        // Straight up or down the camera tips over its X axis; its up then points along -/+Z.
        {"straight up (+Y)", {0, 5, 0}, {kHalfSqrt2, kHalfSqrt2, 0, 0}, {0, 0, 1}},
        {"straight down (-Y)", {0, -5, 0}, {kHalfSqrt2, -kHalfSqrt2, 0, 0}, {0, 0, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        ICamera* camera = world.createCamera();
        camera->lookAt(c.target);
        expectSameRotation(c.orientation, camera->getOrientation());
        expectNear(c.target.normalisedCopy(), camera->getDerivedDirection());
        // The direction alone leaves the roll about the view axis open; the up vector pins it.
        expectNear(c.up, camera->getDerivedOrientation() * Vector3(0, 1, 0));
    }
}

TEST(Camera, LookAtKeepsTheCameraUpright) {
    World world;
    ICamera* camera = world.createCamera();
    camera->setPosition(Vector3(1, 2, 3));
    camera->lookAt(Vector3(4, -2, -9));
    const Quaternion q = camera->getDerivedOrientation();
    // The offset is (3, -4, -12) with length 13, so the expected direction is about (0.231,
    // -0.308, -0.923).
    expectNear((Vector3(4, -2, -9) - Vector3(1, 2, 3)).normalisedCopy(), camera->getDerivedDirection());
    EXPECT_NEAR(0.0f, (q * Vector3(1, 0, 0)).y, 1e-5f);  // right stays horizontal
    EXPECT_GT((q * Vector3(0, 1, 0)).y, 0.0f);           // up stays up
}

TEST(Camera, LookAtFromARotatedNodeSetsTheLocalOrientation) {
    World world;
    ISceneNode* node = world.createSceneNode("rig");
    node->setPosition(Vector3(0, 0, 10));
    node->setOrientation(Quaternion(kHalfSqrt2, 0, kHalfSqrt2, 0));
    ICamera* camera = world.createCamera();
    node->attachCamera(camera);
    camera->lookAt(Vector3(0, 0, 0));
    expectNear(Vector3(0, 0, -1), camera->getDerivedDirection());
    expectSameRotation(Quaternion::kIdentity, camera->getDerivedOrientation());
    // The local orientation has to undo the node: its +90 degrees about Y and the camera's -90
    // degrees multiply to the identity, which looks along -Z from (0, 0, 10) to the origin.
    expectSameRotation(Quaternion(kHalfSqrt2, 0, -kHalfSqrt2, 0), camera->getOrientation());
}

TEST(Camera, LookAtItsOwnPositionChangesNothing) {
    World world;
    ICamera* camera = world.createCamera();
    camera->setPosition(Vector3(1, 1, 1));
    camera->lookAt(Vector3(1, 1, 1));
    // Target minus position is zero, which has no direction to normalise; the camera keeps the
    // orientation it had.
    EXPECT_EQ(Quaternion::kIdentity, camera->getOrientation());
}

TEST(Camera, KeepsEveryPropertySetOnIt) {
    World world;
    ICamera* camera = world.createCamera();
    camera->setProjectionType(ICamera::PT_ORTHOGRAPHIC);
    camera->setNearClipDistance(0.5f);
    camera->setFarClipDistance(250.0f);
    camera->setFOV(0.8f);
    camera->setAspectRatio(1.5f);
    EXPECT_EQ(ICamera::PT_ORTHOGRAPHIC, camera->getProjectionType());
    EXPECT_EQ(0.5f, camera->getNearClipDistance());
    EXPECT_EQ(250.0f, camera->getFarClipDistance());
    EXPECT_EQ(0.8f, camera->getFOV());
    EXPECT_EQ(1.5f, camera->getAspectRatio());
}

TEST(Light, KeepsEveryPropertySetOnIt) {
    World world;
    ILight* light = world.createLight();
    light->setType(ILight::LT_SPOTLIGHT);
    light->setCastShadows(false);
    light->setDiffuseColour(Color(1, 0.5f, 0.25f));
    light->setSpecularColour(Color(0.1f, 0.2f, 0.3f, 0.4f));
    // The order is range, constant, linear, quadratic; four different values make a swapped pair
    // show in the getters below.
    light->setAttenuation(50, 1, 0.09f, 0.03f);
    light->setSpotlightRange(0.5f, 0.7f, 2);
    light->setDirection(Vector3(0, -1, 0));
    EXPECT_EQ(ILight::LT_SPOTLIGHT, light->getType());
    EXPECT_FALSE(light->getCastShadows());
    EXPECT_EQ(Color(1, 0.5f, 0.25f), light->getDiffuseColour());
    EXPECT_EQ(Color(0.1f, 0.2f, 0.3f, 0.4f), light->getSpecularColour());
    EXPECT_EQ(50.0f, light->getAttenuationRange());
    EXPECT_EQ(1.0f, light->getAttenuationConstant());
    EXPECT_EQ(0.09f, light->getAttenuationLinear());
    EXPECT_EQ(0.03f, light->getAttenuationQuadratic());
    EXPECT_EQ(0.5f, light->getSpotlightInnerAngle());
    EXPECT_EQ(0.7f, light->getSpotlightOuterAngle());
    EXPECT_EQ(2.0f, light->getSpotlightFalloff());
    EXPECT_EQ(Vector3(0, -1, 0), light->getDirection());
}

}  // namespace
}  // namespace scenegraph
}  // namespace graphics
}  // namespace ovra
