/*
 * Narrows the loosely typed result of JavaObject::Call to the one C++ type a caller asks for, and
 * keeps the tables by which classes are found by name. The typed helpers pass method and arguments
 * to Call unchanged, then check what came back. The registry guards its maps with a single mutex;
 * factories run on each NewObject, while statics and object fields hand out shared pointers to
 * stored objects. Nothing is loaded on demand, so a class must be registered before it is looked
 * up.
 */
#include "platform/java/java_object.h"

#include "platform/process/process_state.h"

namespace platform::java {

namespace {

// The held alternative must be exactly T, with no conversion between integer widths: a method that
// returns std::int64_t 5 makes CallInt throw. Taking result by value lets the held value be moved
// out.
template <typename T>
T Expect(Result result, std::string_view method, const char* kind) {
  if (auto* value = std::get_if<T>(&result)) return std::move(*value);
  throw JavaException(std::string("method ") + std::string(method) + " did not return " + kind);
}

}  // namespace

// A Java null arrives as nullopt and is accepted; a method that returns nothing holds
// std::monostate and throws.
std::optional<std::string> JavaObject::CallText(std::string_view method,
                                                const std::vector<Arg>& args) {
  return Expect<std::optional<std::string>>(Call(method, args), method, "a text");
}

bool JavaObject::CallBool(std::string_view method, const std::vector<Arg>& args) {
  return Expect<bool>(Call(method, args), method, "a boolean");
}

std::int32_t JavaObject::CallInt(std::string_view method, const std::vector<Arg>& args) {
  return Expect<std::int32_t>(Call(method, args), method, "an int");
}

std::int64_t JavaObject::CallLong(std::string_view method, const std::vector<Arg>& args) {
  return Expect<std::int64_t>(Call(method, args), method, "a long");
}

// A Java null passes the check as nullptr, so test the pointer before calling through it.
std::shared_ptr<JavaObject> JavaObject::CallObject(std::string_view method,
                                                   const std::vector<Arg>& args) {
  return Expect<std::shared_ptr<JavaObject>>(Call(method, args), method, "an object");
}

// A result of whatever kind is dropped, but an exception from Call still reaches the caller.
void JavaObject::CallVoid(std::string_view method, const std::vector<Arg>& args) {
  Call(method, args);
}

ClassRegistry& ClassRegistry::Instance() {
  // Kept to the end of the process (no exit-order issues); a test reset empties it.
  static ProcessWide<ClassRegistry> registry;
  return registry.Get();
}

void ClassRegistry::Register(std::string className, Factory factory) {
  std::lock_guard lock(mutex_);
  factories_.insert_or_assign(std::move(className), std::move(factory));
}

void ClassRegistry::Unregister(std::string_view className) {
  std::lock_guard lock(mutex_);
  // Erasing through the iterator avoids building a std::string key from the view.
  if (auto it = factories_.find(className); it != factories_.end()) factories_.erase(it);
}

bool ClassRegistry::Has(std::string_view className) const {
  std::lock_guard lock(mutex_);
  return factories_.find(className) != factories_.end();
}

std::shared_ptr<JavaObject> ClassRegistry::NewObject(std::string_view className) const {
  Factory factory;
  {
    std::lock_guard lock(mutex_);
    auto it = factories_.find(className);
    if (it == factories_.end()) {
      throw JavaException("ClassNotFoundException: " + std::string(className));
    }
    // The copy stays usable after the lock is released, even if another thread replaces or
    // unregisters the entry.
    factory = it->second;
  }
  // The factory runs outside the lock: it may itself look up classes.
  return factory();
}

void ClassRegistry::SetStaticField(std::string className, std::string field,
                                   std::shared_ptr<JavaObject> value) {
  std::lock_guard lock(mutex_);
  fields_.insert_or_assign({std::move(className), std::move(field)}, std::move(value));
}

std::shared_ptr<JavaObject> ClassRegistry::GetStaticField(std::string_view className,
                                                          std::string_view field) const {
  std::lock_guard lock(mutex_);
  for (const auto& [key, value] : fields_) {
    if (key.first == className && key.second == field) return value;
  }
  // A field that was set to nullptr gives the same answer as one never set.
  return nullptr;
}

void ClassRegistry::SetStaticInt(std::string className, std::string field, std::int32_t value) {
  std::lock_guard lock(mutex_);
  intFields_.insert_or_assign({std::move(className), std::move(field)}, value);
}

std::int32_t ClassRegistry::GetStaticInt(std::string_view className, std::string_view field) const {
  std::lock_guard lock(mutex_);
  for (const auto& [key, value] : intFields_) {
    if (key.first == className && key.second == field) return value;
  }
  // Every int, 0 included, is a legitimate field value, so absence can only be reported by
  // throwing.
  throw JavaException("NoSuchFieldError: " + std::string(className) + "." + std::string(field));
}

void ClassRegistry::RegisterStatics(std::string className, std::shared_ptr<JavaObject> statics) {
  std::lock_guard lock(mutex_);
  statics_.insert_or_assign(std::move(className), std::move(statics));
}

std::shared_ptr<JavaObject> ClassRegistry::FindClass(std::string_view className) const {
  std::lock_guard lock(mutex_);
  auto it = statics_.find(className);
  // A null entry counts as missing, so the returned pointer is never null.
  if (it == statics_.end() || it->second == nullptr) {
    throw JavaException("ClassNotFoundException: " + std::string(className));
  }
  return it->second;
}

void ClassRegistry::Clear() {
  std::lock_guard lock(mutex_);
  factories_.clear();
  fields_.clear();
  intFields_.clear();
  statics_.clear();
}

}  // namespace platform::java
