#include "mirl/cli/guarded_command.hpp"

#include <exception>
#include <new>
#include <system_error>

#include "mirl/base/error.hpp"
#include "mirl/base/write_all.hpp"
#include "mirl/cli/cli_error.hpp"
#include "mirl/cli/error_report.hpp"

namespace mirl {

namespace {

constexpr int kStandardError = 2;

} // namespace

int RunGuarded(const std::function<int()>& command) noexcept {
    try {
        try {
            return command();
        } catch (const CliError& error) {
            Report(error);
        } catch (const Failure& failure) {
            Report(CliError(failure.error().Text(), failure.error().usage));
        } catch (const std::bad_alloc&) {
            // What is left may not hold another string: a line that needs no memory.
            WriteAll(kStandardError, "mirl-sim: out of memory\n");
        } catch (const std::system_error& error) {
            ReportError(std::string("system error: ") + error.what());
        } catch (const std::exception& error) {
            ReportError(error.what());
        }
    } catch (...) {
        // Reporting took memory that was not there.
        WriteAll(kStandardError, "mirl-sim: out of memory\n");
    }
    return kExitFailure;
}

} // namespace mirl
