#pragma once
// Everything a model manager hands its component creators: worlds, controller, parsers,
// named parameters and the two component-initialisation signals. Owns none of the pointers.
#include <ovra/base/AssocVector.h>
#include <ovra/base/Pose.h>
#include <ovra/base/Signals.h>
#include <ovra/model/ovra_model_export.h>

#include <boost/any.hpp>

#include <string>

namespace ovra {
namespace graphics {
class IWorld;
}
namespace physics {
class IWorld;
}
namespace data {
namespace parser {
namespace dotscene {
class DotSceneParser;
}
namespace xode {
class XODEParser;
}
}  // namespace parser
}  // namespace data

namespace model {

class Model;
class CentralControllerBase;
namespace detail {
class FileRecordCache;
}
class ComponentCreationContext;
struct ModelComponent;

struct OVRA_MODEL_EXPORT ModelCreationContext {
    using InitializeComponentSignal = Signal<void(const ComponentCreationContext&, ModelComponent&)>;

    ModelCreationContext();
    ~ModelCreationContext();
    ModelCreationContext(const ModelCreationContext&) = delete;
    ModelCreationContext& operator=(const ModelCreationContext&) = delete;

    Model* model = nullptr;  // the model being created; null otherwise
    // Where the model being created is placed in world space; the identity otherwise.
    Pose pose;
    // The folder of the file that names the components' files (the template's dotModel file),
    // where relative file names are looked up first; empty when none.
    std::string sourceFolder;
    graphics::IWorld* graphicalWorld = nullptr;
    physics::IWorld* physicalWorld = nullptr;
    CentralControllerBase* centralController = nullptr;
    data::parser::dotscene::DotSceneParser* dotSceneParser = nullptr;
    data::parser::xode::XODEParser* xodeParser = nullptr;
    AssocVector<std::string, boost::any> namedParams;
    // The model manager's cache of the files read (not owned); null when there is none.
    detail::FileRecordCache* fileCache = nullptr;
    InitializeComponentSignal preInitializeComponentSignal;
    InitializeComponentSignal postInitializeComponentSignal;
};

}  // namespace model
}  // namespace ovra
