// The 面積 and 寸法線 buttons at the right end of the tool bar, after the colour grid, so the
// classic buttons keep their places.
#pragma once

#include <QImage>

class QButtonGroup;
class QToolButton;
class QWidget;

namespace rv {

enum class MeasureTool { Area, Dimension };

// Where each goes on the tool bar: a separator after the colour grid, then the two buttons.
inline constexpr int kMeasureSeparatorLeft = 672;
inline constexpr int kMeasureSeparatorWidth = 8;
inline constexpr int kAreaButtonLeft = 680;
inline constexpr int kDimensionButtonLeft = 703;

// The button's 16 x 16 picture, transparent around it.
QImage MeasureToolImage(MeasureTool tool);

// A check button of the tools' group, with its picture, hint and accessible name; `top` and
// `height` as the other tool buttons have them.
QToolButton* AddMeasureToolButton(QWidget* bar, QButtonGroup* group, MeasureTool tool, int top,
                                  int height);

}  // namespace rv
