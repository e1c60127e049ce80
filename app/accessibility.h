// What a screen reader finds in the main window: a name and a description for every control,
// one child per cell of the colour grid, the drawing surfaces named after their windows, and
// a press action for the controls that are clickable without being buttons.
#pragma once

#include <QString>
#include <string_view>

namespace rv {

class TAboutBox;
class TMainForm;

// Names every control of the main window. Called once, after the window is built; controls
// found by their object names. A tool button added later names itself.
void SetUpAccessibility(TMainForm& form);

// Names the controls of the version dialog, which is made at its first use.
void NameAboutBox(TAboutBox* box);

// The short name of the tool a tool-bar button selects ("間取枠", "矩形", ...); empty for a
// button it does not know.
QString ToolButtonName(std::string_view button);

// The name of a colour-grid cell's colour (0..15); empty outside.
QString GridColorName(int cell);

// The name a drawing surface has for a screen reader: "図 " and its window's caption.
QString SurfaceName(const QString& caption);

}  // namespace rv
