/*
 * Turns attribute texts of an element into floats, booleans, vectors, colours and quaternions, and
 * reports the ones that do not parse. The vector, colour and quaternion readers first gather their
 * texts into an array, null for an absent attribute, then pass it with a matching array of targets
 * to readFloatTexts, which falls back to readOtherFloatTexts for anything but plain decimals. An
 * absent attribute leaves its target as it was and is no failure, except in requireFloat, so
 * callers put defaults in the targets beforehand. Errors go through error(), which counts them in
 * errors_, while warnings are logged uncounted.
 */
#include <ovra/data/parser/detail/ElementReader.h>

#include <ovra/base/Logger.h>
#include <ovra/data/parser/detail/ValueParsing.h>

namespace ovra {
namespace data {
namespace parser {
namespace detail {

ElementReader::ElementReader(const char* domain, const char* className) : domain_(domain), className_(className) {}

void ElementReader::report(int severity, const ElementView* element, const std::string& message) {
    logging::logger& log = logging::logger::instance();
    // Leaves before any text is copied or the element's location is asked for, so a severity the
    // logger does not accept costs little here.
    if (!log.accepts(severity)) return;
    logging::Diagnostic diagnostic;
    diagnostic.severity = severity;
    diagnostic.domain = domain_;
    // A null element marks a message about no particular element, which then carries no file, line
    // or column.
    if (element != nullptr) {
        diagnostic.file = element->file();
        const dom::Element::Location location = element->location();
        diagnostic.line = location.line;
        diagnostic.column = location.column;
    }
    diagnostic.reporter.append(className_).append("::").append(function_);
    diagnostic.message = message;
    log.report(std::move(diagnostic));
}

// The count goes up before the logger is consulted, so errors_ also includes errors that the
// logger does not accept.
void ElementReader::error(const ElementView& element, const std::string& message) {
    ++errors_;
    report(logging::kError, &element, message);
}

void ElementReader::warning(const ElementView& element, const std::string& message) {
    report(logging::kWarning, &element, message);
}

void ElementReader::error(const std::string& message) {
    ++errors_;
    report(logging::kError, nullptr, message);
}

// The result is false in every case, so that a caller can report and fail in one expression.
bool ElementReader::notANumber(const ElementView& element, const char* name, const char* text) {
    error(element, "attribute '" + std::string(name) + "' of <" + std::string(element.name()) +
                       "> is not a number: \"" + text + "\"");
    return false;
}

bool ElementReader::requireFloat(const AttributeSet& attributes, const char* name, float& value) {
    const char* text = attributes.find(name);
    if (text != nullptr) return readFloatText(attributes, name, text, value);
    const ElementView& element = attributes.element();
    error(element, "<" + std::string(element.name()) + "> lacks the attribute '" + name + "'");
    return false;
}

bool ElementReader::readBoolText(const AttributeSet& attributes, const char* name, const char* text, bool& value,
                                 int severity) {
    // The null test must come first: an absent attribute succeeds with `value` untouched, and the
    // parser and the message below get a real text.
    if (text == nullptr || parseBool(text, value)) return true;
    const ElementView& element = attributes.element();
    std::string message = "attribute '" + std::string(name) + "' of <" + std::string(element.name()) +
                          "> is not a boolean (true, false, yes, no, 1 or 0): \"" + text + "\"";
    // Lower numbers are more severe. A bad text at kError or below fails the read and is logged as
    // kError, whatever the exact severity passed; a milder one only warns and the read succeeds.
    if (severity <= logging::kError) {
        error(element, message);
        return false;
    }
    warning(element, message + "; keeping " + (value ? "true" : "false"));
    return true;
}

template <std::size_t N>
bool ElementReader::readFloats(const AttributeSet& attributes, const char* const (&names)[N], float* const (&values)[N]) {
    const char* texts[N];
    findEach(attributes, names, texts);
    return readFloatTexts(attributes.element(), names, texts, values);
}

// Entry i of the three arrays must belong together. N may not exceed the bits of an unsigned,
// since each text has one bit in `others`. Targets that parsed stay written even when another text
// makes the result false.
template <std::size_t N>
inline bool ElementReader::readFloatTexts(const ElementView& element, const char* const (&names)[N],
                                          const char* const (&texts)[N], float* const (&values)[N]) {
    // Plain decimals first, with no call: this loop, unrolled, is all most elements need.
    unsigned others = 0;  // a bit for each text that is not one
#pragma GCC unroll 4
    for (std::size_t i = 0; i < N; ++i) {
        if (texts[i] != nullptr && !parsePlainDecimalText(texts[i], *values[i])) others |= 1u << i;
    }
    return others == 0 || readOtherFloatTexts(element, names, texts, values, others);
}

// Bit i of `others` selects texts[i]. If only the second of three texts was left over, `others` is
// 2: the first round skips index 0 and shifts it to 1, the second parses texts[1], and the next
// shift ends the loop.
bool ElementReader::readOtherFloatTexts(const ElementView& element, const char* const* names, const char* const* texts,
                                        float* const* values, unsigned others) {
    bool ok = true;
    for (std::size_t i = 0; others != 0; ++i, others >>= 1) {
        // The loop goes on after a failure, so one call reports each bad text of the element.
        if ((others & 1u) != 0 && !parseFloat(std::string_view(texts[i]), *values[i]))
            ok = notANumber(element, names[i], texts[i]);
    }
    return ok;
}

bool ElementReader::readVector(const ElementView& element, Vector3& value) {
    static constexpr const char* kNames[] = {"x", "y", "z"};
    const char* texts[3];
    // Building an AttributeSet may copy attributes, so it is done only when the direct lookup in
    // the tree does not apply.
    if (!findInRunInTree(element, '\0', 'x', texts)) return readVector(AttributeSet(element), value);
    return readFloatTexts(element, kNames, texts, {&value.x, &value.y, &value.z});
}

bool ElementReader::readVector(const AttributeSet& attributes, Vector3& value) {
    static constexpr const char* kNames[] = {"x", "y", "z"};
    const char* texts[3];
    findEachInRun(attributes, '\0', 'x', kNames, texts);
    return readFloatTexts(attributes.element(), kNames, texts, {&value.x, &value.y, &value.z});
}

bool ElementReader::readVector(const AttributeSet& attributes, Vector3& value, const char* x, const char* y,
                               const char* z) {
    return readFloats(attributes, {x, y, z}, {&value.x, &value.y, &value.z});
}

bool ElementReader::readColour(const AttributeSet& attributes, Color& colour) {
    static constexpr const char* kNames[] = {"r", "g", "b", "a"};
    const char* texts[4];
    findEach(attributes, kNames, texts);
    return readFloatTexts(attributes.element(), kNames, texts, {&colour.r, &colour.g, &colour.b, &colour.a});
}

bool ElementReader::readQuaternionTexts(const ElementView& element, const char* const (&names)[4],
                                        const char* const (&texts)[4], Quaternion& value) {
    // The texts come with w first, so the targets must be listed in that order too.
    return readFloatTexts(element, names, texts, {&value.w, &value.x, &value.y, &value.z});
}

bool ElementReader::readQuaternion(const AttributeSet& attributes, Quaternion& value) {
    static constexpr const char* kNames[] = {"w", "x", "y", "z"};
    const char* texts[4];
    findEachInRun(attributes, '\0', 'w', kNames, texts);
    return readFloatTexts(attributes.element(), kNames, texts, {&value.w, &value.x, &value.y, &value.z});
}

// Multiplies from the left in the order of the letters: "xyz" gives rx * ry * rz, and an empty
// order gives the identity. A letter other than x or y counts as z.
Quaternion ElementReader::eulerRotation(const Vector3& angles, const char* order) {
    const Quaternion rx = Quaternion::fromAxisAngle(Vector3(1, 0, 0), angles.x);
    const Quaternion ry = Quaternion::fromAxisAngle(Vector3(0, 1, 0), angles.y);
    const Quaternion rz = Quaternion::fromAxisAngle(Vector3(0, 0, 1), angles.z);
    Quaternion q = Quaternion::kIdentity;
    for (const char* axis = order; *axis != '\0'; ++axis) q = q * (*axis == 'x' ? rx : *axis == 'y' ? ry : rz);
    return q;
}

}  // namespace detail
}  // namespace parser
}  // namespace data
}  // namespace ovra
