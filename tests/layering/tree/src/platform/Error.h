// The platform core's error: the bottom of the fixture's order.
#pragma once
