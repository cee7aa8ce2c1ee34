/*
 * Runs each row's operation against the host and compares the one envelope it produced with the
 * row.
 */
#include "support/envelope_table.h"

#include <gtest/gtest.h>

#include "platform/json/strict_json.h"

namespace testing_support {

void ExpectEnvelopes(host::SdkHost& host, const std::vector<EnvelopeRow>& rows) {
  for (const EnvelopeRow& row : rows) {
    SCOPED_TRACE(row.name);
    // Calls from the previous row would otherwise break the count of exactly one.
    host.ClearCalls();
    row.call();
    auto calls = host.Calls();
    // A failed assertion returns from the function, so the remaining rows are not run.
    ASSERT_EQ(calls.size(), 1u);
    const host::Envelope& e = calls[0];
    EXPECT_EQ(e.path, host::Path::kKeyed);
    EXPECT_EQ(e.module, row.module);
    EXPECT_EQ(e.method, row.method);
    const platform::json::Value* params = e.Params();
    if (!row.params) {
      EXPECT_EQ(params, nullptr) << e.text;
    } else {
      ASSERT_NE(params, nullptr) << e.text;
      // Both sides are decoded values, so spacing in the row's text does not matter.
      EXPECT_EQ(*params, platform::json::ParseStrict(*row.params)) << e.text;
    }
  }
  host.ClearCalls();
}

}  // namespace testing_support
