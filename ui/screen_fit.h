#pragma once

class QWidget;

namespace pokopen {

// Places a window of the design on its screen before it is first shown.
// When its frame fits the screen's available area at the design's place, it
// stays exactly as designed; when only the place does not fit, it moves in.
// When even its size does not fit at the screen's scale, its controls go into
// a scroll area as large as the area allows (the menu bar of a main window
// stays above it), and the area scrolls to each control that takes the
// keyboard focus. The window can then be resized up to its design size
// with the scroll bars beside it.
//
// Scrolling rather than shrinking keeps every text at the size the user's
// scale asked for: a window drawn smaller would undo that scale.
void FitToScreen(QWidget& window);

}  // namespace pokopen
