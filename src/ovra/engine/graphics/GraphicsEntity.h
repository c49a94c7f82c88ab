#pragma once
// Common base of scene nodes, cameras and lights: a name that is not required to be unique.
#include <ovra/engine/EngineApi.h>

#include <string>
#include <utility>

namespace ovra {
namespace graphics {

class OVRA_ENGINE_API GraphicsEntity {
public:
    GraphicsEntity() = default;
    explicit GraphicsEntity(std::string name) : name_(std::move(name)) {}
    GraphicsEntity(const GraphicsEntity&) = delete;
    GraphicsEntity& operator=(const GraphicsEntity&) = delete;
    virtual ~GraphicsEntity() = default;

    // Renames the object; a backend is told through nameChanged() so that it can keep an index.
    void setName(const std::string& name) {
        if (name == name_) return;
        std::string previous = std::move(name_);
        name_ = name;
        nameChanged(previous);
    }
    // The current name; empty when the object was never named.
    const std::string& getName() const { return name_; }

protected:
    // Called after every change of name, with the name it had before.
    virtual void nameChanged(const std::string& previous) { (void)previous; }

private:
    std::string name_;
};

}  // namespace graphics
}  // namespace ovra
