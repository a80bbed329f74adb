// The fixture's main window, the top of the bid loader's stack.
#pragma once
