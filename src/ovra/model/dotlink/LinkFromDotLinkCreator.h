#pragma once
// "model/dotLink": makes the links of the dotLink file named by the parameter "file" between the
// movables of the model's components made before it, on the context's controller. Adds no
// component of its own; the links belong to the model.
//
// Parameters: "file"; "types" = "direct" (default: every link an "ovra.movable" link) or "file"
// (each link of the kind its type names). The named creation parameter "dotLink.stderr" set to
// false silences the reader's two standard-error lines per link.
#include <ovra/model/ComponentCreator.h>
#include <ovra/model/ovra_model_export.h>

namespace ovra {
namespace model {

struct OVRA_MODEL_EXPORT LinkFromDotLinkCreator : public ComponentCreator {
    // The named creation parameter that switches the standard-error lines: "dotLink.stderr".
    static const char* const kStderrParameter;

    LinkFromDotLinkCreator();
    ~LinkFromDotLinkCreator() override;

    // Reads the file and makes its links in context.getModel(). Without a "file" parameter, or
    // without a central controller to update the links, makes none and logs a warning; a file
    // that cannot be read makes none (the XML reader has logged why). A missing attribute throws
    // a boost::bad_get naming file, line and element; links made before it stay.
    void create(const ComponentCreationContext& context, const Params& params) override;
};

}  // namespace model
}  // namespace ovra
