/*
 * Shows an SVG picture that can be zoomed, or a message in its place, and writes such pictures to
 * files. The scroll area holds one widget at a time, so at most one of picture_ and message_ is
 * set. The zoom factor outlives a change of picture: set_svg loads the new document and
 * resize_picture applies the factor already in force. Exporting works from the SVG text, so the
 * zoom has no effect on the file.
 */
#include "desktop/picture_view.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QWheelEvent>
#include <algorithm>

namespace tavolen {
namespace {

constexpr double kMinZoom = 0.25;
constexpr double kMaxZoom = 8.0;
constexpr double kWheelStep = 1.25;
/// PNG pictures are drawn at twice the SVG's size, so that they stay sharp on slides.
constexpr int kPngScale = 2;

QByteArray bytes_of(const std::string& text) {
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

QString write_svg(const std::string& svg, const QString& file_name) {
  QFile file(file_name);
  // The flush belongs to the test: QFile buffers its writes, so a full disk may show only there.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(bytes_of(svg)) != static_cast<qint64>(svg.size()) || !file.flush()) {
    return PictureView::tr("cannot write '%1': %2").arg(file_name, file.errorString());
  }
  return {};
}

QString write_png(const std::string& svg, const QString& file_name) {
  QSvgRenderer renderer(bytes_of(svg));
  // An SVG without a size would give a null image that cannot be painted on.
  if (!renderer.isValid() || renderer.defaultSize().isEmpty())
    return PictureView::tr("cannot draw the picture for '%1'").arg(file_name);
  QImage image(renderer.defaultSize() * kPngScale, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter);
  painter.end();
  if (!image.save(file_name, "PNG")) return PictureView::tr("cannot write '%1'").arg(file_name);
  return {};
}

}  // namespace

PictureView::PictureView(QWidget* parent) : QScrollArea(parent) {
  setAlignment(Qt::AlignCenter);
  setBackgroundRole(QPalette::Base);
  setWidgetResizable(false);
}

void PictureView::set_svg(std::string svg, QString file_name) {
  svg_ = std::move(svg);
  file_name_ = std::move(file_name);
  message_ = nullptr;
  // Coming from a message, setWidget deletes the label, which is why message_ is cleared above.
  if (picture_ == nullptr) {
    picture_ = new QSvgWidget;
    setWidget(picture_);
  }
  picture_->load(bytes_of(svg_));
  resize_picture();
}

void PictureView::set_message(const QString& reason) {
  svg_.clear();
  file_name_.clear();
  // setWidget below deletes the picture widget, so the pointer must not outlive it.
  picture_ = nullptr;
  message_ = new QLabel(reason);
  message_->setWordWrap(true);
  message_->setMargin(24);
  message_->setFixedWidth(std::max(viewport()->width(), 480));
  message_->adjustSize();
  setWidget(message_);
}

QString PictureView::message() const {
  return message_ == nullptr ? QString() : message_->text();
}

void PictureView::zoom_by(double factor) {
  zoom_ = std::clamp(zoom_ * factor, kMinZoom, kMaxZoom);
  resize_picture();
}

void PictureView::reset_zoom() {
  zoom_ = 1.0;
  resize_picture();
}

QSize PictureView::drawn_size() const {
  return picture_ == nullptr ? QSize() : picture_->size();
}

void PictureView::wheelEvent(QWheelEvent* event) {
  if (!(event->modifiers() & Qt::ControlModifier) || picture_ == nullptr) {
    QScrollArea::wheelEvent(event);
    return;
  }
  const int steps = event->angleDelta().y();
  // Only the direction of the turn counts. The two factors are inverses, so one step in and one
  // out restore the size unless a limit was hit.
  if (steps != 0) zoom_by(steps > 0 ? kWheelStep : 1.0 / kWheelStep);
  event->accept();
}

void PictureView::resize_picture() {
  if (picture_ == nullptr) return;
  const QSizeF size = QSizeF(picture_->renderer()->defaultSize()) * zoom_;
  // At least one pixel each way, however small the picture.
  picture_->setFixedSize(size.toSize().expandedTo(QSize(1, 1)));
}

QString write_picture(const std::string& svg, const QString& file_name) {
  // Lower-cased, so that "LEVELS.PNG" is accepted too.
  const QString suffix = QFileInfo(file_name).suffix().toLower();
  if (suffix == QLatin1String("svg")) return write_svg(svg, file_name);
  if (suffix == QLatin1String("png")) return write_png(svg, file_name);
  return PictureView::tr("cannot write '%1': the name must end in .svg or .png").arg(file_name);
}

}  // namespace tavolen
