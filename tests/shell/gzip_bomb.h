// Bodies for the servers the tests play (functions).
#pragma once
// Bodies for the servers the tests play.
#include <zlib.h>

#include <QByteArray>

// So many zero bytes packed with gzip (about a thousandth of their size), packed piece by
// piece so the test itself never holds them: a reply that unpacks far beyond its size.
inline QByteArray gzipOfZeros(qint64 zeros) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    static const QByteArray piece(1 << 20, '\0');
    QByteArray out;
    char buf[1 << 16];
    for (qint64 left = zeros;; left -= piece.size()) {
        const bool last = left <= piece.size();
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.constData()));
        z.avail_in = static_cast<uInt>(last ? left : piece.size());
        do {
            z.next_out = reinterpret_cast<Bytef*>(buf);
            z.avail_out = sizeof buf;
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            out.append(buf, qsizetype(sizeof buf - z.avail_out));
        } while (z.avail_out == 0);
        if (last) break;
    }
    deflateEnd(&z);
    return out;
}
