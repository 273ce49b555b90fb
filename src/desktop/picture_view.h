#pragma once

#include <QLabel>
#include <QScrollArea>
#include <QString>
#include <QSvgWidget>
#include <string>

namespace tavolen {

/// One SVG picture in a scrolling area, drawn at its own size times a zoom factor; or, when the
/// picture cannot be drawn, the reason in its place.
class PictureView : public QScrollArea {
  Q_OBJECT

 public:
  /// An empty view, centred on a white ground.
  explicit PictureView(QWidget* parent = nullptr);

  /// Shows `svg`; `file_name` is what an export of it is offered as ("levels.svg").
  void set_svg(std::string svg, QString file_name);
  /// Shows `reason` instead of a picture; nothing is left to export.
  void set_message(const QString& reason);
  /// The document shown; empty when a message is.
  const std::string& svg() const { return svg_; }
  /// The name an export is offered under.
  const QString& file_name() const { return file_name_; }
  /// The message shown in place of a picture; empty when a picture is.
  QString message() const;

  /// Multiplies the zoom by `factor`, within the limits.
  void zoom_by(double factor);
  /// Back to the picture's own size.
  void reset_zoom();
  /// The zoom factor, 1 at the picture's own size.
  double zoom() const { return zoom_; }
  /// The size the picture is drawn at, in pixels; empty when there is none.
  QSize drawn_size() const;

 protected:
  /// Ctrl with the wheel zooms, as in a browser.
  void wheelEvent(QWheelEvent* event) override;

 private:
  void resize_picture();

  QSvgWidget* picture_ = nullptr;
  QLabel* message_ = nullptr;
  std::string svg_;
  QString file_name_;
  double zoom_ = 1.0;
};

/// Writes `svg` to `file_name`: the document itself for a name ending in .svg, drawn at twice its
/// size on white for .png. Returns what went wrong, empty when the file was written.
QString write_picture(const std::string& svg, const QString& file_name);

}  // namespace tavolen
