#pragma once

class QWidget;

// Places the window with its centre on the centre of its owner (the window of its parent); a
// window without an owner stays where it is.
void centreOnOwner(QWidget& window);
