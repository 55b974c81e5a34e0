/*
 * Hands the arguments to RunMirlSim, whose result becomes the exit status.
 */
#include "mirl/cli/guarded_command.hpp"

int main(int argc, char* argv[]) {
    return mirl::RunMirlSim(argc, argv);
}
