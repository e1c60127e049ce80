// 部屋の帖数を書き込む: every closed room of a picture gets its size in 帖 written in its middle.
#pragma once

#include <string>
#include <vector>

#include "canvas.h"
#include "measure.h"
#include "state.h"
#include "text.h"
#include "ui_port.h"

namespace rv {

inline constexpr const char* kMsgNoClosedRoom = "閉じた部屋が見つかりません";

struct RoomLabel {
  std::string text;  // "6.1帖"
  TPoint at;         // top-left of the text's cell
  TextExtent size;
  std::int64_t pixels = 0;  // the room's
  TRect room;               // the room's extent
};

// The labels of every closed room: a region of one colour other than black that does not reach
// the picture's edge and holds its label's cell, which goes as near to the region's centre as
// it fits. In the order of the rooms' first pixels.
std::vector<RoomLabel> PlanRoomLabels(const TBitmap& bmp, const TFont& font,
                                      const MeasureScale& scale);

// Writes the labels on ActiveImage in its canvas font, black and without background, as one
// step for undo (the snapshot is taken first). Returns how many; nothing happens without an
// active surface. Throws EngineError(kMsgNoClosedRoom), changing nothing, when there is no
// room, and the canvas error for an icon or metafile.
int LabelRooms(DrawingState& s, UiPort& ui);

}  // namespace rv
