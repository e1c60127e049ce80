// How an opened picture and its document window size each other.
//
// Open gives the window the picture's size as its outer size, as far as a window can take
// it: never smaller than its frame needs for a usable client area, and, while the windows
// are maximised, as the size the window returns to. The picture then keeps its own size at
// every click until the user resizes the window by its frame; from then on a click fits the
// picture to the window's outer size, cutting or growing it, as for any other picture.
// Maximising, restoring, minimising and the Window menu's arrangements resize no picture.
#pragma once

#include <QList>
#include <QSize>

namespace rv {

class TMDIChild;

// The smallest outer size of `window` that still leaves a usable client area.
QSize SmallestOuterSize(const TMDIChild& window);

// Open: sizes `window` for a picture of `picture` pixels and lets the picture keep its size.
void SizeWindowForPicture(TMDIChild& window, QSize picture);

// The click: the size the picture in `window`, now `picture` pixels, is to take.
QSize PictureSizeAtClick(TMDIChild& window, QSize picture);

// After the Window menu has arranged `windows`: their opened pictures keep their sizes.
void KeepPicturesThroughArrangement(const QList<TMDIChild*>& windows);

}  // namespace rv
