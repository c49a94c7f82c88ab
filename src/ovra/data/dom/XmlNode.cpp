#include <ovra/data/dom/Element.h>
#include <ovra/data/dom/XmlDocument.h>
#include <ovra/data/dom/XmlNode.h>

namespace ovra {
namespace data {
namespace dom {
namespace xml {

namespace {

// Places node blocks in the document's node memory. Every block's control block holds a copy, and
// with it a share of the document, so the memory outlives everything placed in it.
template <class T>
struct NodeAllocator {
    using value_type = T;

    explicit NodeAllocator(SharedPtr<const XmlDocument> doc) : document(std::move(doc)) {}
    template <class U>
    NodeAllocator(const NodeAllocator<U>& other) : document(other.document) {}

    T* allocate(std::size_t n) { return static_cast<T*>(document->allocateNodeMemory(n * sizeof(T), alignof(T))); }
    void deallocate(T*, std::size_t) noexcept {}  // released with the document

    template <class U>
    bool operator==(const NodeAllocator<U>& other) const {
        return document == other.document;
    }
    template <class U>
    bool operator!=(const NodeAllocator<U>& other) const {
        return document != other.document;
    }

    SharedPtr<const XmlDocument> document;
};

// The nodes of one element's children, made together; every handed-out child pointer shares the
// block's count.
class NodeBlock {
public:
    NodeBlock(const XmlDocument& document, pugi::xml_node_struct* const* elements, std::size_t count)
        : nodes_(static_cast<XmlNode*>(document.allocateNodeMemory(count * sizeof(XmlNode), alignof(XmlNode)))) {
        for (; count_ < count; ++count_) new (nodes_ + count_) XmlNode(document, pugi::xml_node(elements[count_]));
    }
    NodeBlock(const NodeBlock&) = delete;
    NodeBlock& operator=(const NodeBlock&) = delete;
    // Releasing a child list can destroy the blocks below, and theirs in turn: done one after the
    // other here, not nested, so that a document nested thousands of levels deep cannot exhaust
    // the stack. A block destroyed while another one is releasing leaves its lists to that one.
    ~NodeBlock() {
        static thread_local std::vector<INode::NodeList>* releasing = nullptr;
        std::vector<INode::NodeList> pending;
        std::vector<INode::NodeList>& lists = releasing != nullptr ? *releasing : pending;
        for (std::size_t i = count_; i > 0; --i) {
            INode::NodeList children = nodes_[i - 1].releaseChildren();
            if (!children.empty()) lists.push_back(std::move(children));
            nodes_[i - 1].~XmlNode();
        }
        if (releasing != nullptr) return;
        releasing = &pending;
        while (!pending.empty()) {
            INode::NodeList list = std::move(pending.back());
            pending.pop_back();
            list.clear();
        }
        releasing = nullptr;
    }

    XmlNode* begin() const { return nodes_; }
    XmlNode* end() const { return nodes_ + count_; }

private:
    XmlNode* nodes_;
    std::size_t count_ = 0;
};

SharedPtr<NodeBlock> makeBlock(const XmlDocument& document, pugi::xml_node_struct* const* elements, std::size_t count) {
    return std::allocate_shared<NodeBlock>(NodeAllocator<NodeBlock>(document.shared_from_this()), document, elements,
                                           count);
}

}  // namespace

XmlNode::XmlNode(const XmlDocument& document, pugi::xml_node element)
    : document_(&document), element_(element), name_(element.name()) {}

XmlNode::~XmlNode() {
    if (children_ != nullptr) children_->~NodeList();
}

INode::NodeList XmlNode::releaseChildren() { return children_ != nullptr ? std::move(*children_) : NodeList(); }

SharedPtr<INode> XmlNode::makeRoot(const SharedPtr<const XmlDocument>& document) {
    pugi::xml_node_struct* const root = document->root().internal_object();
    if (root == nullptr) return SharedPtr<INode>();
    const SharedPtr<NodeBlock> block = makeBlock(*document, &root, 1);
    return SharedPtr<INode>(block, block->begin());
}

const INode::NodeList& XmlNode::children() const {
    static const NodeList none;
    if (children_ != nullptr) return *children_;
    // One pass over pugixml's children; most elements have few, so they fit on the stack.
    constexpr std::size_t kFew = 32;
    pugi::xml_node_struct* few[kFew];
    std::vector<pugi::xml_node_struct*> many;
    std::size_t count = 0;
    for (pugi::xml_node child = element_.first_child();; child = child.next_sibling()) {
        pugi::xml_node_struct* const element = child.internal_object();
        if (element == nullptr) break;
        if (child.type() != pugi::node_element) continue;
        if (count < kFew) {
            few[count] = element;
        } else {
            if (many.empty()) many.assign(few, few + kFew);
            many.push_back(element);
        }
        ++count;
    }
    if (count == 0) return none;  // looked at again next time: a leaf needs no memory

    const SharedPtr<NodeBlock> block = makeBlock(*document_, many.empty() ? few : many.data(), count);
    void* memory = document_->allocateNodeMemory(sizeof(NodeList), alignof(NodeList));
    NodeList* list = new (memory) NodeList();
    list->reserve(count);
    for (XmlNode& node : *block) list->emplace_back(block, &node);
    children_ = list;
    return *children_;
}

SharedPtr<INode> XmlNode::getNodeByName(const std::string& name) const {
    for (const SharedPtr<INode>& child : children()) {
        if (static_cast<const XmlNode&>(*child).name_ == name) return child;
    }
    return SharedPtr<INode>();
}

const INode::NodeList& XmlNode::getNodes() const { return children(); }

std::string XmlNode::getName() const { return std::string(name_); }

AttributeValue XmlNode::getAttributeValue(const std::string& name) const {
    const pugi::xml_attribute attribute = element_.attribute(name.c_str());
    if (attribute) return AttributeValue(std::string(attribute.value()));
    AttributeLocation location;
    location.file = getFile();
    location.line = getLine();
    location.element = element_.name();
    location.attribute = name;
    return AttributeValue(location);
}

bool XmlNode::hasAttribute(const std::string& name) const { return bool(element_.attribute(name.c_str())); }

std::string XmlNode::getAttribute(const std::string& name, const std::string& fallback) const {
    const pugi::xml_attribute attribute = element_.attribute(name.c_str());
    return attribute ? std::string(attribute.value()) : fallback;
}

std::string_view XmlNode::getNameView() const { return name_; }

const char* XmlNode::findAttribute(const char* name) const {
    const pugi::xml_attribute attribute = element_.attribute(name);
    return attribute ? attribute.value() : nullptr;
}

std::size_t XmlNode::getAttributes(AttributeView* out, std::size_t capacity) const {
    std::size_t count = 0;
    for (pugi::xml_attribute attribute = element_.first_attribute(); attribute;
         attribute = attribute.next_attribute(), ++count) {
        if (count < capacity) out[count] = AttributeView{attribute.name(), attribute.value()};
    }
    return count;
}

std::string XmlNode::getText() const {
    std::string text;
    for (pugi::xml_node child = element_.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
    }
    return text;
}

const std::string& XmlNode::getFile() const { return document_->file(); }

// offset_debug() points at the element name; the start tag begins one byte earlier, at '<'.
unsigned int XmlNode::getLine() const { return document_->locate(element_.offset_debug() - 1).line; }

unsigned int XmlNode::getColumn() const { return document_->locate(element_.offset_debug() - 1).column; }

Element XmlNode::getElement() const { return Element(*document_, element_.internal_object()); }

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace ovra
