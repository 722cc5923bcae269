/*
 * Carries either a result or an error back from a function as one object. A function returns a
 * plain value or an Unexpected, and the converting constructors choose the side. The general form
 * keeps both in a variant and tells them apart by index; the void form needs only an error and a
 * flag.
 */
#pragma once
// Expected<T, E>: a value or an error, shaped like std::expected, which C++20 lacks. The result
// must be looked at ([[nodiscard]]); reading the value of an error, or the error of a value, is a
// programming fault and aborts.

#include <cstdlib>
#include <type_traits>
#include <utility>
#include <variant>

// Marks a value as an error, so that returning one is unambiguous even when T and E are the same
// type.
template <typename E> class Unexpected {
public:
    explicit Unexpected(E error)
        : m_error(std::move(error))
    {
    }
    const E& error() const& { return m_error; }
    E&& error() && { return std::move(m_error); }

private:
    E m_error;
};

template <typename E> Unexpected(E) -> Unexpected<E>;

template <typename T, typename E> class [[nodiscard]] Expected {
public:
    // Starts on the value side, and exists only if T can be default-constructed.
    Expected() requires std::is_default_constructible_v<T> : m_state(std::in_place_index<0>) { }
    Expected(const T& value)
        : m_state(std::in_place_index<0>, value)
    {
    }
    Expected(T&& value)
        : m_state(std::in_place_index<0>, std::move(value))
    {
    }
    // G may differ from E as long as E can be constructed from it. Choosing the alternative by
    // index keeps this working when T and E are the same type.
    template <typename G>
    Expected(const Unexpected<G>& error)
        : m_state(std::in_place_index<1>, error.error())
    {
    }
    template <typename G>
    Expected(Unexpected<G>&& error)
        : m_state(std::in_place_index<1>, std::move(error).error())
    {
    }

    bool has_value() const { return m_state.index() == 0; }
    explicit operator bool() const { return has_value(); }

    T& value() &
    {
        Check(has_value());
        return std::get<0>(m_state);
    }
    const T& value() const&
    {
        Check(has_value());
        return std::get<0>(m_state);
    }
    // Chosen for a temporary or moved Expected, so the value can be moved out; this lets move-only
    // types through.
    T&& value() &&
    {
        Check(has_value());
        return std::get<0>(std::move(m_state));
    }
    const E& error() const
    {
        Check(!has_value());
        return std::get<1>(m_state);
    }
    // Does not abort on an error, but the fallback argument is evaluated in either case.
    template <typename U> T value_or(U&& fallback) const&
    {
        return has_value() ? std::get<0>(m_state) : static_cast<T>(std::forward<U>(fallback));
    }

    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

private:
    // Unlike assert, this check stays active in builds that define NDEBUG.
    static void Check(bool condition)
    {
        if (!condition)
            std::abort();
    }

    std::variant<T, E> m_state;
};

// Expected<void, E>: success or an error.
template <typename E> class [[nodiscard]] Expected<void, E> {
public:
    Expected() = default;
    template <typename G>
    Expected(const Unexpected<G>& error)
        : m_error(error.error())
        , m_failed(true)
    {
    }

    bool has_value() const { return !m_failed; }
    explicit operator bool() const { return has_value(); }
    const E& error() const
    {
        if (!m_failed)
            std::abort();
        return m_error;
    }

private:
    // Exists on success too, so E must be default-constructible here; error() refuses to hand it
    // out until m_failed is set.
    E m_error {};
    bool m_failed = false;
};
