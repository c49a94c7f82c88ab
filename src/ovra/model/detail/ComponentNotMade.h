#pragma once
// Tells whoever collects diagnostics that a creator made no component, for the cases whose log
// stays silent (no world, no "file" parameter). The diagnostic is placed where the component is
// described when the description has a place (logging::ScopedLocation set by the model manager).
#include <ovra/base/Logger.h>
#include <ovra/model/ComponentCreationContext.h>
#include <ovra/model/Model.h>

#include <string>
#include <utility>

namespace ovra {
namespace model {
namespace detail {

inline void noteComponentNotMade(const char* reporter, const ComponentCreationContext& context, const std::string& why) {
    if (!logging::logger::instance().collects(logging::kError)) return;
    logging::Diagnostic diagnostic;
    diagnostic.domain = "model";
    diagnostic.reporter = reporter;
    diagnostic.message = "component '" + context.getName() + "' of model '" + context.getModel().getName() + "' " + why;
    logging::logger::instance().note(std::move(diagnostic));
}

}  // namespace detail
}  // namespace model
}  // namespace ovra
