#pragma once
// Signal and connection types of the engine: Boost.Signals2 without locking.
// Slots run in the order they were connected; a dropped connection stays connected.
#include <boost/signals2.hpp>

#include <utility>

namespace ovra {

template <class Signature>
using Signal = typename boost::signals2::signal_type<
    Signature, boost::signals2::keywords::mutex_type<boost::signals2::dummy_mutex>>::type;

using Connection = boost::signals2::connection;
// Calls `signal`'s slots with `args`; a signal without slots is only asked whether it has any,
// which costs a fraction of a call's set-up.
template <class Sig, class... Args>
void emitIfConnected(Sig& signal, Args&&... args) {
    if (!signal.empty()) signal(std::forward<Args>(args)...);
}
using ScopedConnection = boost::signals2::scoped_connection;

}  // namespace ovra
