/*
 * Holds the tool-bar button table and the logic behind the tool, size-box, colour-grid and font
 * controls, acting only on DrawingState and UiPort. Every tool pick goes through ApplySelection.
 * The size box relies on an order of calls: SizeBoxClick saves the tool, and the SizeBoxChange
 * that follows restores it once the text parses. ColorGridModel turns mouse presses into cell
 * indices, and ColorGridChange turns those indices into the state's colours.
 */
#include "tools.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "measure_gestures.h"

namespace rv {

namespace {

// A plain pick leaves the surface cursor alone.
constexpr ToolSelection Pick(int tool, const char* prompt, TatamiEffect tatami) {
  return ToolSelection{tool, prompt, false, TCursor::crDefault, tatami};
}
// Any pick that sets a cursor also switches the tatami button off.
constexpr ToolSelection PickWithCursor(int tool, const char* prompt, TCursor cursor) {
  return ToolSelection{tool, prompt, true, cursor, TatamiEffect::Disable};
}

constexpr auto D = TatamiEffect::Disable;

// The label texts of the two car buttons are longer than their hints on purpose.
constexpr std::array<ToolButtonInfo, 16> kButtons = {{
    {"ToolButton1", 0, 23, 1, "間取枠を描画します。",
     Pick(toolFrame, "間取枠を描画します。", TatamiEffect::Enable)},
    {"ToolButton6", 23, 23, 8, "矩形を描画します。", Pick(toolRectangle, "矩形を描画します。", D)},
    {"ToolButton3", 46, 23, 2, "間口の開き戸を描画します。",
     Pick(toolHingedDoor, "間口の開き戸を描画します。", D)},
    {"ToolButton20", 69, 23, 19, "間口の開口部を描きます。",
     Pick(toolOpening, "間口の開口部を描きます。", D)},
    {"ToolButton4", 92, 23, 3, "便器を左右方向に描画します。",
     Pick(toolToiletSide, "便器を左右方向に描画します。", D)},
    {"ToolButton16", 115, 23, 13, "便器を上下方向に描画します。",
     Pick(toolToiletUpright, "便器を上下方向に描画します。", D)},
    {"ToolButton2", 138, 23, 0, "細い直線を描画します。",
     PickWithCursor(toolThinLine, "細い直線を描画します。", TCursor::crArrow)},
    {"ToolButton5", 161, 23, 7, "円形または楕円形を描画します。",
     Pick(toolEllipse, "円形または楕円形を描画します。", D)},
    {"ToolButton7", 184, 23, 9, "角無し矩形を描画します。",
     Pick(toolRoundRect, "角無し矩形を描画します。", D)},
    {"ToolButton8", 207, 23, 10, "植木を描きます、始点と終点を矩形で指定してください。",
     Pick(toolPlants, "植木を描きます、始点と終点を矩形で指定してください。", D)},
    {"ToolButton14", 230, 23, 17, "ドアを描画します。", Pick(toolDoorA, "ドアを描画します。", D)},
    {"ToolButton19", 253, 23, 18, "ドアを描画します。", Pick(toolDoorB, "ドアを描画します。", D)},
    {"ToolButton15", 276, 23, 12, "車を描きます。",
     Pick(toolCarUpright, "車を上下方向に描きます。", D)},
    {"ToolButton21", 299, 23, 22, "車を描きます。",
     PickWithCursor(toolCarSide, "車を左右方向に描きます。", TCursor::crCross)},
    {"ToolButton11", 346, 23, 5, "消しゴムです。", Pick(toolEraser, "消しゴムです。", D)},
    {"ToolButton10", 369, 23, 4, "任意の太さの直線を描画します。",
     Pick(toolThickLine, "任意の太さの直線を描画します。", D)},
}};

// Only space and tab count as blanks; newlines make the text fail to parse.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::span<const ToolButtonInfo> ToolButtons() { return kButtons; }

// Names are compared exactly, and the first button in table order wins.
const ToolButtonInfo* FindToolButton(std::string_view name) {
  for (const auto& b : kButtons) {
    if (name == b.name) return &b;
  }
  return nullptr;
}

void ApplySelection(DrawingState& s, UiPort& ui, const ToolSelection& sel) {
  // The highlight goes first, so it disappears even when the selection sets no prompt.
  HideRegion(s, ui);
  if (sel.prompt) ui.SetToolPrompt(sel.prompt);
  s.CurrentTool = sel.tool;
  if (sel.hasCursor) {
    // A surface whose window has closed is left alone.
    if (auto surface = s.ActiveImage.lock()) ui.SetSurfaceCursor(*surface, sel.cursor);
  }
  // TatamiEffect::Keep falls through both tests and leaves the button as it is.
  if (sel.tatami == TatamiEffect::Enable) ui.SetTatamiEnabled(true);
  if (sel.tatami == TatamiEffect::Disable) ui.SetTatamiEnabled(false);
}

int ParseInteger(const std::string& text) {
  std::size_t b = 0, e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  std::size_t i = b;
  if (i < e && (text[i] == '+' || text[i] == '-')) ++i;
  // False for text that is empty or only a sign, so neither parses.
  bool ok = i < e;
  std::int64_t magnitude = 0;
  for (; ok && i < e; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') {
      ok = false;
      break;
    }
    magnitude = magnitude * 10 + (c - '0');
    // Past every 32-bit value: stop before the 64-bit sum can overflow.
    if (magnitude > std::int64_t{1} << 31) ok = false;
  }
  if (ok) {
    const std::int64_t v = text[b] == '-' ? -magnitude : magnitude;
    // "2147483648" gets through the loop but fails here, because +2^31 does not fit in an int.
    if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
      return static_cast<int>(v);
    }
  }
  throw EngineError("'" + text + "' は整数ではありません");
}

void SizeBoxClick(DrawingState& s) { s.SavedTool = s.CurrentTool; }

// Emptied text does not restore the saved tool and does not hide the highlight.
std::string SizeBoxChange(DrawingState& s, UiPort& ui, const std::string& text) {
  if (text.empty()) {
    s.PenSize = 7;
    ui.SetTatamiEnabled(false);
    return kSizeBoxDefault;
  }
  // Parsing comes before any change, so a throw leaves the pen size, tool and highlight untouched.
  s.PenSize = ParseInteger(text);
  HideRegion(s, ui);
  s.CurrentTool = s.SavedTool;
  return text;
}

// A cell out of range returns both flags false. A button other than the left sets only the
// background and never clicked.
ColorGridModel::Pick ColorGridModel::Press(int cell, TMouseButton button) {
  Pick p;
  if (cell < 0 || cell >= static_cast<int>(kGridColors.size())) return p;
  if (button == TMouseButton::mbLeft) {
    p.changed = fg_ != cell;
    fg_ = cell;
    p.clicked = true;
  } else {
    p.changed = bg_ != cell;
    bg_ = cell;
  }
  return p;
}

int ColorGridModel::CellAt(int x, int y, int width, int height) {
  if (width <= 0 || height <= 0 || x < 0 || y < 0 || x >= width || y >= height) return -1;
  // For width 200 and x 199, column = 199 × 8 / 200 = 7. For height 40 and y 25, row = 1, so the
  // cell is 15. The 64-bit product avoids overflow.
  const int col = static_cast<int>(static_cast<std::int64_t>(x) * kColumns / width);
  const int row = static_cast<int>(static_cast<std::int64_t>(y) * kRows / height);
  return row * kColumns + col;
}

void ColorGridChange(DrawingState& s, UiPort& ui, int foregroundIndex, int backgroundIndex) {
  ui.SetTatamiEnabled(false);
  HideRegion(s, ui);
  s.CurrentTool = toolFill;
  // An index outside the grid gives black.
  auto color = [](int i) {
    return i >= 0 && i < static_cast<int>(kGridColors.size()) ? kGridColors[i] : clBlack;
  };
  s.ForeColor = color(foregroundIndex);
  s.BackColor = color(backgroundIndex);
}

void ApplyCanvasFont(DrawingState& s, const TFont& font) {
  // If the surface's window has closed, the lock yields null and the font goes nowhere.
  auto surface = s.ActiveImage.lock();
  if (!surface) return;
  surface->Canvas().Font = font;
}

}  // namespace rv
