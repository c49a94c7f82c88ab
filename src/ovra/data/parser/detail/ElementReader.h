#pragma once
// What the scene readers share to read attribute values and to report problems: every report is a
// diagnostic located at its element ("<file>:<line>:<column>: <Class>::<function>(): <message>")
// in the name of the hook that is running, and every value is read with the vocabulary of
// ValueParsing.h, with the same messages in every reader.
#include <ovra/base/Color.h>
#include <ovra/base/Quaternion.h>
#include <ovra/base/Vector3.h>
#include <ovra/data/dom/INode.h>
#include <ovra/data/parser/detail/AttributeSet.h>
#include <ovra/data/parser/detail/ElementView.h>
#include <ovra/data/parser/detail/ValueParsing.h>
#include <ovra/data/parser/ovra_loader_export.h>

#include <cstddef>
#include <string>

namespace ovra {
namespace data {
namespace parser {
namespace detail {

class OVRA_LOADER_EXPORT ElementReader {
public:
    // Reports in `domain` ("loader.dotscene") as `className` ("DotSceneParserV1").
    ElementReader(const char* domain, const char* className);

    // Names the hook that reports while in scope; scopes nest.
    class FunctionScope {
    public:
        FunctionScope(ElementReader& reader, const char* function) : reader_(reader), previous_(reader.function_) {
            reader.function_ = function;
        }
        ~FunctionScope() { reader_.function_ = previous_; }
        FunctionScope(const FunctionScope&) = delete;
        FunctionScope& operator=(const FunctionScope&) = delete;

    private:
        ElementReader& reader_;
        const char* previous_;
    };

    // Reports an error at the element and counts it.
    void error(const dom::INode& element, const std::string& message) { error(ElementView(element), message); }
    void error(const ElementView& element, const std::string& message);
    // Reports a warning at the element.
    void warning(const dom::INode& element, const std::string& message) { warning(ElementView(element), message); }
    void warning(const ElementView& element, const std::string& message);
    // Reports an error that belongs to no element (the element may be absent).
    void error(const std::string& message);
    // The errors counted since the last resetErrors().
    unsigned int errorCount() const { return errors_; }
    void resetErrors() { errors_ = 0; }
    const char* function() const { return function_; }

    // Each reads the attribute `name` when the element has it and keeps `value` when it has not.
    // Returns false, after an error "attribute '<name>' of <element> is not a number: "<text>"",
    // when the text is not a number.
    // Inline: the readers call it for every number of a file.
    bool readFloat(const AttributeSet& attributes, const char* name, float& value) {
        return readFloatText(attributes, name, attributes.find(name), value);
    }
    // The same, with the attribute's text already looked up (null when absent).
    bool readFloatText(const AttributeSet& attributes, const char* name, const char* text, float& value) {
        return text == nullptr || parseFloatText(text, value) || notANumber(attributes, name, text);
    }
    // The same, but an absent attribute is an error "<element> lacks the attribute '<name>'".
    bool requireFloat(const AttributeSet& attributes, const char* name, float& value);
    // A boolean; a word outside the vocabulary is reported at `severity`: an error (counted, false
    // returned) or a warning (the value is kept, true returned).
    bool readBool(const AttributeSet& attributes, const char* name, bool& value, int severity) {
        return readBoolText(attributes, name, attributes.find(name), value, severity);
    }
    // The same, with the attribute's text already looked up (null when absent).
    bool readBoolText(const AttributeSet& attributes, const char* name, const char* text, bool& value, int severity);
    // Three numbers, the attributes x, y and z; each one missing keeps its value.
    bool readVector(const AttributeSet& attributes, Vector3& value);
    // The same for an element: one pass over the attributes of an element of a parsed tree.
    bool readVector(const ElementView& element, Vector3& value);
    // The same with the attributes `x`, `y` and `z`.
    bool readVector(const AttributeSet& attributes, Vector3& value, const char* x, const char* y, const char* z);
    // r, g, b and a; each one missing keeps its value.
    bool readColour(const AttributeSet& attributes, Color& colour);
    // The four numbers of a quaternion, w, x, y and z; each one missing keeps its value. The
    // result is not normalised.
    bool readQuaternion(const AttributeSet& attributes, Quaternion& value);

    // Sets each of `texts` to the text of the attribute of that place in `names` (distinct names), or
    // to null when the element lacks it; the first of a name counts, as for AttributeSet::find().
    // The attributes are looked at once for all the names.
    template <std::size_t N>
    static void findEach(const AttributeSet& attributes, const char* const (&names)[N], const char* (&texts)[N]) {
        // Names are told apart by their first two characters, and only those alike are compared
        // further.
        unsigned heads[N];
        for (std::size_t i = 0; i < N; ++i) {
            heads[i] = headOf(names[i]);
            texts[i] = nullptr;
        }
        const bool listed = attributes.visit([&heads, &names, &texts](const char* name, const char* text) {
            const unsigned head = headOf(name);
            for (std::size_t i = 0; i < N; ++i) {
                if (head == heads[i] && texts[i] == nullptr && (head < 256u || sameText(name + 2, names[i] + 2))) {
                    texts[i] = text;
                    break;
                }
            }
            return true;
        });
        if (!listed) {
            for (std::size_t i = 0; i < N; ++i) texts[i] = attributes.find(names[i]);
        }
    }
    // findEach() for the names `lead` and a letter of a run of N from `first` (lead '\0', first 'x':
    // x, y and z; lead 'q', first 'w': qw, qx, qy and qz), `names` in full. One step an attribute
    // tells them apart.
    template <std::size_t N>
    static void findEachInRun(const AttributeSet& attributes, char lead, char first, const char* const (&names)[N],
                              const char* (&texts)[N]) {
        for (std::size_t i = 0; i < N; ++i) texts[i] = nullptr;
        const bool listed = attributes.visit([lead, first, &texts](const char* name, const char* text) {
            takeInRun(lead, first, name, text, texts);
            return true;
        });
        if (!listed) {
            for (std::size_t i = 0; i < N; ++i) texts[i] = attributes.find(names[i]);
        }
    }
    // findEachInRun() in one pass over the attributes of an element of a parsed tree; false, with
    // `texts` untouched, for any other element.
    template <std::size_t N>
    static bool findInRunInTree(const ElementView& element, char lead, char first, const char* (&texts)[N]) {
        const dom::detail::TreeAttribute* attribute = nullptr;
        if (!element.treeAttributes(attribute)) return false;
        for (std::size_t i = 0; i < N; ++i) texts[i] = nullptr;
        for (; attribute != nullptr; attribute = attribute->next) takeInRun(lead, first, attribute->name, attribute->value, texts);
        return true;
    }

    // The four numbers of a quaternion from the texts of the attributes `names` (w, x, y, z)
    // already looked up (null where absent), as findEach() gives them; each one missing keeps its
    // value.
    bool readQuaternionTexts(const ElementView& element, const char* const (&names)[4], const char* const (&texts)[4],
                             Quaternion& value);

    // The rotation by `angles` (radians) about the axes in `order` ("xyz": X first), one axis
    // after the other, each about the fixed frame's axis once rotated by the ones before.
    static Quaternion eulerRotation(const Vector3& angles, const char* order);

private:
    // The first two characters of `name` in one number: below 256 for a name of one character, 0
    // for an empty one.
    static unsigned headOf(const char* name) {
        const auto* at = reinterpret_cast<const unsigned char*>(name);
        return at[0] == 0 ? 0u : unsigned(at[0]) | unsigned(at[1]) << 8;
    }
    // Sets the place of `name` in `texts` to `text`, when the name is of the run (see
    // findEachInRun()) and that place is still empty.
    template <std::size_t N>
    static void takeInRun(char lead, char first, const char* name, const char* text, const char* (&texts)[N]) {
        if (lead != '\0' && *name++ != lead) return;
        const unsigned place = unsigned(static_cast<unsigned char>(name[0])) - unsigned(static_cast<unsigned char>(first));
        if (place < N && name[1] == '\0' && texts[place] == nullptr) texts[place] = text;
    }
    static bool sameText(const char* a, const char* b) {
        for (; *a == *b; ++a, ++b) {
            if (*a == '\0') return true;
        }
        return false;
    }
    // Reads each of the attributes `names` (distinct) into its place in `values`, as readFloat().
    template <std::size_t N>
    bool readFloats(const AttributeSet& attributes, const char* const (&names)[N], float* const (&values)[N]);
    // The same with their texts already looked up (null where absent).
    template <std::size_t N>
    bool readFloatTexts(const ElementView& element, const char* const (&names)[N], const char* const (&texts)[N],
                        float* const (&values)[N]);
    // readFloatTexts() for the texts that are no plain decimal, a bit each in `others` (the first
    // text lowest): parseFloat() reads them, or they are reported.
    bool readOtherFloatTexts(const ElementView& element, const char* const* names, const char* const* texts,
                             float* const* values, unsigned others);
    // Reports the attribute `name`, whose text is `text`, as no number; returns false.
    bool notANumber(const AttributeSet& attributes, const char* name, const char* text) {
        return notANumber(attributes.element(), name, text);
    }
    bool notANumber(const ElementView& element, const char* name, const char* text);
    void report(int severity, const ElementView* element, const std::string& message);

    const char* domain_;
    const char* className_;
    const char* function_ = "load";
    unsigned int errors_ = 0;
};

}  // namespace detail
}  // namespace parser
}  // namespace data
}  // namespace ovra
