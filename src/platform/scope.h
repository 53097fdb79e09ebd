#pragma once

#include <type_traits>
#include <utility>

// Runs an action on every way out of a scope.
template <class Action>
class [[nodiscard]] ScopeExit {
 public:
  explicit ScopeExit(Action action) : m_action(std::move(action)) {}
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;
  ~ScopeExit() { m_action(); }

 private:
  Action m_action;
};

// The boundary at which exceptions become results. One that left the library would end the host's process.
template <class Result, class Body>
Result ResultOr(Result failure, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return failure;
  }
}

// The same with zero, or nothing, as the failure.
template <class Body>
auto WithoutThrowing(Body&& body) noexcept -> std::invoke_result_t<Body> {
  try {
    return body();
  } catch (...) {
    return std::invoke_result_t<Body>();
  }
}
