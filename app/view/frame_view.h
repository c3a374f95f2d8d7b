#pragma once

#include <QImage>
#include <QWidget>

#include <optional>

#include "halvo/patterns/bit_picture.h"
#include "halvo/patterns/frame.h"

namespace halvo::app {

// The frame's picture as a Qt image, pixel for pixel, sharing the frame's pixels rather than
// copying them (the frame copies them before it next changes them); a null image while the
// frame has none. Never creates or widens the picture.
QImage imageOf(const Frame& frame);
// The frame's picture as a Qt image, or while it has none the white picture of the control's
// size that reading the frame would create; never creates the picture itself.
QImage pictureOrWhiteOf(const Frame& frame);

// A picture control: shows its frame's picture from the top-left corner, cut to the control;
// where the picture is smaller or absent the window's background shows through. At zoom 1 one
// picture pixel is one device pixel, whatever the screen's scale factor; a smaller zoom shows
// the picture through a low-pass filter (a tone reads as its grey, with no plaid of the pixel
// grid), a larger one repeats pixels. It
// paints straight from the picture's pixels, as refresh() found the picture: handlers change
// pictures, and the window refreshes after every handler.
class FrameView final : public QWidget {
  public:
    // Shows `frame`, which must outlive the control; nothing until the first refresh().
    FrameView(const Frame& frame, QWidget* parent);

    // Looks at the frame's picture anew (none while the frame has none) and repaints.
    void refresh();
    // The image being shown at zoom 1, over the picture's pixels (one bit a pixel while the
    // frame or sheet is black and white); a null image while there is none.
    const QImage& shownImage() const { return image_; }

    // Shows `sheet` (which must outlive its showing) in place of the frame's picture, whole and
    // at `dpi` dots per inch on paper; nullptr shows the frame again. Repaints; the control's
    // size follows the sheet on the next resize to zoomedSize().
    void showSheet(const BitPicture* sheet, double dpi);
    const BitPicture* sheet() const { return sheet_; }
    // Shows, in place of the sheet or black-and-white frame, what a printer's raster holds of
    // it: reprinted at `scale` output pixels a picture pixel (halvo::reprinted), a sheet of
    // outputDpi dots per inch; made anew at every refresh() until endReprint() or showSheet().
    // False, showing what it showed before, for a colour frame or a print the engine refuses.
    bool showReprint(double scale, double outputDpi);
    void endReprint();
    bool showsReprint() const { return reprint_.has_value(); }
    // Shows `sheet` of the size of the one shown in its place, repainting only `changed` (in
    // picture pixels), where the two differ.
    void changeSheet(const BitPicture* sheet, const QRect& changed);
    // Repaints the rows [top, bottom) of the sheet or picture shown.
    void repaintRows(std::int32_t top, std::int32_t bottom);
    // The part of the picture in sight, in picture pixels (empty when none is).
    QRect visiblePictureRect() const;

    // The frame's control size, width x height, in picture pixels; the sheet's size while one
    // is shown.
    QSize frameSize() const;
    // Dots per inch of the picture shown on paper: the sheet's, else kPatternDpi's 96.
    double pictureDpi() const;
    // Device pixels a picture pixel takes, any positive value. Above 1 each device pixel shows
    // the picture pixel it falls in, so whole zooms repeat every pixel evenly.
    double zoom() const { return zoom_; }
    // Sets the zoom and repaints.
    void setZoom(double zoom);
    // The control's size in device-independent pixels that shows the frame's control area
    // (width x height of the frame) whole at the zoom, on this control's screen.
    QSize zoomedSize() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // The image at the zoom, reduced when the zoom is below 1 (made on first use after a
    // change), else the picture itself.
    const QImage& scaledImage();
    void paintEnlarged(QPainter& painter, const QRect& exposed);

    void paintReducedSheet(QPainter& painter, const QRect& exposed);
    // The bits shown whole: the reprint, else the sheet; nullptr while the frame is shown.
    const BitPicture* shownBits() const { return reprint_ ? &*reprint_ : sheet_; }
    // The reprint of the sheet or black-and-white frame at `scale`; nullopt for a colour
    // frame or a print the engine refuses.
    std::optional<BitPicture> reprintAt(double scale) const;
    // Takes the image to paint from the reprint, sheet or frame, and repaints.
    void takeImage();

    const Frame& frame_;
    const BitPicture* sheet_ = nullptr;
    double sheetDpi_ = 0;
    std::optional<BitPicture> reprint_;
    double reprintScale_ = 1;
    double reprintDpi_ = 0;
    QImage image_;
    double zoom_ = 1.0;
    QImage reduced_;
};

}  // namespace halvo::app
