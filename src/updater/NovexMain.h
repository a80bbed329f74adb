#pragma once

// Novex's program block: reads the ten parameters (and the proxy password from the environment)
// before anything else sees them and ends at once, without a window, when they are not right.
int runNovex(int argc, char* argv[]);
