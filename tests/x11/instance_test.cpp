/*
 * Checks the string that identifies one running copy and the claim made on it: equal for every
 * screen of a server, different between users, and refused once it is held.
 */
#include "shell/x11/x11_instance.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace ql::x11 {
namespace {

TEST(InstanceName, IsTheMarkerUserAndServerWithoutTheScreen) {
    struct Case {
        const char* display;
        const char* name;
    };
    // Only a dot after the colon starts the screen number, so the dot in host.example:3.0 stays.
    const Case cases[] = {
        {":0", "QuenLow for Maravine/1000/:0"},
        {":0.0", "QuenLow for Maravine/1000/:0"},
        {":12.1", "QuenLow for Maravine/1000/:12"},
        {"host.example:3.0", "QuenLow for Maravine/1000/host.example:3"},
        {"host.example:3", "QuenLow for Maravine/1000/host.example:3"},
        {"", "QuenLow for Maravine/1000/"},
    };
    for (const Case& c : cases) EXPECT_EQ(InstanceName(1000, c.display), c.name) << c.display;
    EXPECT_NE(InstanceName(1000, ":0"), InstanceName(1001, ":0"));
}

TEST(InstanceAcquire, TheSecondTakerOfANameIsTurnedAway) {
    // A name of this test process only, so parallel runs cannot meet.
    const std::string name = "ql-instance-test/" + std::to_string(getpid());
    EXPECT_EQ(InstanceAcquire(name), InstanceOutcome::First);
    // The first claim must outlive its call, even within one process.
    EXPECT_EQ(InstanceAcquire(name), InstanceOutcome::AlreadyRunning);
    // Names match whole, not by prefix.
    EXPECT_EQ(InstanceAcquire(name + "/other"), InstanceOutcome::First);
}

}  // namespace
}  // namespace ql::x11
