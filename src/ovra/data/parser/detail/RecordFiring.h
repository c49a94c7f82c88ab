#pragma once
// How a parser with signals and a record sink hands on one record: first to the signal's slots,
// then to the sink. Beside a sink, a signal is called only when it had slots when the parser last
// looked (asking a signal whether it has slots takes and gives back a reference count, which costs
// more than the rest of handing a record to a sink), so the parser looks once per load and again
// after whatever may have connected a slot.
namespace ovra {
namespace data {
namespace parser {
namespace detail {

// Fires `desc` on `signal` when there is no sink or bit `kind` of `heard` is set, then hands it to
// the sink through its member `take`. `heard` holds the bits of the signals that had slots when
// last looked at; while `known` is false, `lookAt()` gives them anew. `sink` is read after the
// slots have run: one of them may have changed it.
template <class Sink, class LookAt, class Signal, class Take, class... Desc>
void fireRecord(Sink* const& sink, unsigned& heard, bool& known, LookAt lookAt, Signal& signal, unsigned kind,
                Take take, const Desc&... desc) {
    if (sink == nullptr) {
        signal(desc...);
    } else {
        if (!known) {
            heard = lookAt();
            known = true;
        }
        // A slot disconnected since it was looked at leaves the signal without slots to call.
        if ((heard & kind) != 0) signal(desc...);
    }
    if (Sink* const now = sink) (now->*take)(desc...);
}

}  // namespace detail
}  // namespace parser
}  // namespace data
}  // namespace ovra
