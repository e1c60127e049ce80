// The measure tools' part in the gesture cycle: grid snapping, the real-size read-out while
// dragging and the 面積 click.
#pragma once

#include <memory>

#include "state.h"
#include "ui_port.h"

namespace rv {

// (X, Y) on the nearest grid point when snapping is on and the tool draws a figure at the
// release; otherwise as it is.
TPoint GesturePoint(const DrawingState& s, int X, int Y);

// The second status field during a drag to (X, Y): the real size of a frame or rectangle, the
// length of a line or dimension line. Other tools leave it.
void ShowDragMeasure(const DrawingState& s, UiPort& ui, int X, int Y);

// The press of the 面積 tool: makes the surface active and, for the left button, measures the
// region under (X, Y), writes its area and shows it highlighted. No pixel changes and no undo
// snapshot is taken.
void MeasureClick(DrawingState& s, UiPort& ui, const std::shared_ptr<Surface>& sender,
                  TMouseButton button, int X, int Y);

// Takes the region highlight away, if one shows.
void HideRegion(DrawingState& s, UiPort& ui);

// Whether a click on a surface gives its picture the window's size: the 面積 tool only looks,
// so its click leaves the picture as it is.
bool ResizesAtClick(const DrawingState& s);

}  // namespace rv
