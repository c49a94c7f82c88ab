#pragma once
// What the view page shows of a set of model instances, in world coordinates: their scene nodes
// with the entities, cameras and lights on them, their actors with their collision shapes, the
// joints and the links; and, frame by frame, the pose of everything that can move. Holds plain
// pointers to the objects of the instances, which must outlive it (or at least its last call).
#include <ovra/base/Movable.h>
#include <ovra/engine/graphics/ICamera.h>
#include <ovra/engine/graphics/ILight.h>
#include <ovra/engine/graphics/ISceneNode.h>
#include <ovra/engine/physics/IActor.h>
#include <ovra/engine/physics/IJoint.h>
#include <ovra/model/Model.h>

#include "DotModelIndex.h"
#include "ModelLinks.h"
#include "PoseTrack.h"

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ovra {
namespace tool {

class JsonWriter;

class ViewScene {
public:
    // What one built instance brought: the actors and joints that appeared in the physics world
    // while it was built, and the links its dotLink components name.
    struct InstanceParts {
        std::vector<physics::IActor*> actors;
        std::vector<physics::IJoint*> joints;
        std::vector<ResolvedLink> links;
    };

    // Adds an instance: the scene nodes of the model's graphical components named in `entry`
    // (with every node below them), the parts, and the first colour of the palette not taken.
    void addInstance(const model::Model& model, const TemplateEntry& entry, const InstanceParts& parts);

    // Records the world pose of every node, camera and actor and the anchor of every joint.
    void record(double time);

    // The scene and its recording as JSON, the data of the view page (page/view.js reads it).
    // `title` names the page; `source` says what it shows ("file.model, template t").
    std::string toJson(const std::string& title, const std::string& source) const;

    std::size_t numFrames() const { return times_.size(); }
    std::size_t numNodes() const { return nodes_.size(); }
    std::size_t numActors() const { return actors_.size(); }
    std::size_t numJoints() const { return joints_.size(); }
    std::size_t numLinks() const { return links_.size(); }

private:
    // The poses of one movable, or the anchors of one joint.
    struct Track {
        const Movable* movable = nullptr;
        const physics::IJoint* joint = nullptr;
        PoseTrack poses;
    };
    struct Node {
        std::size_t instance;
        std::string name;
        const graphics::ISceneNode* node;
        std::size_t track;
    };
    struct Camera {
        std::size_t instance;
        std::string name;
        const graphics::ICamera* camera;
        std::size_t track;
    };
    struct Actor {
        std::size_t instance;
        std::string name;
        const physics::IActor* actor;
        std::size_t track;
    };
    struct Joint {
        std::size_t instance;
        std::string name;
        const physics::IJoint* joint;
        std::size_t track;
    };
    struct Link {
        std::size_t instance;
        std::string type;
        std::string source;
        std::string target;
        std::size_t sourceTrack;
        std::size_t targetTrack;
    };

    std::size_t trackOf(const Movable* movable);
    std::size_t trackOfJoint(const physics::IJoint* joint);
    void addNodeTree(std::size_t instance, const std::string& prefix, const graphics::ISceneNode& node,
                     const std::map<const graphics::ISceneNode*, std::string>& recorded);
    int actorIndex(const physics::IActor* actor) const;

    void writeNodes(JsonWriter& json) const;
    void writeActors(JsonWriter& json) const;
    void writeJoints(JsonWriter& json) const;
    void writeLinks(JsonWriter& json) const;
    void writeTracks(JsonWriter& json) const;

    std::vector<std::string> instances_;
    std::vector<Node> nodes_;
    std::vector<Camera> cameras_;
    std::vector<Actor> actors_;
    std::vector<Joint> joints_;
    std::vector<Link> links_;
    std::vector<Track> tracks_;
    std::map<const void*, std::size_t> trackIndex_;  // by movable or joint
    std::set<const graphics::ISceneNode*> shownNodes_;
    std::set<const graphics::ISceneNode*> linkedNodes_;
    std::map<const physics::IActor*, int> actorIndex_;
    std::vector<double> times_;
};

// The colour of the `index`-th instance, as "#rrggbb"; the palette repeats after ten.
std::string instanceColour(std::size_t index);

}  // namespace tool
}  // namespace ovra
