#pragma once
// Reads a dotModel document (models made of components with string parameters) and reports
// what it finds through four signals; it builds nothing itself. One protected hook per level of
// the format (document, model list, model, component, parameter), each calling the next through
// virtual dispatch, so a later version can replace one level and keep the others.
//
//   <anyRoot>
//     <model name="Ship">                       model names are lower-cased
//       <component name="hull" type="graphics/dotScene">
//         <parameter name="file" value="ship.scene"/>
//       </component>
//     </model>
//   </anyRoot>
//
// Element names are compared lower-cased; attribute names as written. A missing attribute ends
// the read with dom::MissingAttributeError (a boost::bad_get) naming the file and line.
#include <ovra/base/SharedPtr.h>
#include <ovra/base/Signals.h>
#include <ovra/base/Version.h>
#include <ovra/data/dom/INode.h>
#include <ovra/model/ModelComponent.h>
#include <ovra/model/ovra_model_export.h>

#include <string>

namespace ovra {
namespace data {
namespace parser {
namespace dotmodel {

class OVRA_MODEL_EXPORT DotModelParser {
public:
    struct ModelDesc {
        std::string name;  // lower-cased
    };

    using ModelSignal = Signal<void(const ModelDesc&)>;
    using ModelComponentSignal = Signal<void(const model::ModelComponent::Desc&)>;
    using ParseEndedSignal = Signal<void()>;

    DotModelParser();
    // Releases the document and disconnects every slot.
    virtual ~DotModelParser();
    DotModelParser(const DotModelParser&) = delete;
    DotModelParser& operator=(const DotModelParser&) = delete;

    // The version of the format this parser reads.
    virtual Version getVersion() const = 0;
    // Reads the document, firing the signals as it goes; false (nothing logged or fired) for an
    // empty pointer. Exceptions of attribute reads and of slots pass through.
    virtual bool load(SharedPtr<dom::INode> document);
    // Releases the stored document; the slots stay connected.
    virtual void reset();

    // "ovra.data.dotModel".
    std::string getName() const;

    // Fired when a model element begins.
    Connection subscribeToModelSignal(const ModelSignal::slot_type& slot);
    // Fired after all children of a model element have been read.
    Connection subscribeToModelFinishedSignal(const ModelSignal::slot_type& slot);
    // Fired once per component element, when it has been read completely.
    Connection subscribeToModelComponentSignal(const ModelComponentSignal::slot_type& slot);
    // Fired once at the end of each document.
    Connection subscribeToParseEndedSignal(const ParseEndedSignal::slot_type& slot);

    // The element a model or component signal is being fired for, so that a slot can tell where
    // the description is written; null outside those signals.
    const dom::INode* getCurrentElement() const { return current_; }

protected:
    // Reads the model list, then fires the parse-ended signal.
    virtual void readDotModel(SharedPtr<dom::INode> node);
    // Reads every child element as a model, whatever its name.
    virtual void readModels(SharedPtr<dom::INode> node);
    // Reads one model and its "component" children; other children are logged and skipped.
    virtual void readModel(SharedPtr<dom::INode> node);
    // Reads one component and its "parameter" children; `model` is not changed.
    virtual void readModelComponent(SharedPtr<dom::INode> node, ModelDesc& model);
    // Reads a parameter's "name" and "value" attributes.
    virtual void readModelComponentParameter(SharedPtr<dom::INode> node, std::string& name, std::string& value);

private:
    ModelSignal modelSignal_;
    ModelSignal modelFinishedSignal_;
    ModelComponentSignal modelComponentSignal_;
    ParseEndedSignal parseEndedSignal_;
    SharedPtr<dom::INode> document_;
    const dom::INode* current_ = nullptr;
};

}  // namespace dotmodel
}  // namespace parser
}  // namespace data
}  // namespace ovra
