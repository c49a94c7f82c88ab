/*
 * Forwards each probe call to the base and model libraries from code compiled into the probe
 * library, so a caller elsewhere can compare the object addresses, registry contents and unique
 * names seen from here with its own.
 */
#include "Probe.h"

#include <ovra/base/Logger.h>
#include <ovra/base/UniqueName.h>
#include <ovra/model/ComponentCreator.h>
#include <ovra/model/ModelLink.h>

namespace ovra {
namespace test {
namespace probe {

const void* logger() { return &logging::logger::instance(); }
const void* componentCreatorRegistry() { return &model::ComponentCreator::getRegistry(); }
const void* linkRegistry() { return &model::ModelLink::getRegistry(); }
std::string makeUniqueName(const std::string& prefix) { return uniqueName::create(prefix, ""); }
void log(int level, const std::string& text) { logging::logger::instance().log(level, "test.probe", text); }
bool seesComponentCreator(const std::string& id) { return model::ComponentCreator::getRegistry().isRegistered(id); }

}  // namespace probe
}  // namespace test
}  // namespace ovra
