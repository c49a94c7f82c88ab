#pragma once
// The whole public interface of the model library and the engine interfaces it calls, in one
// include. The default backends have their own: <ovra/backends/scenegraph.h>, <ovra/backends/ode.h>.

// Base layer
#include <ovra/base/AssocVector.h>
#include <ovra/base/Color.h>
#include <ovra/base/Diagnostic.h>
#include <ovra/base/DiagnosticCollector.h>
#include <ovra/base/Exception.h>
#include <ovra/base/Logger.h>
#include <ovra/base/Math.h>
#include <ovra/base/Movable.h>
#include <ovra/base/Quaternion.h>
#include <ovra/base/SharedPtr.h>
#include <ovra/base/Signals.h>
#include <ovra/base/StringUtil.h>
#include <ovra/base/UniqueName.h>
#include <ovra/base/Vector3.h>
#include <ovra/base/Version.h>
#include <ovra/base/templates/ovraManager>

// Engine interfaces
#include <ovra/engine/EngineApi.h>
#include <ovra/engine/graphics/GraphicsEntity.h>
#include <ovra/engine/graphics/ICamera.h>
#include <ovra/engine/graphics/IEntity.h>
#include <ovra/engine/graphics/ILight.h>
#include <ovra/engine/graphics/ISceneNode.h>
#include <ovra/engine/graphics/IWorld.h>
#include <ovra/engine/graphics/TransformSpace.h>
#include <ovra/engine/physics/ActorType.h>
#include <ovra/engine/physics/BodyGroup.h>
#include <ovra/engine/physics/IActor.h>
#include <ovra/engine/physics/IBody.h>
#include <ovra/engine/physics/IBodyAffector.h>
#include <ovra/engine/physics/IJoint.h>
#include <ovra/engine/physics/IMaterial.h>
#include <ovra/engine/physics/IShape.h>
#include <ovra/engine/physics/IWorld.h>

// Document layer and scene parsers
#include <ovra/data/dom/INode.h>
#include <ovra/data/dom/XmlSerializer.h>
#include <ovra/data/dom/ResourceLocator.h>
#include <ovra/data/parser/dotscene/DotSceneParserV1.h>
#include <ovra/data/parser/xode/XODEParserV1.h>
#include <ovra/data/parser/dotmodel/DotModelParserV1.h>

// Model library
#include <ovra/model/CentralControllerBase.h>
#include <ovra/model/ComponentCreationContext.h>
#include <ovra/model/ComponentCreator.h>
#include <ovra/model/ComponentCreatorManager.h>
#include <ovra/model/CreatorRegistration.h>
#include <ovra/model/Model.h>
#include <ovra/model/ModelComponent.h>
#include <ovra/model/ModelComponentContainer.h>
#include <ovra/model/ModelCreationContext.h>
#include <ovra/model/ModelLink.h>
#include <ovra/model/ModelLinkContainer.h>
#include <ovra/model/ModelManager.h>
#include <ovra/model/ModelMovableDirectLink.h>
#include <ovra/model/ModelMovableLink.h>
#include <ovra/model/ModelMovableWorldLink.h>
#include <ovra/model/ModelTemplate.h>
#include <ovra/model/Updatable2.h>
#include <ovra/model/dotlink/DotLinkLoader.h>
#include <ovra/model/dotlink/DotLinkRecord.h>
#include <ovra/model/dotlink/LinkFromDotLinkCreator.h>
#include <ovra/model/graphics/DotSceneListener.h>
#include <ovra/model/graphics/Graphical.h>
#include <ovra/model/graphics/GraphicalEmptyCreator.h>
#include <ovra/model/graphics/GraphicalFromDotSceneCreator.h>
#include <ovra/model/physics/Physical.h>
#include <ovra/model/physics/PhysicalEmptyCreator.h>
#include <ovra/model/physics/PhysicalFromXODECreator.h>
#include <ovra/model/physics/XODEListener.h>
