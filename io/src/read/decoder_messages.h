#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace halvo::io {

// What the decoders say while a picture is read: Qt's warnings, libjpeg's and libpng's among
// them, caught by a Qt message handler from construction to finish() instead of reaching the
// terminal, so that a refusal is one line. (libpng's errors, which it prints itself under Qt,
// are found first by the PNG check with handlers of its own.) One at a time, on one thread.
class DecoderMessages {
  public:
    DecoderMessages();
    DecoderMessages(const DecoderMessages&) = delete;
    DecoderMessages& operator=(const DecoderMessages&) = delete;
    ~DecoderMessages();

    // Stops collecting; every message, one entry a line, without empty ones.
    QStringList finish();

  private:
    bool finished_ = false;
};

// Whether a decoder's message says that pixels are missing or wrong: any libjpeg warning
// ("Corrupt JPEG data", "Premature end of JPEG file"), and libpng's about image data or
// palette indices; warnings about ancillary chunks (colour profiles, text) do not count.
bool reportsDamage(const QString& message);

}  // namespace halvo::io
