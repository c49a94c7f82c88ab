/*
 * Checks quaternions as rotations: building them from axis and angle, multiplying, interpolating
 * and normalising, along with the length and normalisation of Vector3. Many checks rotate a vector
 * and compare the result, so that q and -q, which are the same rotation, count as equal. The later
 * tests feed in zero, huge, tiny and non-finite values, where a plain sum of squares would break
 * down.
 */
#include <ovra/base/Math.h>
#include <ovra/base/Quaternion.h>
#include <ovra/base/Vector3.h>

#include <gtest/gtest.h>

#include <cmath>

namespace ovra {
namespace {

// The tolerance is absolute, which suits the small components compared here; for large ones float
// rounding alone could exceed it.
void expectNear(const Vector3& actual, const Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST(Quaternion, StoredWFirstAndIdentityByDefault) {
    const Quaternion q(0.5f, 0.1f, 0.2f, 0.3f);
    EXPECT_EQ(q.w, 0.5f);
    EXPECT_EQ(q.x, 0.1f);
    EXPECT_EQ(q.y, 0.2f);
    EXPECT_EQ(q.z, 0.3f);
    EXPECT_EQ(Quaternion(), Quaternion::kIdentity);
    EXPECT_EQ(Quaternion::kIdentity, Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
}

TEST(Quaternion, InequalityIsExactPerComponent) {
    EXPECT_FALSE(Quaternion::kIdentity != Quaternion(1, 0, 0, 0));
    // A difference of 1e-7 in one component is enough, so != cannot serve as a test for nearly
    // equal rotations.
    EXPECT_TRUE(Quaternion::kIdentity != Quaternion(1, 0, 0, 1e-7f));
    EXPECT_TRUE(Quaternion(1, 0, 0, 0) != Quaternion(-1, 0, 0, 0));  // same rotation, other value
}

TEST(Quaternion, RotatesVectorsRightHanded) {
    const Quaternion yaw = Quaternion::fromAxisAngle({0, 1, 0}, 90.0f * Math::fDeg2Rad);
    // A right-handed quarter turn about +y takes +x to -z; a left-handed one would give +z. The y
    // axis itself stays put.
    expectNear(yaw * Vector3(1, 0, 0), {0, 0, -1});
    expectNear(yaw * Vector3(0, 1, 0), {0, 1, 0});
    expectNear(Quaternion::kIdentity * Vector3(1, 2, 3), {1, 2, 3});
}

TEST(Quaternion, ProductAppliesTheRightOperandFirst) {
    const Quaternion yaw = Quaternion::fromAxisAngle({0, 1, 0}, 90.0f * Math::fDeg2Rad);
    const Quaternion pitch = Quaternion::fromAxisAngle({1, 0, 0}, 90.0f * Math::fDeg2Rad);
    // With this vector the orders differ clearly: pitch takes it to (0, -1, 0), which yaw leaves
    // alone, while yaw takes it to (1, 0, 0), which pitch leaves alone.
    const Vector3 v(0, 0, 1);
    expectNear((yaw * pitch) * v, yaw * (pitch * v));
    expectNear((pitch * yaw) * v, pitch * (yaw * v));
    // Not commutative: the two orders give different vectors here.
    EXPECT_NE((yaw * pitch) * v, (pitch * yaw) * v);
}

// Slerp turns at a constant rate along the shorter arc; the angle turned tells where it is.
TEST(Quaternion, SlerpTurnsAlongTheShorterArc) {
    const float degree = Math::fDeg2Rad;
    const Quaternion yaw90 = Quaternion::fromAxisAngle({0, 1, 0}, 90.0f * degree);
    const Quaternion yaw170 = Quaternion::fromAxisAngle({0, 1, 0}, 170.0f * degree);
    const Quaternion yawMinus170 = Quaternion::fromAxisAngle({0, 1, 0}, -170.0f * degree);
    // From 170 to -170 degrees the short way is 20 degrees, so halfway is 180. The half angles are
    // 85 and -85, whose dot product cos 170 is negative, so one end has to be negated first. The
    // nearly equal pair covers an angle whose sine is close to zero, a poor divisor; its expected
    // 0.005 degrees is about 8.7e-5 radians, still above the tolerance.
    const struct {
        const char* name;
        Quaternion from, to;
        float t;
        float degrees;  // the yaw of the result
    } data[]{
        {"the start", Quaternion::kIdentity, yaw90, 0.0f, 0.0f},
        {"the end", Quaternion::kIdentity, yaw90, 1.0f, 90.0f},
        {"halfway", Quaternion::kIdentity, yaw90, 0.5f, 45.0f},
        {"a quarter", Quaternion::kIdentity, yaw90, 0.25f, 22.5f},
        {"across 180 degrees the short way", yaw170, yawMinus170, 0.5f, 180.0f},
        {"to the negated end", Quaternion::kIdentity, Quaternion(-yaw90.w, -yaw90.x, -yaw90.y, -yaw90.z), 0.5f, 45.0f},
        {"between nearly equal rotations", Quaternion::kIdentity, Quaternion::fromAxisAngle({0, 1, 0}, 0.01f * degree),
         0.5f, 0.005f},
    };
    for (const auto& entry : data) {
        SCOPED_TRACE(entry.name);
        const Quaternion q = Quaternion::slerp(entry.from, entry.to, entry.t);
        EXPECT_NEAR(q.norm(), 1.0f, 1e-5f);
        // Comparing the turned x axis leaves slerp free to return either sign of the quaternion.
        const Vector3 turned = q * Vector3(1, 0, 0);
        const Vector3 expected = Quaternion::fromAxisAngle({0, 1, 0}, entry.degrees * degree) * Vector3(1, 0, 0);
        expectNear(turned, expected);
    }
}

TEST(Quaternion, ZeroAxisAndZeroNormGiveTheIdentity) {
    // Compared exactly: with no axis to turn about the angle is ignored, and no NaN from a
    // division by zero may come out.
    EXPECT_EQ(Quaternion::fromAxisAngle({0, 0, 0}, 1.0f), Quaternion::kIdentity);
    EXPECT_EQ(Quaternion(0, 0, 0, 0).normalisedCopy(), Quaternion::kIdentity);
}

// Components near the top of the float range must not overflow the norm into a zero result.
TEST(Quaternion, HugeComponentsNormaliseToAUnitValue) {
    // The square of 5e26 is 2.5e53, beyond the float limit of about 3.4e38, and the square of
    // 1e-30 underflows to zero. For four components of 3e38 even the norm, 6e38, does not fit in a
    // float, yet the result is 0.5 each.
    const struct {
        const char* name;
        Quaternion input;
        Quaternion expected;
    } cases[] = {
        {"one huge x", Quaternion(0, 5e26f, 0, 0), Quaternion(0, 1, 0, 0)},
        {"all at the float limit", Quaternion(3e38f, 3e38f, 3e38f, 3e38f), Quaternion(0.5f, 0.5f, 0.5f, 0.5f)},
        {"tiny", Quaternion(1e-30f, 0, 0, 1e-30f), Quaternion(0.70710678f, 0, 0, 0.70710678f)},
        {"infinite", Quaternion(INFINITY, 0, 0, 0), Quaternion::kIdentity},
        {"not a number", Quaternion(NAN, 1, 0, 0), Quaternion::kIdentity},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Quaternion q = c.input.normalisedCopy();
        EXPECT_NEAR(q.w, c.expected.w, 1e-6f);
        EXPECT_NEAR(q.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(q.y, c.expected.y, 1e-6f);
        EXPECT_NEAR(q.z, c.expected.z, 1e-6f);
    }
}

TEST(Vector3, HugeComponentsNormaliseToAUnitVector) {
    expectNear(Vector3(0, 5e26f, 0).normalisedCopy(), Vector3(0, 1, 0));
    expectNear(Vector3(3e38f, 3e38f, 0).normalisedCopy(), Vector3(0.70710678f, 0.70710678f, 0));
    // The square overflows a float but the length itself fits, so it must not come back as
    // infinity.
    EXPECT_FLOAT_EQ(Vector3(3e38f, 0, 0).length(), 3e38f);
    EXPECT_EQ(Quaternion::fromAxisAngle({INFINITY, 0, 0}, 1.0f), Quaternion::kIdentity);
    // Half of pi has sine 1, so y shows the normalised axis component directly.
    const Quaternion q = Quaternion::fromAxisAngle({0, 5e26f, 0}, Math::fPi);
    EXPECT_NEAR(q.y, 1.0f, 1e-6f);
}

}  // namespace
}  // namespace ovra
