#include "mirl/app/window_program.hpp"

#include "mirl/platform/application.hpp"
#include "mirl/platform/message_loop.hpp"
#include "mirl/platform/performance_counter.hpp"

namespace mirl {

int RunMirl005(int& argc, char** argv, AfterTickObserver afterTick) {
    Application application(argc, argv);
    MessageLoop loop(application);
    MonotonicCounter counter;
    TMirl005 window(application, loop, counter);
    window.SetAfterTick(std::move(afterTick));
    window.ShowMaximised();
    loop.Run();
    return 0;
}

} // namespace mirl
