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
  Result Call(std::string_view method, const std::vector<Arg>& args) override {
    if (method == "echo") return std::optional<std::string>(std::get<std::string>(args.at(0)));
    if (method == "nothing") return std::optional<std::string>();
    if (method == "count") return std::int32_t{7};
    if (method == "fail") throw JavaException("java.lang.IllegalStateException");
    return std::monostate{};
  }

 private:
  std::string name_ = "com.example.Echo";
};

class ClassRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ProcessState::ResetAllForTests();
    ClassRegistry::Instance().Register("com.example.Echo", [] { return std::make_shared<Echo>(); });
  }
  void TearDown() override { platform::ProcessState::ResetAllForTests(); }
};

TEST_F(ClassRegistryTest, CreatesDistinctObjectsByClassName) {
  auto a = ClassRegistry::Instance().NewObject("com.example.Echo");
  auto b = ClassRegistry::Instance().NewObject("com.example.Echo");
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->ClassName(), "com.example.Echo");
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
  EXPECT_THROW(echo->CallBool("echo", {std::string("x")}), JavaException);
  EXPECT_THROW(echo->CallVoid("fail", {}), JavaException);
}

TEST_F(ClassRegistryTest, StaticFieldsHoldObjects) {
  auto activity = ClassRegistry::Instance().NewObject("com.example.Echo");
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
  EXPECT_FALSE(ClassRegistry::Instance().Has("com.example.Echo"));
  EXPECT_THROW(ClassRegistry::Instance().NewObject("com.example.Echo"), JavaException);
  EXPECT_EQ(ClassRegistry::Instance().GetStaticField("com.example.Player", "currentActivity"),
            nullptr);
}

}  // namespace
