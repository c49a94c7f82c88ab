#pragma once
// Writes JSON text into a string, value by value. Strings are escaped so that the text can stand
// inside an HTML <script> element as it is: besides quotes, backslashes and control characters,
// '<', '>' and '&' are written as \u escapes. Numbers that are not finite are written as null.
// The writer does not check the nesting; callers close what they open.
#include <string>
#include <string_view>
#include <vector>

namespace ovra {
namespace tool {

class JsonWriter {
public:
    // Appends to `out`, which must outlive the writer.
    explicit JsonWriter(std::string& out) : out_(out) {}

    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    // The key of the next value in the current object.
    JsonWriter& key(std::string_view name);

    JsonWriter& value(std::string_view text);
    JsonWriter& value(const char* text) { return value(std::string_view(text)); }
    JsonWriter& value(bool flag);
    JsonWriter& value(int number);
    JsonWriter& value(long long number);
    JsonWriter& value(std::size_t number);
    // A number with at most `decimals` digits after the point, trailing zeros dropped.
    JsonWriter& value(double number, int decimals = 6);
    JsonWriter& null();

private:
    void separate();

    std::string& out_;
    std::vector<bool> first_;  // per open object or array: no value written in it yet
    bool afterKey_ = false;
};

}  // namespace tool
}  // namespace ovra
