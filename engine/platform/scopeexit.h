// Clean-up that runs when a scope ends, by return or by exception: the one
// way a step puts back state that a failure must not leave behind.
// (std::scope_exit is not in the C++20 library GCC 12 ships.)
#pragma once

#include <type_traits>
#include <utility>

namespace platform {

template <class Cleanup>
class [[nodiscard]] ScopeExit {
public:
    explicit ScopeExit(Cleanup cleanup) : cleanup_(std::move(cleanup)) {}
    ~ScopeExit() { cleanup_(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    Cleanup cleanup_;
};

// Gives `variable` a value for the rest of the scope and its old value back
// at the end.
template <class T>
class [[nodiscard]] ScopedValue {
public:
    ScopedValue(T& variable, T value) : variable_(variable), saved_(std::exchange(variable, std::move(value))) {}
    ~ScopedValue() { variable_ = std::move(saved_); }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

private:
    T& variable_;
    T saved_;
};

// Keeps the current value of `variable` and puts it back at the end of the
// scope, whatever the scope assigns meanwhile.
template <class T>
class [[nodiscard]] RestoreOnExit {
public:
    explicit RestoreOnExit(T& variable) : variable_(variable), saved_(variable) {}
    ~RestoreOnExit() { variable_ = std::move(saved_); }
    RestoreOnExit(const RestoreOnExit&) = delete;
    RestoreOnExit& operator=(const RestoreOnExit&) = delete;

private:
    T& variable_;
    T saved_;
};

} // namespace platform
