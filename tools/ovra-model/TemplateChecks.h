#pragma once
// The checks of a template that need no build: component types registered, the files the
// components name present and readable, names and types given, and, after a build, a physics
// step that leaves every actor somewhere finite.
#include <ovra/model/Model.h>

#include "DotModelIndex.h"

#include <string>
#include <vector>

namespace ovra {
namespace tool {

class ProblemCollector;
class ModelWorkspace;

// Checks every component of the template; relative file names are resolved as the library
// resolves them (as given, then in the resource directories).
void checkTemplateComponents(const DotModelIndex& index, const TemplateEntry& entry, ProblemCollector& collector);

// Steps the workspace once and reports every actor of the model's physical components whose
// position is no longer a finite number (a mass or shape the physics engine cannot use).
void checkOneStep(ModelWorkspace& workspace, const model::Model& model, const DotModelIndex& index,
                  const TemplateEntry& entry, ProblemCollector& collector);

// The registered component type ids, ascending.
std::vector<std::string> registeredComponentTypes();

}  // namespace tool
}  // namespace ovra
