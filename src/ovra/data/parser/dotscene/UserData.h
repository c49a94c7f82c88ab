#pragma once
// The user data a dotScene file gives an object or the scene: its properties, in file order.
#include <string>
#include <vector>

namespace ovra {
namespace data {
namespace parser {
namespace dotscene {

// One property: <property name=".." type=".." data=".."/> (or the older
// <user_data name=".." type=".." value=".."/>).
struct UserProperty {
    std::string name;
    // "bool", "float", "int" or "str" (lower-cased; "str" when none is written or the type is
    // another); "text" for the text of a <userData> without properties (name empty); "reference"
    // for the id of a <userDataReference> (name "userDataReference").
    std::string type;
    std::string value;  // as written
};

using UserData = std::vector<UserProperty>;

// The first property called `name`, or null.
inline const UserProperty* findProperty(const UserData& userData, const std::string& name) {
    for (const UserProperty& property : userData) {
        if (property.name == name) return &property;
    }
    return nullptr;
}

}  // namespace dotscene
}  // namespace parser
}  // namespace data
}  // namespace ovra
