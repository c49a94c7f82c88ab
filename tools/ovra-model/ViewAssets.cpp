/*
 * Gives access to the embedded page files as string views over byte arrays linked into the
 * program. Nothing is copied, and the views stay valid for the whole run.
 */
#include "ViewAssets.h"

namespace ovra {
namespace tool {

// Defined in the source that the build generates from the files (page/embed.cmake).
extern const unsigned char kThreeJs[];
// The arrays are declared without a bound, so sizeof cannot measure them here and their lengths
// come as separate constants.
extern const std::size_t kThreeJsSize;
extern const unsigned char kOrbitControlsJs[];
extern const std::size_t kOrbitControlsJsSize;
extern const unsigned char kViewPageHtml[];
extern const std::size_t kViewPageHtmlSize;
extern const unsigned char kViewPageJs[];
extern const std::size_t kViewPageJsSize;

namespace {
std::string_view view(const unsigned char* bytes, std::size_t size) {
    // The length is passed explicitly, so the bytes need no terminating zero and may contain
    // zeros.
    return std::string_view(reinterpret_cast<const char*>(bytes), size);
}
}  // namespace

std::string_view threeJs() { return view(kThreeJs, kThreeJsSize); }
std::string_view orbitControlsJs() { return view(kOrbitControlsJs, kOrbitControlsJsSize); }
std::string_view viewPageTemplate() { return view(kViewPageHtml, kViewPageHtmlSize); }
std::string_view viewPageScript() { return view(kViewPageJs, kViewPageJsSize); }

}  // namespace tool
}  // namespace ovra
