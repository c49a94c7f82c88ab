/*
 * Turns reading an absent attribute into an exception that tells where it was looked for. A value
 * built for a missing attribute holds blank and a shared location, one built from text holds the
 * string and no location.
 */
#include <ovra/data/dom/AttributeValue.h>

#include <sstream>

namespace ovra {
namespace data {
namespace dom {
namespace {

std::string describe(const AttributeLocation& location) {
    std::ostringstream text;
    text << location.file << ':' << location.line << ": element '" << location.element << "' has no attribute '"
         << location.attribute << '\'';
    return text.str();
}

}  // namespace

// The message is composed here because what() may not throw and returns a pointer into this
// object.
MissingAttributeError::MissingAttributeError(const AttributeLocation& location)
    : location_(location), message_(describe(location)) {}

const char* MissingAttributeError::what() const noexcept { return message_.c_str(); }

AttributeValue::AttributeValue(const AttributeLocation& missing)
    : Base(boost::blank()), missing_(std::make_shared<const AttributeLocation>(missing)) {}

AttributeValue::AttributeValue(std::string text) : Base(std::move(text)) {}

const std::string& AttributeValue::text() const {
    if (const std::string* held = boost::relaxed_get<std::string>(static_cast<const Base*>(this))) return *held;
    throw MissingAttributeError(missing_ ? *missing_ : AttributeLocation());
}

// Afterwards the value still counts as having text, but its string is moved-from.
std::string AttributeValue::takeText() && {
    if (std::string* held = boost::relaxed_get<std::string>(static_cast<Base*>(this))) return std::move(*held);
    throw MissingAttributeError(missing_ ? *missing_ : AttributeLocation());
}

}  // namespace dom
}  // namespace data
}  // namespace ovra
