#pragma once
// A movable with plain stored values, an optional parent (derived values compose through it) and
// counters of the setter calls; setter calls can be recorded, by name, in a shared log.
#include <ovra/base/Movable.h>

#include <string>
#include <vector>

namespace ovra {
namespace test {

class FakeMovable : public Movable {
public:
    explicit FakeMovable(std::string name = "", std::vector<std::string>* log = nullptr)
        : name_(std::move(name)), log_(log) {}

    void setParent(const FakeMovable* parent) { parent_ = parent; }

    void setPosition(const Vector3& position) override {
        position_ = position;
        ++positionSets;
        if (log_) log_->push_back(name_ + ".setPosition");
    }
    void setOrientation(const Quaternion& orientation) override {
        orientation_ = orientation;
        ++orientationSets;
        if (log_) log_->push_back(name_ + ".setOrientation");
    }
    Vector3 getPosition() const override { return position_; }
    Quaternion getOrientation() const override { return orientation_; }
    Vector3 getDerivedPosition() const override {
        return parent_ ? parent_->getDerivedOrientation() * position_ + parent_->getDerivedPosition() : position_;
    }
    Quaternion getDerivedOrientation() const override {
        return parent_ ? parent_->getDerivedOrientation() * orientation_ : orientation_;
    }

    // Moves without counting as a setter call.
    void place(const Vector3& position, const Quaternion& orientation = Quaternion::kIdentity) {
        position_ = position;
        orientation_ = orientation;
    }

    int positionSets = 0;
    int orientationSets = 0;

private:
    std::string name_;
    std::vector<std::string>* log_;
    const FakeMovable* parent_ = nullptr;
    Vector3 position_;
    Quaternion orientation_;
};

}  // namespace test
}  // namespace ovra
