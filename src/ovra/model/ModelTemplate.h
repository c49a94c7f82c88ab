#pragma once
// A named list of component descriptions read from a dotModel file.
#include <ovra/model/ModelComponent.h>

#include <deque>
#include <string>

namespace ovra {
namespace model {

struct ModelTemplate {
    // Where a description is written: its <component> element.
    struct Location {
        std::string file;
        unsigned int line = 0;
        unsigned int column = 0;
    };

    std::deque<ModelComponent::Desc> components;
    // The place of each description, in the same order; what creating a component reports without
    // a place of its own is placed there. May be shorter than `components` (no place known).
    std::deque<Location> locations;
    // The absolute folder of the dotModel file, where the components' relative file names are
    // looked up first; empty for a template of no file.
    std::string sourceFolder;
};

}  // namespace model
}  // namespace ovra
