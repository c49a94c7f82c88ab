/*
 * Copies the page template once from front to back, putting a library, the JSON or the page script
 * in place of each marker.
 */
#include "ViewPage.h"

#include "ViewAssets.h"

#include <stdexcept>
#include <utility>

namespace ovra {
namespace tool {

std::string makeViewPage(std::string_view json) {
    // The order must be that of the markers in the template: each search starts where the last
    // marker ended, so a marker standing earlier counts as lacking.
    const std::pair<std::string_view, std::string_view> parts[] = {{"/*@THREE_JS@*/", threeJs()},
                                                                   {"/*@ORBIT_CONTROLS_JS@*/", orbitControlsJs()},
                                                                   {"/*@MODEL_JSON@*/", json},
                                                                   {"/*@VIEW_JS@*/", viewPageScript()}};
    const std::string_view page = viewPageTemplate();
    std::string out;
    out.reserve(page.size() + threeJs().size() + orbitControlsJs().size() + json.size() + viewPageScript().size());
    std::size_t from = 0;
    for (const auto& [marker, text] : parts) {
        // Only the template is searched, so marker text inside an inserted part stays as it is.
        const std::size_t at = page.find(marker, from);
        if (at == std::string_view::npos) throw std::logic_error("the view page template lacks " + std::string(marker));
        out.append(page.substr(from, at - from));
        out.append(text);
        from = at + marker.size();
    }
    out.append(page.substr(from));
    return out;
}

}  // namespace tool
}  // namespace ovra
