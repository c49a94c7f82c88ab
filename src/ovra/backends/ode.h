#pragma once
// The ODE physics backend: ovra::physics::ode::World and the physics interfaces it implements.
#include <ovra/backends/ode/World.h>
#include <ovra/engine/physics/ActorType.h>
#include <ovra/engine/physics/BodyGroup.h>
#include <ovra/engine/physics/IActor.h>
#include <ovra/engine/physics/IBody.h>
#include <ovra/engine/physics/IBodyAffector.h>
#include <ovra/engine/physics/IJoint.h>
#include <ovra/engine/physics/IMaterial.h>
#include <ovra/engine/physics/IShape.h>
#include <ovra/engine/physics/IWorld.h>
