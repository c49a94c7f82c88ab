#include "TemplateSetUp.h"

#include "CommandSupport.h"
#include "TemplateChecks.h"

namespace ovra {
namespace tool {

TemplateSetUp::TemplateSetUp(const GlobalOptions& global, const std::string& modelFile, const std::string& templateName,
                             std::ostream& err)
    : session_(global, err) {
    session_.useModelFolder(modelFile);
    index_ = loadDotModelIndex(modelFile, collector_);
    if (!index_) {
        printDiagnostics(err, collector_);
        return;
    }
    entry_ = findTemplate(*index_, templateName, err);
    if (entry_ == nullptr) return;
    checkTemplateComponents(*index_, *entry_, collector_);
    workspace_.emplace();
    builder_.emplace(*workspace_, session_, *index_, *entry_, collector_);
}

}  // namespace tool
}  // namespace ovra
