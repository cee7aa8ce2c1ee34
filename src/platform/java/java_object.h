#pragma once
// Java interop as the system sees it on a phone: objects of named Java classes, created
// with no constructor arguments, whose methods take text, byte-array, integer, long[],
// int[] or object arguments and return nothing, a text (null kept apart from empty), a
// boolean, an integer or an object. Here the "Java classes" are C++ implementations
// registered by name (the simulated native side registers them); a Java exception is a C++
// JavaException. A class's static side (its static methods) is one more object, found by
// class name, and its static int and object fields are values kept by the registry.
//
//   auto bridge = platform::java::ClassRegistry::Instance().NewObject("com.example.Bridge");
//   std::optional<std::string> answer = bridge->CallText("TarnNativeMethod", {envelope});
//   auto effects = platform::java::ClassRegistry::Instance().FindClass("com.example.Effects");
//   std::shared_ptr<JavaObject> effect = effects->CallObject("create", {std::int64_t{30}});

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform::java {

class JavaObject;

// A method argument (the two vectors of integers are Java's long[] and int[]).
using Arg =
    std::variant<std::string, std::vector<std::uint8_t>, std::int32_t, std::int64_t,
                 std::shared_ptr<JavaObject>, std::vector<std::int64_t>, std::vector<std::int32_t>>;

// What a method returns: nothing, a text (nullopt is Java's null), a boolean, an integer or an
// object (nullptr is Java's null).
using Result = std::variant<std::monostate, std::optional<std::string>, bool, std::int32_t,
                            std::int64_t, std::shared_ptr<JavaObject>>;

// Raised by a call that throws on the Java side, or that names no such method.
class JavaException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One Java object. Implementations answer Call by method name.
class JavaObject {
 public:
  virtual ~JavaObject() = default;
  virtual const std::string& ClassName() const = 0;
  virtual Result Call(std::string_view method, const std::vector<Arg>& args) = 0;

  // Typed helpers; each raises JavaException when the method returns another kind.
  std::optional<std::string> CallText(std::string_view method, const std::vector<Arg>& args);
  bool CallBool(std::string_view method, const std::vector<Arg>& args);
  std::int32_t CallInt(std::string_view method, const std::vector<Arg>& args);
  std::int64_t CallLong(std::string_view method, const std::vector<Arg>& args);
  std::shared_ptr<JavaObject> CallObject(std::string_view method, const std::vector<Arg>& args);
  void CallVoid(std::string_view method, const std::vector<Arg>& args);
};

// The class registry: Java class name -> factory, plus static fields by (class, field).
// A process-wide object: platform::ProcessState::ResetAllForTests() gives an empty one.
class ClassRegistry {
 public:
  using Factory = std::function<std::shared_ptr<JavaObject>()>;

  static ClassRegistry& Instance();

  void Register(std::string className, Factory factory);
  void Unregister(std::string_view className);
  bool Has(std::string_view className) const;
  // A new object of the class; JavaException ("ClassNotFoundException: ...") when unknown.
  std::shared_ptr<JavaObject> NewObject(std::string_view className) const;

  void SetStaticField(std::string className, std::string field, std::shared_ptr<JavaObject> value);
  // The field's object, or nullptr when it was never set.
  std::shared_ptr<JavaObject> GetStaticField(std::string_view className,
                                             std::string_view field) const;

  // Static int fields ("SDK_INT" of "android.os.Build$VERSION"); reading one that was never set
  // raises JavaException ("NoSuchFieldError: ...").
  void SetStaticInt(std::string className, std::string field, std::int32_t value);
  std::int32_t GetStaticInt(std::string_view className, std::string_view field) const;

  // The static side of a class: its static methods are the object's Call. FindClass raises
  // JavaException ("ClassNotFoundException: ...") for a class without one.
  void RegisterStatics(std::string className, std::shared_ptr<JavaObject> statics);
  std::shared_ptr<JavaObject> FindClass(std::string_view className) const;

  // Forgets every class and field.
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Factory, std::less<>> factories_;
  std::map<std::pair<std::string, std::string>, std::shared_ptr<JavaObject>, std::less<>> fields_;
  std::map<std::pair<std::string, std::string>, std::int32_t, std::less<>> intFields_;
  std::map<std::string, std::shared_ptr<JavaObject>, std::less<>> statics_;
};

}  // namespace platform::java
