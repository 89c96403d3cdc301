// Writes a set of demonstration pictures into a folder: landscapes and
// portraits, BMP and JPEG, smaller than, as large as and larger than a
// 1920 x 1080 screen. Each shows a large number, its name and its size, so
// that one can tell them apart on the screen at a glance.
//
//   make_demo_pictures <folder>

#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Scene {
  const char* file_name;
  const char* title;
  int width;
  int height;
  QColor sky_top, sky_middle, sky_bottom;
  QColor sun;
  double sun_x, sun_y;  // fractions of the width and height
  QColor hills[3];      // far to near
  bool stars;
  bool progressive;
};

// A small fixed generator, so that every run draws the same pictures.
class Lcg {
 public:
  explicit Lcg(unsigned seed) : state_(seed) {}
  double Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return double(state_ >> 8) / double(1u << 24);
  }

 private:
  unsigned state_;
};

QPainterPath Ridge(int width, int height, double base, double amplitude, double waves,
                   double phase) {
  QPainterPath path(QPointF(0, height));
  const int steps = 240;
  for (int i = 0; i <= steps; ++i) {
    const double x = width * double(i) / steps;
    const double t = double(i) / steps * waves * 2 * M_PI + phase;
    const double y =
        height * (base - amplitude * (0.6 * std::sin(t) + 0.3 * std::sin(2.3 * t + 1.1) +
                                      0.1 * std::sin(5.7 * t + 0.4)));
    path.lineTo(x, y);
  }
  path.lineTo(width, height);
  path.closeSubpath();
  return path;
}

void DrawOutlinedText(QPainter& painter, const QString& text, const QFont& font, QPointF centre,
                      QColor fill, double outline) {
  QPainterPath path;
  path.addText(0, 0, font, text);
  const QRectF box = path.boundingRect();
  path.translate(centre - box.center());
  painter.setPen(QPen(QColor(0, 0, 0, 150), outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(path.translated(outline * 0.6, outline * 0.6));
  painter.setPen(QPen(QColor(20, 20, 30), outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(fill);
  painter.drawPath(path);
  painter.setPen(Qt::NoPen);
  painter.drawPath(path);
}

QImage Draw(const Scene& s, int number) {
  QImage image(s.width, s.height, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const double w = s.width;
  const double h = s.height;
  const double unit = std::min(w, h);

  QLinearGradient sky(0, 0, 0, h);
  sky.setColorAt(0, s.sky_top);
  sky.setColorAt(0.55, s.sky_middle);
  sky.setColorAt(1, s.sky_bottom);
  painter.fillRect(image.rect(), sky);

  if (s.stars) {
    Lcg random(unsigned(number) * 7919u);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < int(w * h / 4000); ++i) {
      const double x = random.Next() * w;
      const double y = random.Next() * h * 0.6;
      const double r = 0.4 + random.Next() * unit / 500;
      painter.setBrush(QColor(255, 255, 240, 90 + int(random.Next() * 165)));
      painter.drawEllipse(QPointF(x, y), r, r);
    }
  }

  const QPointF sun_at(w * s.sun_x, h * s.sun_y);
  const double sun_r = unit * 0.13;
  QRadialGradient glow(sun_at, sun_r * 3.2);
  QColor halo = s.sun;
  halo.setAlpha(110);
  glow.setColorAt(0, halo);
  halo.setAlpha(0);
  glow.setColorAt(1, halo);
  painter.setPen(Qt::NoPen);
  painter.setBrush(glow);
  painter.drawEllipse(sun_at, sun_r * 3.2, sun_r * 3.2);
  painter.setBrush(s.sun);
  painter.drawEllipse(sun_at, sun_r, sun_r);

  const double bases[3] = {0.62, 0.74, 0.86};
  const double amplitudes[3] = {0.10, 0.07, 0.05};
  for (int i = 0; i < 3; ++i) {
    QLinearGradient fill(0, h * (bases[i] - amplitudes[i]), 0, h);
    fill.setColorAt(0, s.hills[i]);
    fill.setColorAt(1, s.hills[i].darker(160));
    painter.setBrush(fill);
    painter.drawPath(
        Ridge(s.width, s.height, bases[i], amplitudes[i], 1.5 + i, number * 1.7 + i * 2.1));
  }

  // A frame and corner marks: where the picture ends shows on any background.
  const double edge = std::max(2.0, unit / 160);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor(255, 255, 255, 200), edge));
  painter.drawRect(QRectF(edge / 2, edge / 2, w - edge, h - edge));
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 255, 255, 220));
  const double mark = unit / 14;
  for (QPointF corner : {QPointF(0, 0), QPointF(w, 0), QPointF(0, h), QPointF(w, h)}) {
    const double dx = corner.x() == 0 ? mark : -mark;
    const double dy = corner.y() == 0 ? mark : -mark;
    painter.drawPolygon(QPolygonF({corner, corner + QPointF(dx, 0), corner + QPointF(0, dy)}));
  }

  QFont big("DejaVu Sans");
  big.setBold(true);
  big.setPixelSize(int(unit * 0.42));
  DrawOutlinedText(painter, QString::number(number), big, QPointF(w / 2, h * 0.42),
                   QColor(255, 255, 255), std::max(2.0, unit / 120));

  QFont caption("DejaVu Sans");
  caption.setBold(true);
  caption.setPixelSize(int(unit * 0.075));
  DrawOutlinedText(painter, QString::fromUtf8(s.title), caption, QPointF(w / 2, h * 0.70),
                   QColor(255, 244, 214), std::max(1.5, unit / 300));
  QFont small("DejaVu Sans");
  small.setPixelSize(int(unit * 0.05));
  const QString size_text = QString("%1 × %2 · %3").arg(s.width).arg(s.height).arg(s.file_name);
  DrawOutlinedText(painter, size_text, small, QPointF(w / 2, h * 0.79), QColor(240, 240, 255),
                   std::max(1.0, unit / 400));
  return image;
}

bool Write(const QImage& image, const QString& path, const Scene& s) {
  const bool jpeg = path.endsWith(".jpg");
  QImageWriter writer(path, jpeg ? "jpeg" : "bmp");
  if (jpeg) {
    writer.setQuality(85);
    writer.setProgressiveScanWrite(s.progressive);
    writer.setOptimizedWrite(true);
  }
  if (!writer.write(image)) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  // Text needs the font database, which needs an application; no screen is needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int app_argc = 1;
  QGuiApplication app(app_argc, argv);

  const std::vector<Scene> scenes = {
      {"01-aurore.jpg",
       "Aurore",
       640,
       480,
       QColor(40, 30, 90),
       QColor(235, 120, 130),
       QColor(255, 200, 140),
       QColor(255, 236, 170),
       0.72,
       0.55,
       {QColor(150, 80, 120), QColor(95, 50, 95), QColor(50, 25, 60)},
       false,
       false},
      {"02-ocean.jpg",
       "Océan",
       1920,
       1080,
       QColor(10, 60, 130),
       QColor(60, 160, 210),
       QColor(190, 235, 245),
       QColor(255, 250, 225),
       0.25,
       0.30,
       {QColor(40, 120, 170), QColor(20, 90, 150), QColor(10, 55, 110)},
       false,
       false},
      {"03-foret.jpg",
       "Forêt",
       2560,
       1440,
       QColor(120, 180, 200),
       QColor(200, 230, 190),
       QColor(240, 245, 210),
       QColor(255, 250, 200),
       0.80,
       0.22,
       {QColor(90, 150, 100), QColor(45, 110, 60), QColor(20, 70, 35)},
       false,
       false},
      {"04-glacier.jpg",
       "Glacier",
       1200,
       1800,
       QColor(20, 40, 90),
       QColor(110, 160, 220),
       QColor(220, 240, 255),
       QColor(240, 250, 255),
       0.30,
       0.20,
       {QColor(200, 225, 245), QColor(140, 180, 220), QColor(70, 110, 160)},
       true,
       false},
      {"05-desert.jpg",
       "Désert",
       800,
       600,
       QColor(230, 140, 60),
       QColor(250, 200, 120),
       QColor(255, 235, 190),
       QColor(255, 245, 205),
       0.18,
       0.30,
       {QColor(225, 165, 90), QColor(200, 130, 60), QColor(160, 95, 40)},
       false,
       true},
      {"06-lavande.bmp",
       "Lavande",
       480,
       640,
       QColor(60, 40, 110),
       QColor(150, 110, 190),
       QColor(230, 200, 230),
       QColor(255, 225, 240),
       0.76,
       0.15,
       {QColor(140, 100, 180), QColor(110, 70, 160), QColor(75, 45, 120)},
       false,
       false},
      {"07-nuit.bmp",
       "Nuit",
       400,
       300,
       QColor(5, 5, 25),
       QColor(20, 25, 70),
       QColor(60, 50, 100),
       QColor(240, 240, 210),
       0.78,
       0.25,
       {QColor(40, 40, 80), QColor(25, 25, 55), QColor(10, 10, 30)},
       true,
       false},
  };

  const QString folder = QString::fromLocal8Bit(argv[1]);
  if (!QDir().mkpath(folder)) {
    std::fprintf(stderr, "%s: cannot create the folder\n", argv[1]);
    return 1;
  }
  int number = 0;
  for (const Scene& s : scenes) {
    ++number;
    const QString path = QDir(folder).filePath(QString::fromUtf8(s.file_name));
    if (!Write(Draw(s, number), path, s)) return 1;
    std::printf("%s  %d x %d\n", qPrintable(path), s.width, s.height);
  }
  return 0;
}
