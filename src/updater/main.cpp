/*
 * Hands the command line to runNovex and returns its exit code.
 */
#include "updater/NovexMain.h"

int main(int argc, char* argv[])
{
    return runNovex(argc, argv);
}
