/*
 * Lays out one line of text with Qt and returns it as a picture of a single colour whose alpha
 * holds the glyph shapes. TextPicture turns the face into a font family, the style into a
 * pixel-sized font, and the text into white coverage, which it then recolours. The fixed texts
 * only fill in a TextStyle and go through that same path, while LoadingCircle paints its dots
 * itself. Qt's font database and text painting need a QGuiApplication, so one must exist before
 * the text functions are called.
 */
#include "tools/assetgen/TextPictures.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace assetgen {

namespace {

constexpr const char* kLiberationDir = "/usr/share/fonts/truetype/liberation2/";

// The family our files give a face, loading them once; empty when they are missing.
QString FamilyOf(const QString& face) {
  // Runs on the first call only, and its result, even an empty one, is kept for the rest of the
  // process.
  static const QString liberation = [] {
    QString family;
    for (const char* file : {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf",
                             "LiberationSans-Italic.ttf", "LiberationSans-BoldItalic.ttf"}) {
      const int id = QFontDatabase::addApplicationFont(QString(kLiberationDir) + file);
      // The name comes from the first file that loads. The others are still registered, so bold
      // and italic find real faces.
      if (id >= 0 && family.isEmpty()) family = QFontDatabase::applicationFontFamilies(id).value(0);
    }
    return family;
  }();
  if (face.compare("Arial", Qt::CaseInsensitive) == 0 || face == "Liberation Sans")
    return liberation;
  return face;  // other faces by name
}

QFont FontFor(const TextStyle& style, const QString& family) {
  QFont font(family);
  // Unhinted outlines keep the metrics nearly proportional to the size, which the scaling from
  // 1000 px below relies on.
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setStyleStrategy(QFont::PreferAntialias);
  font.setWeight(static_cast<QFont::Weight>(std::clamp(style.weight, 100, 900)));
  font.setItalic(style.italic);
  if (style.size < 0) {
    font.setPixelSize(-style.size);
  } else {
    // The cell height asked for, through the face's cell at a large reference size.
    font.setPixelSize(1000);
    const QFontMetricsF reference(font);
    // If the cell at 1000 px were 1150, size 48 would give 48000 / 1150 = 41.7, so a 42 px font.
    const double cell = reference.ascent() + reference.descent();
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(style.size * 1000.0 / cell))));
  }
  return font;
}

}  // namespace

QImage TextPicture(const QString& text, const TextStyle& style) {
  const QString family = FamilyOf(style.face);
  if (family.isEmpty()) return {};
  const QFont font = FontFor(style, family);
  const QFontMetricsF metrics(font);
  // Slanted glyphs lean out past their advance, so italics get a quarter of the height on both
  // sides.
  const int margin = style.italic ? static_cast<int>(std::ceil(metrics.height() * 0.25)) : 1;
  const int width = static_cast<int>(std::ceil(metrics.horizontalAdvance(text))) + 2 * margin;
  const int height = static_cast<int>(std::ceil(metrics.ascent() + metrics.descent())) + 2;
  QImage coverage(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32_Premultiplied);
  coverage.fill(Qt::transparent);
  {
    // The inner scope ends the painter before the pixels are read.
    QPainter p(&coverage);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font);
    p.setPen(Qt::white);
    // The point is the baseline's, so the ascent is added to the one-pixel top margin.
    p.drawText(QPointF(margin, 1.0 + metrics.ascent()), text);
  }
  QImage out(coverage.size(), QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(coverage.constScanLine(y));
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    // Transparent pixels get the colour too, so filtering brings no dark fringe to the edges.
    // Coverage 128 under a colour alpha of 128 gives 128 * 128 / 255 = 64.
    for (int x = 0; x < out.width(); ++x)
      line[x] = qRgba(qRed(style.color), qGreen(style.color), qBlue(style.color),
                      qAlpha(in[x]) * qAlpha(style.color) / 255);
  }
  return out;
}

QImage LoadingText() {
  TextStyle style;
  style.size = 48;
  style.weight = 400;
  return TextPicture("Loading...", style);
}

QImage TextsTitle() {
  TextStyle style;
  style.size = 40;
  return TextPicture("Glimvane", style);
}

// The trailing space counts in the advance and leaves a gap after the last word.
QImage TextsScroll() {
  TextStyle style;
  style.size = 28;
  style.weight = 400;
  return TextPicture("Texts that scroll ", style);
}

QImage TextsLink() {
  TextStyle style;
  style.size = 24;
  style.weight = 400;
  style.italic = true;
  style.color = 0xFFFFD040u;
  return TextPicture("a link", style);
}

QImage LoadingCircle() {
  constexpr int kSide = 128, kDots = 12;
  // Dots reach 46 + 9 = 55 px from the centre, inside the 64 px half side.
  constexpr double kRing = 46.0, kDot = 9.0, kPi = 3.14159265358979323846;
  QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < kDots; ++i) {
      // The leader at the top; each dot behind it (counter-clockwise) a little fainter.
      const double a = -kPi / 2 - i * 2 * kPi / kDots;
      // Falls evenly from 255 for the leader to 255 * 0.15 = 38 for the last dot.
      const int alpha = static_cast<int>(std::lround(255.0 * (1.0 - 0.85 * i / (kDots - 1))));
      p.setBrush(QColor(255, 255, 255, alpha));
      p.drawEllipse(QPointF(kSide / 2.0 + kRing * std::cos(a), kSide / 2.0 + kRing * std::sin(a)),
                    kDot, kDot);
    }
  }
  return image.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace assetgen
