#pragma once
// The files the view page is made of, embedded into the tool when it is built: three.js and its
// orbit controls (from the system's three.js package), and the page's own template and script.
#include <cstddef>
#include <string_view>

namespace ovra {
namespace tool {

// three.min.js.
std::string_view threeJs();
// The classic examples/js/controls/OrbitControls.js, which adds THREE.OrbitControls.
std::string_view orbitControlsJs();
// The page: HTML with the markers the page writer fills in.
std::string_view viewPageTemplate();
// The page's script.
std::string_view viewPageScript();

}  // namespace tool
}  // namespace ovra
