// The fixture's data module, the bottom of the bid loader's stack.
#pragma once
