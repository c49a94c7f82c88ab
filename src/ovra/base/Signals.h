#pragma once
// Signal and connection types of the engine: Boost.Signals2 without locking.
// Slots run in the order they were connected; a dropped connection stays connected.
#include <boost/signals2.hpp>

namespace ovra {

template <class Signature>
using Signal = typename boost::signals2::signal_type<
    Signature, boost::signals2::keywords::mutex_type<boost::signals2::dummy_mutex>>::type;

using Connection = boost::signals2::connection;
using ScopedConnection = boost::signals2::scoped_connection;

}  // namespace ovra
