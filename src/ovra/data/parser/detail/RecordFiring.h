#pragma once
// How a parser with signals and a record sink hands on one record: first to the signal's slots,
// then to the sink. Beside a sink, a signal without slots is not called: calling it costs more
// than asking.
namespace ovra {
namespace data {
namespace parser {
namespace detail {

// Fires `desc` on `signal`, then hands it to `parser`'s sink through its member `take`, when the
// parser has a sink once the slots have run (one of them may have changed it).
template <class Parser, class Take, class Signal, class... Desc>
void fireRecord(Signal& signal, const Parser& parser, Take take, const Desc&... desc) {
    if (parser.getRecordSink() == nullptr || !signal.empty()) signal(desc...);
    if (typename Parser::RecordSink* sink = parser.getRecordSink()) (sink->*take)(desc...);
}

}  // namespace detail
}  // namespace parser
}  // namespace data
}  // namespace ovra
