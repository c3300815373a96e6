// Managed state: one value per registered type for the whole run, looked up
// by its type from any hook, command or listener, on any thread. Each state
// type guards its own content; the registry only hands out references.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <typeindex>
#include <utility>

namespace webshell {

class StateRegistry {
 public:
  // Stores the value; answers false (and stores nothing) when a value of
  // this type is already registered.
  template <typename T>
  bool add(std::unique_ptr<T> value) {
    std::lock_guard guard(lock_);
    return values_.try_emplace(std::type_index(typeid(T)), Holder(value.release(), &destroy<T>)).second;
  }

  // The registered value, or nullptr when the type was never registered.
  template <typename T>
  T* find() const {
    std::lock_guard guard(lock_);
    auto it = values_.find(std::type_index(typeid(T)));
    return it == values_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

 private:
  using Holder = std::unique_ptr<void, void (*)(void*)>;
  template <typename T>
  static void destroy(void* p) {
    delete static_cast<T*>(p);
  }

  mutable std::mutex lock_;
  std::map<std::type_index, Holder> values_;
};

// A value behind its own lock; `with` holds the lock only while the function
// runs, so a caller copies, inserts or removes and lets go.
template <typename T>
class Guarded {
 public:
  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}

  template <typename F>
  decltype(auto) with(F&& f) {
    std::lock_guard guard(lock_);
    return std::forward<F>(f)(value_);
  }
  template <typename F>
  decltype(auto) with(F&& f) const {
    std::lock_guard guard(lock_);
    return std::forward<F>(f)(value_);
  }

 private:
  mutable std::mutex lock_;
  T value_{};
};

}  // namespace webshell
