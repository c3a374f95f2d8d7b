#include "live_sheet.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstring>
#include <utility>

namespace halvo::app {
namespace {

// How long one idle slice may draw before the event loop runs again.
constexpr qint64 kSliceNanoseconds = 6'000'000;
// Bands drawn by one call in a slice: enough rows for the engine to spread over its workers.
constexpr std::int32_t kBandsPerCall = 4;

}  // namespace

LiveSheet::LiveSheet(QObject* parent) : QObject(parent) {
    idle_.setInterval(0);
    connect(&idle_, &QTimer::timeout, this, &LiveSheet::drawSlice);
}

std::int32_t LiveSheet::bandCount() const {
    return sheet_ ? (sheet_->height() + kBandRows - 1) / kBandRows : 0;
}

std::optional<QString> LiveSheet::show(std::shared_ptr<const ScreenedSheet> sheet,
                                       std::int32_t first, std::int32_t last) {
    if (!keepsBitsFor(*sheet)) {
        clear();
        Outcome<BitPicture> blank = BitPicture::blank(sheet->width(), sheet->height());
        if (!blank) {
            return QString::fromStdString(blank.error());
        }
        bitsFrame_.replacePicture(std::move(blank).value());
    }
    sheet_ = std::move(sheet);
    drawn_.assign(static_cast<std::size_t>(bandCount()), false);
    undrawn_ = bandCount();
    const std::int32_t firstBand = std::clamp(first, 0, sheet_->height() - 1) / kBandRows;
    const std::int32_t lastBand = std::clamp(last, 0, sheet_->height() - 1) / kBandRows;
    drawBands(firstBand, lastBand + 1);
    nextBand_ = lastBand + 1;
    if (undrawn_ > 0) {
        idle_.start();
    } else {
        idle_.stop();
        emit completed();
    }
    return std::nullopt;
}

bool LiveSheet::keepsBitsFor(const ScreenedSheet& sheet) const {
    const BitPicture* held = bits();
    return held != nullptr && held->width() == sheet.width() && held->height() == sheet.height();
}

// Draws bands [firstBand, endBand), those not yet drawn, in one call of the engine.
void LiveSheet::drawBands(std::int32_t firstBand, std::int32_t endBand) {
    while (firstBand < endBand && drawn_[static_cast<std::size_t>(firstBand)]) {
        ++firstBand;
    }
    while (endBand > firstBand && drawn_[static_cast<std::size_t>(endBand - 1)]) {
        --endBand;
    }
    if (firstBand >= endBand) {
        return;
    }
    const std::int32_t top = firstBand * kBandRows;
    const std::int32_t bottom = std::min(endBand * kBandRows, sheet_->height());
    BitPicture& bits = *bitsFrame_.bitsForWriting();
    if (top == 0 && bottom == sheet_->height()) {
        sheet_->drawRegion(bits, 0, 0);
    } else {
        drawRowsThroughScratch(bits, top, bottom);
    }
    for (std::int32_t band = firstBand; band < endBand; ++band) {
        if (!drawn_[static_cast<std::size_t>(band)]) {
            drawn_[static_cast<std::size_t>(band)] = true;
            --undrawn_;
        }
    }
    emit rowsDrawn(top, bottom);
}

// Draws rows [top, bottom) of the sheet into a picture of their own and copies them into bits.
void LiveSheet::drawRowsThroughScratch(BitPicture& bits, std::int32_t top, std::int32_t bottom) {
    if (scratch_.width() != bits.width() || scratch_.height() != bottom - top) {
        Outcome<BitPicture> scratch = BitPicture::blank(bits.width(), bottom - top);
        if (!scratch) {
            return;
        }
        scratch_ = std::move(scratch).value();
    }
    sheet_->drawRegion(scratch_, 0, top);
    for (std::int32_t y = top; y < bottom; ++y) {
        std::memcpy(bits.row(y).data(), scratch_.row(y - top).data(), bits.strideBytes());
    }
}

// Draws the next undrawn bands for a few milliseconds, going on below the part in sight and
// then round from the top.
void LiveSheet::drawSlice() {
    QElapsedTimer clock;
    clock.start();
    const std::int32_t bands = bandCount();
    while (undrawn_ > 0 && clock.nsecsElapsed() < kSliceNanoseconds) {
        if (nextBand_ >= bands) {
            nextBand_ = 0;
        }
        std::int32_t end = nextBand_;
        while (end < bands && end - nextBand_ < kBandsPerCall &&
               !drawn_[static_cast<std::size_t>(end)]) {
            ++end;
        }
        if (end == nextBand_) {
            ++nextBand_;
            continue;
        }
        drawBands(nextBand_, end);
        nextBand_ = end;
    }
    if (undrawn_ == 0) {
        idle_.stop();
        emit completed();
    }
}

void LiveSheet::finish() {
    if (!sheet_ || undrawn_ == 0) {
        return;
    }
    drawBands(0, bandCount());
    idle_.stop();
    emit completed();
}

void LiveSheet::clear() {
    idle_.stop();
    sheet_.reset();
    bitsFrame_.restore(FrameSnapshot());
    scratch_ = BitPicture();
    drawn_.clear();
    undrawn_ = 0;
}

}  // namespace halvo::app
