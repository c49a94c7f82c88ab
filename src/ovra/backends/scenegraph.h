#pragma once
// The in-memory scene-graph backend of the graphics interfaces.
#include <ovra/backends/scenegraph/Camera.h>
#include <ovra/backends/scenegraph/Entity.h>
#include <ovra/backends/scenegraph/Light.h>
#include <ovra/backends/scenegraph/SceneNode.h>
#include <ovra/backends/scenegraph/World.h>
