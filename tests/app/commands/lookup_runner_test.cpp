// The runner on its own: an outcome that throws stays inside the event loop, and a job
// counts as running from the moment it is started, before its worker takes it up.
#include <QObject>

#include <stdexcept>

#include "app/app_fixture.h"
#include "app/commands/lookup_runner.h"

namespace lirvanto::test {
namespace {

class LookupRunnerTest : public ::testing::Test {
  protected:
    void SetUp() override { sites.set_primary("слово", SLOVO_PAGE); }

    FakeSites sites;
    QObject ui;
    LookupRunner runner{&ui};
};

TEST_F(LookupRunnerTest, AnOutcomeThatThrowsIsReportedAndTheNextLookupRuns) {
    testing::internal::CaptureStderr();
    bool thrown = false;
    runner.start(
        U"слово", [] {},
        [&](LookupOutcome) {
            thrown = true;
            throw std::runtime_error("the log cannot be written");
        });
    ASSERT_TRUE(wait_for([&] { return thrown; }));
    pump(50);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("the log cannot be written"),
              std::string::npos);

    std::optional<LookupOutcome> next;
    runner.start(
        U"слово", [] {}, [&](LookupOutcome outcome) { next = std::move(outcome); });
    ASSERT_TRUE(wait_for([&] { return next.has_value(); }));
    ASSERT_TRUE(next->result);
    EXPECT_EQ(next->result->plain, U"слово");
}

TEST_F(LookupRunnerTest, ALookupCountsFromItsStartUntilItsOutcome) {
    bool done = false;
    runner.start(
        U"слово", [] {}, [&](LookupOutcome) { done = true; });
    EXPECT_TRUE(lookup_in_progress());
    ASSERT_TRUE(wait_for([&] { return done; }));
    EXPECT_TRUE(wait_for([] { return !lookup_in_progress(); }));

    // A cancelled job the worker never ran is no longer counted either.
    sites.set_delay("слово", 500);
    runner.start(
        U"слово", [] {}, [](LookupOutcome) {});
    runner.start(
        U"слово", [] {}, [](LookupOutcome) {});
    runner.cancel();
    EXPECT_TRUE(wait_for([] { return !lookup_in_progress(); }));
}

}  // namespace
}  // namespace lirvanto::test
