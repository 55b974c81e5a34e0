/*
 * Hands the command line to RunMirl005 and exits with its status.
 */
#include "mirl/app/window_program.hpp"

int main(int argc, char** argv) {
    return mirl::RunMirl005(argc, argv);
}
