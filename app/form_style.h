// Small helpers the main window's builders and its hint line share.
#pragma once

#include <QColor>
#include <QPalette>
#include <QString>
#include <QVariant>
#include <QWidget>

namespace rv {

inline QString U(const char* utf8) { return QString::fromUtf8(utf8); }

inline const char* const kHintProperty = "rvHint";

// The hint the status line shows while the pointer rests on the control; menu items carry
// theirs as status tips instead.
inline void SetHint(QWidget* w, const QString& hint, bool asToolTip) {
  w->setProperty(kHintProperty, hint);
  if (asToolTip) w->setToolTip(hint);
}

inline QString HintOf(const QWidget* w) { return w->property(kHintProperty).toString(); }

inline void SetTextColor(QWidget* w, const QColor& c) {
  QPalette pal = w->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    pal.setColor(group, QPalette::WindowText, c);
    pal.setColor(group, QPalette::ButtonText, c);
    pal.setColor(group, QPalette::Text, c);
  }
  w->setPalette(pal);
}

}  // namespace rv
