// Harvella: the bid loader. Makes the process-wide settings and the long-lived windows, shows the
// main window and runs the message loop. Nothing connects by itself.
#include "bidloader/mainwindow/ProgramStart.h"

int main(int argc, char* argv[])
{
    return runProgram(argc, argv);
}
