#pragma once
// A record sink set on a parser for as long as it lives, for the creators that take their own
// parser's records through a sink instead of its signals.
#include <typeinfo>

namespace ovra {
namespace model {
namespace detail {

// Sets `sink` on `parser` while in scope, and puts back the one before.
template <class Parser>
class ScopedRecordSink {
public:
    ScopedRecordSink(Parser& parser, typename Parser::RecordSink* sink)
        : parser_(parser), before_(parser.setRecordSink(sink)) {}
    ~ScopedRecordSink() { parser_.setRecordSink(before_); }
    ScopedRecordSink(const ScopedRecordSink&) = delete;
    ScopedRecordSink& operator=(const ScopedRecordSink&) = delete;

private:
    Parser& parser_;
    typename Parser::RecordSink* before_;
};

// True when the records of `parser` can be taken through a sink: it is of the library's own class
// `OwnParser`, which fires through its sink, and has no sink of somebody else's set on it. Any
// other parser is listened to through its signals.
template <class OwnParser, class Parser>
bool servesOurSink(const Parser& parser) {
    return typeid(parser) == typeid(OwnParser) && parser.getRecordSink() == nullptr;
}

}  // namespace detail
}  // namespace model
}  // namespace ovra
