#pragma once

#include <QObject>
#include <QRect>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "halvo/patterns/bit_picture.h"
#include "halvo/patterns/frame.h"
#include "halvo/patterns/screened_sheet.h"

namespace halvo::app {

// A screened sheet drawn for the window, one bit a pixel, the part in sight first: show()
// draws the rows asked for at once and the rest in slices of a few milliseconds whenever the
// event loop is idle, so a slider dragged over the panel shows each new tone as it moves.
// The sheet is drawn in bands of kBandRows rows across its whole width. Its bits can be lent to
// a frame without a copy (snapshot()).
class LiveSheet final : public QObject {
    Q_OBJECT

  public:
    static constexpr std::int32_t kBandRows = 64;

    explicit LiveSheet(QObject* parent = nullptr);

    // Takes sheet as the one shown and draws its rows [first, last] (clamped to the sheet) at
    // once, the others later. The reason when the sheet's bits cannot be had (no memory).
    // Unless keepsBitsFor(sheet), the bits are new: what bits() gave before is gone.
    std::optional<QString> show(std::shared_ptr<const ScreenedSheet> sheet, std::int32_t first,
                                std::int32_t last);
    // Whether show(sheet) draws into the bits held now: a sheet is shown and has sheet's size.
    bool keepsBitsFor(const ScreenedSheet& sheet) const;
    // Draws every row not yet drawn, at once.
    void finish();
    // Forgets the sheet and its bits (what bits() gave is gone).
    void clear();

    // The sheet shown and its bits (whole size; rows not yet drawn hold an older picture), or
    // nullptr while none is shown.
    const ScreenedSheet* sheet() const { return sheet_.get(); }
    std::shared_ptr<const ScreenedSheet> sharedSheet() const { return sheet_; }
    const BitPicture* bits() const { return sheet_ ? bitsFrame_.bitsIfBilevel() : nullptr; }
    // The bits as a frame's snapshot, shared: a frame restored from it shows the sheet without
    // a copy. The sheet must not be drawn into (show, the idle slices) while a frame shares its
    // bits, or the pointer bits() gave would not follow the drawing.
    FrameSnapshot snapshot() const { return bitsFrame_.snapshot(); }
    // True when every row of the sheet shown is drawn.
    bool complete() const { return sheet_ && undrawn_ == 0; }

  signals:
    // Rows [top, bottom) of bits() now show the sheet.
    void rowsDrawn(std::int32_t top, std::int32_t bottom);
    // The last row is drawn: bits() is the whole sheet.
    void completed();

  private:
    void drawBands(std::int32_t firstBand, std::int32_t endBand);
    void drawRowsThroughScratch(BitPicture& bits, std::int32_t top, std::int32_t bottom);
    void drawSlice();
    std::int32_t bandCount() const;

    std::shared_ptr<const ScreenedSheet> sheet_;
    // The bits, held by a frame (whose control size is of no account) so that they can be lent.
    Frame bitsFrame_{1, 1};
    BitPicture scratch_;
    std::vector<bool> drawn_;
    std::int32_t undrawn_ = 0;
    std::int32_t nextBand_ = 0;
    QTimer idle_;
};

}  // namespace halvo::app
