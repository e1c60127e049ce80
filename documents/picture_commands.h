// Open, Save, Save As, Copy, Paste and Print over what they need from the main window, so
// they can run against the real window or a stand-in.
#pragma once

#include <QString>

#include "drawing/state.h"

class QWidget;

namespace rv {

class PictureCommandHost {
 public:
  virtual ~PictureCommandHost() = default;
  virtual DrawingState& State() = 0;
  // The New command: a new document window whose surface becomes ActiveImage.
  virtual void NewDocument() = 0;
  // Gives the active document window the outer size (frame and caption included) of a picture
  // this large, as far as the window can take it (documents/open_sizing.h).
  virtual void ResizeActiveDocument(int width, int height) = 0;
  // The surface's picture changed; show it again.
  virtual void RefreshSurface(Surface& surface) = 0;
  virtual QWidget* DialogParent() = 0;
};

void OpenPicture(PictureCommandHost& host);
// Open without the dialog: a new document holding the file at `path`. A file that cannot be
// read throws and leaves the new document empty, as Open does.
void OpenPictureFile(PictureCommandHost& host, const QString& path);
// The clipboard's image as a new document, sized as Open sizes it. Nothing on the clipboard:
// EngineError, and no document is made.
void PastePicture(PictureCommandHost& host);
void SavePicture(PictureCommandHost& host);
void SavePictureAs(PictureCommandHost& host);
void CopyPicture(PictureCommandHost& host);
void PrintPicture(PictureCommandHost& host);

// The name Save As writes: ".BMP" appended unless the name already ends in ".bmp" or ".png"
// (any case).
QString SaveAsFileName(const QString& chosen);

}  // namespace rv
