// Forever<T>: storage for a global that lives for the whole run and is never destroyed.
//
// The knowledge-base tables and the explanation log can hold millions of records; freeing them
// one by one at exit took up to half a second, for memory the system releases anyway. A
// Forever's destructor does nothing; what it holds stays reachable, so leak checkers do not
// count it.
//
// It is built at compile time wherever the standard library can build its containers so
// (constexpr std::vector): there the language initializes it before any code runs, and
// KB_CONSTINIT, written before each such global, is `constinit`, which checks that it is.
// A library without that (the WebAssembly build's) builds it at start-up, before main, like any
// other global; nothing in the core uses the tables while globals are being built.
#pragma once

#include <version>

#if defined(__cpp_lib_constexpr_vector)
#define KB_CONSTINIT constinit
#else
#define KB_CONSTINIT
#endif

namespace kb {

template <class T> union Forever {
    T value;
    constexpr Forever() : value() {}
    ~Forever() {}
};

} // namespace kb
