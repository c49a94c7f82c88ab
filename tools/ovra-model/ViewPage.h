#pragma once
// Writes the view page: one self-contained HTML file holding three.js, its orbit controls, the
// page's script and the model's data, which needs neither a network nor a server to open.
#include <iosfwd>
#include <string>
#include <string_view>

namespace ovra {
namespace tool {

// The page with `json` (from ViewScene::toJson) as its data. The JSON must not hold "</" (the
// JSON writer escapes '<' in every string).
std::string makeViewPage(std::string_view json);

}  // namespace tool
}  // namespace ovra
