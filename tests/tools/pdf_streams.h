#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <QByteArray>

#include <cstddef>
#include <vector>

// The streams of a PDF as the tests read them back.
namespace halvo::testing {

// The stream data of every stream of a PDF, inflated where it is Flate-compressed.
inline std::vector<QByteArray> pdfStreams(const QByteArray& pdf) {
    std::vector<QByteArray> streams;
    for (qsizetype at = pdf.indexOf("/Length "); at >= 0; at = pdf.indexOf("/Length ", at + 1)) {
        const qsizetype dictionary = pdf.lastIndexOf("<<", at);
        const qsizetype end = pdf.indexOf(">>\nstream\n", at);
        const qsizetype length = pdf.mid(at + 8, end - at - 8).trimmed().toLongLong();
        QByteArray data = pdf.mid(end + 10, length);
        if (pdf.mid(dictionary, at - dictionary).contains("/FlateDecode") &&
            !pdf.mid(dictionary, at - dictionary).contains("/Image")) {
            std::vector<Bytef> out(std::size_t{1} << 24);
            uLongf size = out.size();
            EXPECT_EQ(uncompress(out.data(), &size, reinterpret_cast<const Bytef*>(data.data()),
                                 static_cast<uLong>(data.size())),
                      Z_OK);
            data =
                QByteArray(reinterpret_cast<const char*>(out.data()), static_cast<qsizetype>(size));
        }
        streams.push_back(data);
    }
    return streams;
}

}  // namespace halvo::testing
