// Widget tests run on the offscreen platform under the program's own application object, with the
// exception reports recorded instead of shown.
#include <gtest/gtest.h>

#include "mirl/platform/application.hpp"
#include "widget_test_support.hpp"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    mirl::Application application(argc, argv);
    application.SetReporter(&mirl::test::Reports());
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
