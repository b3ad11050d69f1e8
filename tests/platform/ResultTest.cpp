/*
 * Checks a result that holds either a value or an error, from both sides: a move-only payload, the
 * void form, and access to the side that is not held. Make supplies both outcomes for the first
 * test; the other tests build their results directly from a value or a Fail.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>

#include "platform/Result.h"

namespace {

enum class Code { Refused = -1, Broken = -2 };

platform::Result<std::unique_ptr<int>, Code> Make(bool good) {
  if (!good) return platform::Fail(Code::Broken, "the line broke");
  return std::make_unique<int>(7);
}

TEST(Result, CarriesAMoveOnlyValueOrTheErrorsCodeAndMessage) {
  auto good = Make(true);
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(**good, 7);
  // The pointer cannot be copied, so it is moved out, and only after the check through good, which
  // no longer owns the 7 afterwards.
  std::unique_ptr<int> taken = std::move(good).value();
  EXPECT_EQ(*taken, 7);

  auto bad = Make(false);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.code(), Code::Broken);
  EXPECT_EQ(bad.message(), "the line broke");
}

TEST(Result, VoidResultIsASuccessUntilGivenAnError) {
  platform::Result<> done;
  EXPECT_TRUE(done.ok());
  platform::Result<> failed = platform::Fail("disk full");
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.code(), platform::Failure::Failed);
  EXPECT_EQ(failed.message(), "disk full");
}

// Reading the wrong side is a programming fault: it must stop loudly, never yield garbage.
TEST(Result, ReadingTheWrongSideThrows) {
  platform::Result<int> value = 3;
  EXPECT_THROW((void)value.message(), std::bad_variant_access);
  platform::Result<int> error = platform::Fail("no");
  EXPECT_THROW((void)error.value(), std::bad_variant_access);
  platform::Result<> done;
  EXPECT_THROW((void)done.code(), std::bad_variant_access);
}

}  // namespace
