/*
 * Result<T> holds either a value or an Error in one variant. Callers test it with has_value or the
 * bool conversion before reaching value, error, -> or *, because std::get on the other alternative
 * throws std::bad_variant_access. Result<void> keeps only a failure flag beside an error text.
 * TRY, a GCC/Clang statement expression, passes a failure's text up as the enclosing function's
 * Error and otherwise yields the moved value.
 */
#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace vorrel {

// A failure carries exactly one text: the user-facing message, shown as it stands.
struct Error {
    std::string text;
};

template <class T> class [[nodiscard]] Result {
  public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : m_state(std::in_place_index<1>, std::move(error)) {}
    // Lets a Result<std::string> be built from a string literal by constructing T from it. Error
    // and Result are excluded so they reach their own constructors and are not converted into T.
    template <class U>
    requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::decay_t<U>, Error> &&
             !std::is_same_v<std::decay_t<U>, Result>) Result(U&& value)
        : m_state(std::in_place_index<0>, T(std::forward<U>(value))) {}

    bool has_value() const { return m_state.index() == 0; }
    explicit operator bool() const { return has_value(); }

    T& value() & { return std::get<0>(m_state); }
    T const& value() const& { return std::get<0>(m_state); }
    // On an rvalue the value is moved out, which is how TRY hands it on without a copy.
    T&& value() && { return std::get<0>(std::move(m_state)); }
    T* operator->() { return &value(); }
    T const* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    T const& operator*() const& { return value(); }

    // Only valid on failure; on success std::get throws.
    std::string const& error() const { return std::get<1>(m_state).text; }

  private:
    std::variant<T, Error> m_state;
};

template <> class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Error error) : m_error(std::move(error)), m_failed(true) {}

    bool has_value() const { return !m_failed; }
    explicit operator bool() const { return has_value(); }
    // Does nothing, so TRY's closing value() call also compiles for Result<void>.
    void value() const {}
    std::string const& error() const { return m_error.text; }

  private:
    Error m_error;
    bool m_failed = false;
};

} // namespace vorrel

// Evaluates a Result; on failure returns its error from the enclosing function, otherwise yields the value.
#define TRY(expression)                                                                                      \
    ({                                                                                                       \
        auto&& _try_result = (expression);                                                                   \
        if (!_try_result)                                                                                    \
            return ::vorrel::Error{_try_result.error()};                                                     \
        std::move(_try_result).value();                                                                      \
    })
