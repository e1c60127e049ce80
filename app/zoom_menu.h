// The window's side of zooming: the 表示 menu's 拡大, 縮小, 100% and ウィンドウに合わせる with
// their shortcuts, acting on the active document window, and the zoom shown in the status
// bar's second field whenever it changes (by the menu or by Ctrl + wheel).
#pragma once

#include <QObject>

namespace rv {

class TMainForm;
class TSurfaceView;

class TZoomMenu : public QObject {
  Q_OBJECT
 public:
  // Gives the form's zoom items their shortcuts; they stay disabled until a document exists.
  explicit TZoomMenu(TMainForm& form);

  // A new surface reports its zoom changes.
  void Attach(TSurfaceView& view);
  // The items work only while a document window exists.
  void Enable(bool anyDocument);

  void ZoomIn();
  void ZoomOut();
  void ActualSize();
  void FitToWindow();

  // Whether a click may resize the picture the view shows: only at 100 %.
  static bool ClickResizes(const TSurfaceView* view);

 private:
  TSurfaceView* ActiveView() const;
  void ShowZoom(const TSurfaceView& view);

  TMainForm& form_;
};

}  // namespace rv
