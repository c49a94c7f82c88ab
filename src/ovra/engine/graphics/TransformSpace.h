#pragma once
// The frame in which a position or an offset is expressed.

namespace ovra {
namespace graphics {

enum class TransformSpace : int {
    Local = 0,   // the node's own frame (after its rotation, before its scale)
    Parent = 1,  // the frame of the node's parent (the world for a parentless node)
    World = 2,   // world space
};

}  // namespace graphics
}  // namespace ovra
