// Forever<T>: storage for a global that lives for the whole run and is never destroyed.
//
// The knowledge-base tables and the explanation log can hold millions of records; freeing them
// one by one at exit took up to half a second, for memory the system releases anyway. A
// Forever is built at compile time (no start-up order to worry about) and its destructor does
// nothing; what it holds stays reachable, so leak checkers do not count it.
#pragma once

namespace kb {

template <class T> union Forever {
    T value;
    constexpr Forever() : value() {}
    ~Forever() {}
};

} // namespace kb
