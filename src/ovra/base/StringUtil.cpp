#include <ovra/base/StringUtil.h>

namespace ovra {

std::string StringUtil::toLowerCase(const std::string& text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

}  // namespace ovra
