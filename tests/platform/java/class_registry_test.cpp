/*
 * Checks a registry that stands in for Java classes, using two small C++ objects as the Java side.
 * A factory registered under a class name makes new objects, while a registered static side is one
 * object found again by FindClass. Calls go through Call, which returns a variant, and the typed
 * wrappers such as CallText reject a result of another kind. Factories, static sides and static
 * fields all live in the process-wide registry, so the fixture resets it before registering and
 * after each test.
 */
#include <gtest/gtest.h>

#include "platform/java/java_object.h"
#include "platform/process/process_state.h"

namespace {

using platform::java::Arg;
using platform::java::ClassRegistry;
using platform::java::JavaException;
using platform::java::JavaObject;
using platform::java::Result;

// Echoes its text argument; "nothing" returns Java's null, "count" an int.
class Echo : public JavaObject {
 public:
  const std::string& ClassName() const override { return name_; }
  // The branch taken decides which alternative of Result comes back, and the typed wrappers are
  // tested against that. A missing argument would throw std::out_of_range from at, and one of
  // another type std::bad_variant_access from get.
  Result Call(std::string_view method, const std::vector<Arg>& args) override {
    if (method == "echo") return std::optional<std::string>(std::get<std::string>(args.at(0)));
    // An optional without a value is Java's null, which must stay distinct from an optional
    // holding "".
    if (method == "nothing") return std::optional<std::string>();
    if (method == "count") return std::int32_t{7};
    if (method == "fail") throw JavaException("java.lang.IllegalStateException");
    // Other method names answer like a void method.
    return std::monostate{};
  }

 private:
  // ClassName returns a reference, so the text is kept in the object rather than built in the
  // call.
  std::string name_ = "com.example.Echo";
};

class ClassRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset has to come before the registration, or it would wipe out the factory just added.
    platform::ProcessState::ResetAllForTests();
    ClassRegistry::Instance().Register("com.example.Echo", [] { return std::make_shared<Echo>(); });
  }
  void TearDown() override { platform::ProcessState::ResetAllForTests(); }
};

TEST_F(ClassRegistryTest, CreatesDistinctObjectsByClassName) {
  auto a = ClassRegistry::Instance().NewObject("com.example.Echo");
  auto b = ClassRegistry::Instance().NewObject("com.example.Echo");
  ASSERT_NE(a, nullptr);
  // The factory runs for each request, so the two objects differ though the class name is the
  // same.
  EXPECT_NE(a, b);
  EXPECT_EQ(a->ClassName(), "com.example.Echo");
  // An unregistered class raises an error instead of giving a null object.
  EXPECT_THROW(ClassRegistry::Instance().NewObject("com.example.Missing"), JavaException);
}

TEST_F(ClassRegistryTest, TextResultsKeepNullApartFromEmpty) {
  auto echo = ClassRegistry::Instance().NewObject("com.example.Echo");
  EXPECT_EQ(echo->CallText("echo", {std::string("")}), std::optional<std::string>(""));
  EXPECT_EQ(echo->CallText("nothing", {}), std::nullopt);
  EXPECT_EQ(echo->CallInt("count", {}), 7);
}

TEST_F(ClassRegistryTest, WrongResultKindAndJavaErrorsRaise) {
  auto echo = ClassRegistry::Instance().NewObject("com.example.Echo");
  EXPECT_THROW(echo->CallText("count", {}), JavaException);
  // The argument is needed although the call is meant to fail: without it Echo would throw
  // std::out_of_range before the result's kind is examined.
  EXPECT_THROW(echo->CallBool("echo", {std::string("x")}), JavaException);
  EXPECT_THROW(echo->CallVoid("fail", {}), JavaException);
}

TEST_F(ClassRegistryTest, StaticFieldsHoldObjects) {
  auto activity = ClassRegistry::Instance().NewObject("com.example.Echo");
  // Reading an object field that was never set gives null, and its class need not be registered.
  EXPECT_EQ(ClassRegistry::Instance().GetStaticField("com.example.Player", "currentActivity"),
            nullptr);
  ClassRegistry::Instance().SetStaticField("com.example.Player", "currentActivity", activity);
  EXPECT_EQ(ClassRegistry::Instance().GetStaticField("com.example.Player", "currentActivity"),
            activity);
}

TEST_F(ClassRegistryTest, ATestResetGivesAnEmptyRegistry) {
  ClassRegistry::Instance().SetStaticField("com.example.Player", "currentActivity",
                                           ClassRegistry::Instance().NewObject("com.example.Echo"));
  platform::ProcessState::ResetAllForTests();
  // Instance is asked again after the reset, and both the factory and the stored activity must be
  // gone.
  EXPECT_FALSE(ClassRegistry::Instance().Has("com.example.Echo"));
  EXPECT_THROW(ClassRegistry::Instance().NewObject("com.example.Echo"), JavaException);
  EXPECT_EQ(ClassRegistry::Instance().GetStaticField("com.example.Player", "currentActivity"),
            nullptr);
}

}  // namespace

// The static side of a class: static methods on its object, static ints kept by the registry.
class Statics : public JavaObject {
 public:
  const std::string& ClassName() const override { return name_; }
  Result Call(std::string_view method, const std::vector<Arg>& args) override {
    // The two lists have different element types, so this also shows that 64-bit and 32-bit arrays
    // arrive as separate argument kinds.
    if (method == "wrap") {
      auto made = std::make_shared<Statics>();
      // The field starts at -1, so it must be cleared before adding; otherwise 1 + 2 + 3 would
      // give 5 instead of 6.
      made->sum = 0;
      for (std::int64_t v : std::get<std::vector<std::int64_t>>(args.at(0))) made->sum += v;
      for (std::int32_t v : std::get<std::vector<std::int32_t>>(args.at(1))) made->sum += v;
      // Returned as a pointer to the base class, which is the alternative that Result holds for
      // objects.
      return std::shared_ptr<JavaObject>(made);
    }
    // A null object is still an object result, so CallObject accepts it.
    return std::shared_ptr<JavaObject>();
  }
  std::int64_t sum = -1;

 private:
  std::string name_ = "com.example.Statics";
};

// The fixture and the using declarations of the unnamed namespace above remain visible here, as it
// is the same translation unit.
TEST_F(ClassRegistryTest, StaticSidesIntFieldsAndObjectResults) {
  auto& registry = ClassRegistry::Instance();
  EXPECT_THROW(registry.FindClass("com.example.Statics"), JavaException);
  registry.RegisterStatics("com.example.Statics", std::make_shared<Statics>());
  registry.SetStaticInt("com.example.Statics", "LEVEL", 26);
  EXPECT_EQ(registry.GetStaticInt("com.example.Statics", "LEVEL"), 26);
  // A missing static int is an error, unlike a missing object field, which reads as null.
  EXPECT_THROW(registry.GetStaticInt("com.example.Statics", "OTHER"), JavaException);

  auto statics = registry.FindClass("com.example.Statics");
  auto made =
      statics->CallObject("wrap", {std::vector<std::int64_t>{1, 2}, std::vector<std::int32_t>{3}});
  ASSERT_NE(made, nullptr);
  // The cast to a reference throws std::bad_cast if the object is of another class, so a wrong
  // result cannot pass silently.
  EXPECT_EQ(dynamic_cast<Statics&>(*made).sum, 6);
  // "null" has no special meaning; any method name but "wrap" gives the null object.
  EXPECT_EQ(statics->CallObject("null", {}), nullptr);
  EXPECT_THROW(registry.NewObject("com.example.Echo")->CallObject("count", {}), JavaException);

  registry.Clear();
  // Clear removes static sides and static ints together; the local pointer to the static side
  // plays no part in the lookup.
  EXPECT_THROW(registry.FindClass("com.example.Statics"), JavaException);
  EXPECT_THROW(registry.GetStaticInt("com.example.Statics", "LEVEL"), JavaException);
}
