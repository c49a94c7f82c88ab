#pragma once
// How an actor moves: not at all, only where it is put, or under forces and contacts.
namespace ovra {
namespace physics {

enum class ActorType : int {
    Static = 0,     // shapes without a body: collides, never moves on its own
    Kinematic = 1,  // a body moved only by its pose and velocities, unaffected by forces
    Dynamic = 2,    // a rigid body simulated under gravity, forces, contacts and joints
};

}  // namespace physics
}  // namespace ovra
