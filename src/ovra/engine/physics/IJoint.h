#pragma once
// A constraint between two actors (or one actor and the static environment). Joints belong to
// their world and are destroyed through it.
#include <ovra/base/Vector3.h>
#include <ovra/engine/EngineApi.h>

#include <memory>
#include <optional>
#include <string>

namespace ovra {
namespace physics {

class IActor;
class IWorld;

class OVRA_ENGINE_API IJoint {
public:
    enum class Kind { Ball, Hinge, Hinge2, Slider, Universal, Fixed };

    // The kind's lower-case name: "ball", "hinge", "hinge2", "slider", "universal" or "fixed";
    // "unknown" for a value outside the enumeration.
    static const char* kindName(Kind kind) {
        switch (kind) {
            case Kind::Ball:
                return "ball";
            case Kind::Hinge:
                return "hinge";
            case Kind::Hinge2:
                return "hinge2";
            case Kind::Slider:
                return "slider";
            case Kind::Universal:
                return "universal";
            case Kind::Fixed:
                return "fixed";
        }
        return "unknown";
    }

    // One axis of a joint: its direction in world coordinates and the optional limit and motor
    // parameters of that axis; an unset parameter keeps the engine's default.
    struct Axis {
        Vector3 direction{1.0f, 0.0f, 0.0f};  // unit length
        std::optional<float> lowStop;          // radians, or a length for a slider
        std::optional<float> highStop;
        std::optional<float> velocity;         // motor target velocity
        std::optional<float> maxForce;         // motor force or torque; 0 turns the motor off
        std::optional<float> fudgeFactor;
        std::optional<float> bounce;           // restitution at the stops
        std::optional<float> cfm;
        std::optional<float> stopERP;
        std::optional<float> stopCFM;
        std::optional<float> suspensionERP;    // hinge-2, first axis
        std::optional<float> suspensionCFM;    // hinge-2, first axis

        // An axis along `d` with every parameter unset.
        static Axis along(const Vector3& d) {
            Axis axis;
            axis.direction = d;
            return axis;
        }
    };

    // Common part of every joint description. `actor0` and `actor1` are the actors joined; a
    // static actor (or null) stands for the environment. Anchors are world-space points, taken
    // with the actors where they are when the joint is created. Worlds keep a clone() of the
    // description a joint is made from.
    struct OVRA_ENGINE_API DescBase {
        virtual ~DescBase() = default;
        // The kind given by the derived description.
        Kind getKind() const { return kind_; }
        // A copy of the whole description, of its own type; never null. A description type that
        // adds fields overrides it.
        virtual std::unique_ptr<DescBase> clone() const = 0;

        IActor* actor0 = nullptr;
        IActor* actor1 = nullptr;
        // The joint group the joint belongs to, empty for none: the joints of a group are
        // found and destroyed together (IWorld::getJointGroup, IWorld::destroyJointGroup).
        std::string group;

    protected:
        explicit DescBase(Kind kind) : kind_(kind) {}
        DescBase(const DescBase&) = default;
        DescBase& operator=(const DescBase&) = default;

    private:
        Kind kind_;
    };

    // Two actors held together at one point, free to turn about it.
    struct OVRA_ENGINE_API BallDesc : DescBase {
        BallDesc() : DescBase(Kind::Ball) {}
        std::unique_ptr<DescBase> clone() const override { return std::make_unique<BallDesc>(*this); }
        Vector3 anchor;
    };

    // Turning about one axis through the anchor.
    struct OVRA_ENGINE_API HingeDesc : DescBase {
        HingeDesc() : DescBase(Kind::Hinge) {}
        std::unique_ptr<DescBase> clone() const override { return std::make_unique<HingeDesc>(*this); }
        Vector3 anchor;
        Axis axis;
    };

    // Common part of the joints with an anchor and two axes (hinge-2, universal): axis1 is fixed
    // to actor0, axis2 to actor1.
    struct OVRA_ENGINE_API TwoAxisDesc : DescBase {
        Vector3 anchor;
        Axis axis1;
        Axis axis2 = Axis::along(Vector3(0.0f, 1.0f, 0.0f));

    protected:
        explicit TwoAxisDesc(Kind kind) : DescBase(kind) {}
    };

    // A steering axis (axis1) and a wheel axis (axis2); not parallel.
    struct OVRA_ENGINE_API Hinge2Desc : TwoAxisDesc {
        Hinge2Desc() : TwoAxisDesc(Kind::Hinge2) {}
        std::unique_ptr<DescBase> clone() const override { return std::make_unique<Hinge2Desc>(*this); }
    };

    // Sliding along the axis; no anchor.
    struct OVRA_ENGINE_API SliderDesc : DescBase {
        SliderDesc() : DescBase(Kind::Slider) {}
        std::unique_ptr<DescBase> clone() const override { return std::make_unique<SliderDesc>(*this); }
        Axis axis;
    };

    // Two perpendicular axes.
    struct OVRA_ENGINE_API UniversalDesc : TwoAxisDesc {
        UniversalDesc() : TwoAxisDesc(Kind::Universal) {}
        std::unique_ptr<DescBase> clone() const override { return std::make_unique<UniversalDesc>(*this); }
    };

    // Keeps the actors in the relative pose they have when the joint is created.
    struct OVRA_ENGINE_API FixedDesc : DescBase {
        FixedDesc() : DescBase(Kind::Fixed) {}
        std::unique_ptr<DescBase> clone() const override { return std::make_unique<FixedDesc>(*this); }
    };

    virtual ~IJoint() = default;

    // The world that created the joint.
    virtual IWorld* getWorld() const = 0;
    // The kind of the description the joint was created from.
    virtual Kind getKind() const = 0;
    // The first actor given at creation (null or a static actor for the environment side).
    virtual IActor* getActor0() const = 0;
    // The second actor given at creation, likewise.
    virtual IActor* getActor1() const = 0;
    // The description the joint was created from.
    virtual const DescBase& getDesc() const = 0;
    // The anchor in world coordinates as the joint sees it now (on actor0's side); the zero
    // vector for joints without an anchor.
    virtual Vector3 getAnchor() const = 0;
};

}  // namespace physics
}  // namespace ovra
