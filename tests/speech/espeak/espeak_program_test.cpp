/*
 * Checks that the program lookup follows the PATH in force when it is called, using a fake
 * espeak-ng in a private directory.
 */
#include "speech/espeak/espeak_program.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "speech/espeak/fake_espeak.h"
#include "support/scoped_path.h"

namespace lirvanto::espeak {
namespace {

using espeak_test::FakeEspeak;

using test::ScopedPath;

TEST(EspeakProgram, IsFoundOnPathAndNotWithoutIt) {
    FakeEspeak fake("exit 0");
    {
        // The missing directory comes first, so the lookup has to go on to the second entry.
        const ScopedPath path("/nonexistent:" + fake.dir().string());
        EXPECT_EQ(find_espeak_program(), fake.program());
    }
    {
        const ScopedPath path("");
        EXPECT_EQ(find_espeak_program(), std::nullopt);
    }
    EXPECT_TRUE(usual_install_places().isEmpty()) << "PATH only, on this platform";
}

}  // namespace
}  // namespace lirvanto::espeak
