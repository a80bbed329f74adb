// Harvella's start-up as the program runs it, linking what the program links, until the main
// window's first paint.
#include "FirstPaint.h"

#include "bidloader/mainwindow/ProgramStart.h"
#include "bidloader/mainwindow/main_Form.h"

int main(int argc, char* argv[])
{
    return runProgram(argc, argv,
        [](Tmain_Form& mainForm) { mainForm.installEventFilter(new bench::FirstPaint(&mainForm)); });
}
