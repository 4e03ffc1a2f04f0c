// Text pictures: the only place our programs lay out glyphs. A scene stores its texts as
// pictures; these are made here, with Qt's fonts, and checked in. Faces come from files, never
// from the machine's font configuration: "Arial", the default face of scene texts, is Liberation
// Sans (metric-compatible, Debian's fonts-liberation2).
#pragma once

#include <QImage>
#include <QString>

namespace assetgen {

// How a scene text asks for its font: size > 0 is the cell height (ascent + descent) in
// pixels, size < 0 the em height; weight on the 100..900 scale (700 bold).
struct TextStyle {
  QString face = "Arial";
  int size = 32;
  int weight = 700;
  bool italic = false;
  QRgb color = 0xFFFFFFFFu;  // every pixel's colour; the glyph coverage goes in alpha alone
};

// The text on one line, as tall as the font's cell and as wide as the text's advance, with a
// pixel of margin all round (more for italic overhang). Null when the face cannot be loaded.
QImage TextPicture(const QString& text, const TextStyle& style);

// The built-in scene's pictures: "Loading..." in white, and the ring of twelve dots whose
// opacity falls behind the leading one (at the top; the ring turns clockwise).
QImage LoadingText();
QImage LoadingCircle();

// The texts scene's pictures: a bold white title, a line that scrolls, a yellow link.
QImage TextsTitle();
QImage TextsScroll();
QImage TextsLink();

}  // namespace assetgen
