#pragma once
// The value of an element's attribute: text when the element has the attribute, nothing otherwise.
// boost::get<std::string> on a value without text throws MissingAttributeError, a boost::bad_get
// whose what() names the file, line, element and attribute.
#include <ovra/data/ovra_data_export.h>

#include <boost/variant.hpp>

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace ovra {
namespace data {
namespace dom {

// Where a value came from, for error messages.
struct AttributeLocation {
    std::string file;
    unsigned int line = 0;
    std::string element;
    std::string attribute;
};

class OVRA_DATA_EXPORT MissingAttributeError : public boost::bad_get {
public:
    explicit MissingAttributeError(const AttributeLocation& location);
    // "<file>:<line>: element '<element>' has no attribute '<attribute>'"
    const char* what() const noexcept override;
    const AttributeLocation& location() const { return location_; }

private:
    AttributeLocation location_;
    std::string message_;
};

class OVRA_DATA_EXPORT AttributeValue : public boost::variant<boost::blank, std::string> {
public:
    using Base = boost::variant<boost::blank, std::string>;

    // A value holding no text, remembering where it was asked for.
    explicit AttributeValue(const AttributeLocation& missing);
    // A value holding the attribute's text.
    explicit AttributeValue(std::string text);

    bool hasText() const { return which() == 1; }
    // The text; throws MissingAttributeError when there is none.
    const std::string& text() const;
    // The text moved out of the value; throws MissingAttributeError when there is none.
    std::string takeText() &&;
    const AttributeLocation* missingLocation() const { return missing_.get(); }

private:
    std::shared_ptr<const AttributeLocation> missing_;
};

}  // namespace dom
}  // namespace data
}  // namespace ovra

namespace boost {

// Reading an attribute as text reports a missing attribute with its location.
template <class U>
const U& get(const ::ovra::data::dom::AttributeValue& value) {
    static_assert(std::is_same<U, std::string>::value, "attribute values are read as std::string");
    return value.text();
}

// The same for a temporary value (the usual `boost::get<std::string>(node->getAttributeValue(..))`):
// the text is moved out, so the result outlives the temporary.
template <class U>
U get(::ovra::data::dom::AttributeValue&& value) {
    static_assert(std::is_same<U, std::string>::value, "attribute values are read as std::string");
    return std::move(value).takeText();
}

}  // namespace boost
