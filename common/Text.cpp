/*
 * Trims blanks and control characters from both ends of text or bytes, doubles single quotes for
 * SQL literals, and encodes text as CP949 bytes. ToCp949 converts one character at a time through
 * iconv, and WholeCp949Characters drops a trailing lead byte that has lost its partner.
 */
#include "Text.h"

#include <iconv.h>

namespace {
unsigned Code(QChar c) {
    return c.unicode();
}
unsigned Code(char c) {
    return static_cast<unsigned char>(c);
}

// Both Trim overloads share this through the Code overloads; an all-blank text leaves last below
// first and yields an empty result.
template <typename T>
T TrimEnds(const T& text) {
    int first = 0;
    int last = static_cast<int>(text.size()) - 1;
    while (first <= last && Code(text.at(first)) <= 0x20) ++first;
    while (last >= first && Code(text.at(last)) <= 0x20) --last;
    return text.mid(first, last - first + 1);
}
}  // namespace

QString Trim(const QString& text) {
    return TrimEnds(text);
}

QByteArray Trim(const QByteArray& bytes) {
    return TrimEnds(bytes);
}

QString SqlQuoted(const QString& value) {
    QString out = value;
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return out;
}

QByteArray ToCp949(const QString& text) {
    iconv_t cd = iconv_open("CP949", "UTF-8");
    // When iconv cannot open the conversion, the text goes out as Latin-1 instead.
    if (cd == reinterpret_cast<iconv_t>(-1)) return text.toLatin1();
    QByteArray out;
    // One character at a time, so a character the code page lacks costs only itself.
    for (int i = 0; i < text.size();) {
        // A surrogate pair goes in as one character, so its UTF-8 form is complete.
        const int n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QByteArray in = text.mid(i, n).toUtf8();
        char buf[16];
        char* inPtr = in.data();
        size_t inLeft = static_cast<size_t>(in.size());
        char* outPtr = buf;
        size_t outLeft = sizeof buf;
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
            out.append('?');
            // Resets the converter's state after a failed character.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        } else {
            out.append(buf, static_cast<int>(sizeof buf - outLeft));
        }
        i += n;
    }
    iconv_close(cd);
    return out;
}

QByteArray WholeCp949Characters(const QByteArray& bytes) {
    int whole = 0;
    while (whole < bytes.size()) {
        // Bytes 0x81..0xFE start a two-byte character, so 41 B0 at the end keeps only 41.
        const bool lead = Code(bytes.at(whole)) >= 0x81 && Code(bytes.at(whole)) <= 0xFE;
        const int length = lead ? 2 : 1;
        if (whole + length > bytes.size()) break;
        whole += length;
    }
    return bytes.left(whole);
}

QString SqlLiteral(const QString& value) {
    return QLatin1Char('\'') + SqlQuoted(value) + QLatin1Char('\'');
}
