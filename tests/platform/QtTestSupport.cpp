/*
 * Registers a global gtest environment that creates the one Qt window system before the first test
 * and installs it as the current one. After the last test it is uninstalled first and destroyed
 * second, so System() may be called only between those two points.
 */
#include "tests/platform/QtTestSupport.h"

#include "platform/qt/QtWindowSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace qt_test {
namespace {

int g_argc = 1;
char g_name[] = "test_window_qt";
char* g_argv[] = {g_name, nullptr};
std::unique_ptr<platform::WindowSystem> g_system;

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        g_system = platform::CreateQtWindowSystem(g_argc, g_argv);
        ASSERT_TRUE(g_system);
        platform::SetWindowSystem(g_system.get());
    }
    void TearDown() override {
        platform::SetWindowSystem(nullptr);
        g_system.reset();
    }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace

platform::WindowSystem& System() {
    return *g_system;
}

} // namespace qt_test
