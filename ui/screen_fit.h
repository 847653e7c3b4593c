#pragma once

class QSize;
class QWidget;

namespace pokopen {

// Places a window of the design on its screen before it is first shown.
// When its frame fits the screen's available area at the design's place, it
// stays exactly as designed; when only the place does not fit, it moves in.
// A window whose size does not fit at the screen's scale has been built
// smaller by the form builder (FittingScale), so that it shows whole. Only
// when even kSmallestFitScale is too large, below which its texts would grow
// too small to read, do its controls go into a scroll area as large as the
// area allows (the menu bar of a main window stays above it), which scrolls
// to each control that takes the keyboard focus. The window can then be
// resized up to its built size with the scroll bars beside it.
inline constexpr double kSmallestFitScale = 0.7;  // the design's 14-point text at 10 points

void FitToScreen(QWidget& window);

// The scale a surface of that design size is built at on its window's
// screen: 1 when the window fits as designed, else the largest hundredth
// at which it fits, but not below kSmallestFitScale. A main window's menu
// bar, built before the surface, keeps its size.
double FittingScale(const QWidget& surface, QSize design);

}  // namespace pokopen
