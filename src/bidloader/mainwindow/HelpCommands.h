#pragma once

class QWidget;

// The help command: the program's help file in the program's folder opened, or the user told why not.
void showProgramHelp(QWidget* owner);
// The about command: the program's version in a box.
void showProgramVersion(QWidget* owner);
