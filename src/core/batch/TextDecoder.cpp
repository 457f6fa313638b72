/*
 * Turns a byte stream in one of four encodings into UTF-8, block by block. decode sends Guess and
 * Utf8 through passUtf8, which checks sequences with sequenceLength and hands back the caller's
 * own bytes where it can. It sends the other encodings through convert, which maps each byte with
 * character and appendUtf8 into storage. The held partial sequence, the line count, whether
 * non-ASCII UTF-8 was seen and the encoding a guess settled on all carry over between calls, so
 * blocks must come in file order with finish last.
 */
#include "batch/TextDecoder.h"

#include "HaughError.h"

#include <algorithm>
#include <cstring>

namespace {

// Windows-1252 from 0x80 to 0x9F; its five unassigned bytes read as the C1
// controls of the same number, as Windows itself reads them.
constexpr char16_t kWindows1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Where ISO-8859-15 differs from ISO-8859-1.
constexpr std::pair<unsigned char, char16_t> kLatin9[] = {{0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161},
                                                          {0xB4, 0x017D}, {0xB8, 0x017E}, {0xBC, 0x0152},
                                                          {0xBD, 0x0153}, {0xBE, 0x0178}};

char16_t character(TextEncoding encoding, unsigned char byte)
{
    // Each byte is one character. Only 0x80 to 0x9F under Windows-1252 and the listed bytes under
    // Latin9 differ; every other byte, and every byte under Latin1, is its own code point.
    if (encoding == TextEncoding::Windows1252 && byte >= 0x80 && byte < 0xA0)
        return kWindows1252[byte - 0x80];
    if (encoding == TextEncoding::Latin9) {
        for (const auto &[from, to] : kLatin9) {
            if (byte == from)
                return to;
        }
    }
    return byte;
}

void appendUtf8(char16_t c, QByteArray &out)
{
    // All results of character are below U+10000, so at most three bytes are needed: ö, U+00F6,
    // becomes 0xC3 (0xC0 | 3) and 0xB6 (0x80 | 0x36).
    if (c < 0x80) {
        out.append(char(c));
    } else if (c < 0x800) {
        out.append(char(0xC0 | (c >> 6)));
        out.append(char(0x80 | (c & 0x3F)));
    } else {
        out.append(char(0xE0 | (c >> 12)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    }
}

// The length of the UTF-8 sequence at `at`; 0 when the bytes end inside a
// sequence that may still be valid; -1 when it is not UTF-8 (overlong forms,
// surrogates and values beyond U+10FFFF included).
int sequenceLength(QByteArrayView bytes, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char first = byte(at);
    int length = 0;
    unsigned char low = 0x80; // the range of the second byte
    unsigned char high = 0xBF;
    // 0xC0 and 0xC1 could only start overlong two-byte forms, so two-byte leads begin at 0xC2.
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        // After 0xE0, a second byte below 0xA0 would be an overlong form; after 0xED, one above
        // 0x9F would encode a surrogate.
        low = first == 0xE0 ? 0xA0 : 0x80;
        high = first == 0xED ? 0x9F : 0xBF;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        // After 0xF0, a second byte below 0x90 is overlong; after 0xF4, one above 0x8F goes beyond
        // U+10FFFF. Leads above 0xF4 fall to -1.
        low = first == 0xF0 ? 0x90 : 0x80;
        high = first == 0xF4 ? 0x8F : 0xBF;
    } else {
        return -1;
    }
    // Bytes are checked in order, so 0 comes only when every byte present is valid: E2 82 at the
    // end gives 0, while E2 41 gives -1 even at the end.
    for (int k = 1; k < length; ++k) {
        if (at + k >= bytes.size())
            return 0;
        const unsigned char next = byte(at + k);
        if (k == 1 ? (next < low || next > high) : (next < 0x80 || next > 0xBF))
            return -1;
    }
    return length;
}

QString normalName(const QString &name)
{
    // Lower case without hyphens and underscores, so "ISO-8859-15", "iso_8859_15" and "Iso885915"
    // all become "iso885915"; spaces and other characters stay.
    QString normal = name.toLower();
    normal.remove(u'-');
    normal.remove(u'_');
    return normal;
}

} // namespace

std::optional<TextEncoding> TextEncodingNamed(const QString &name)
{
    static const std::pair<const char *, TextEncoding> kNames[] = {
        {"utf8", TextEncoding::Utf8},           {"windows1252", TextEncoding::Windows1252},
        {"cp1252", TextEncoding::Windows1252},  {"iso88591", TextEncoding::Latin1},
        {"latin1", TextEncoding::Latin1},       {"iso885915", TextEncoding::Latin9},
        {"latin9", TextEncoding::Latin9}};
    const QString normal = normalName(name);
    for (const auto &[known, encoding] : kNames) {
        if (normal == QLatin1String(known))
            return encoding;
    }
    return std::nullopt;
}

QStringList TextEncodingNames()
{
    return {QStringLiteral("utf-8"), QStringLiteral("windows-1252"), QStringLiteral("iso-8859-1"),
            QStringLiteral("iso-8859-15")};
}

TextDecoder::TextDecoder(TextEncoding encoding, bool strict) : m_encoding(encoding), m_strict(strict) {}

QByteArrayView TextDecoder::decode(QByteArrayView bytes, QByteArray &storage)
{
    // Guess starts on the UTF-8 path; once passUtf8 has switched m_encoding to Windows1252, every
    // later block goes straight to convert.
    if (m_encoding == TextEncoding::Guess || m_encoding == TextEncoding::Utf8)
        return passUtf8(bytes, storage, false);
    return convert(bytes, storage);
}

QByteArrayView TextDecoder::finish(QByteArray &storage)
{
    // Only the UTF-8 path ever holds bytes back, so an empty hold means nothing is left; storage
    // is cleared so the returned view is empty.
    if (m_held.isEmpty()) {
        storage.clear();
        return storage;
    }
    // With last set, the held incomplete sequence counts as invalid. Under Guess with only ASCII
    // before it, it is converted as Windows-1252; strict refuses it; otherwise its bytes go out
    // unchanged.
    return passUtf8({}, storage, true);
}

QByteArrayView TextDecoder::passUtf8(QByteArrayView bytes, QByteArray &storage, bool last)
{
    QByteArray joined;
    QByteArrayView work = bytes;
    // A sequence split across blocks is checked whole: when one block ends in 0xC3 and the next
    // starts with 0xB6, joined holds both and sequenceLength returns 2.
    if (!m_held.isEmpty()) {
        joined = std::exchange(m_held, {});
        joined.append(bytes);
        work = joined;
    }
    for (qsizetype i = 0; i < work.size();) {
        // ASCII eight bytes at a time: most files are all ASCII.
        while (i + 8 <= work.size()) {
            quint64 word;
            // memcpy reads eight bytes without alignment demands. The mask tests the top bit of
            // each byte, and any set bit drops to the byte-wise scan.
            std::memcpy(&word, work.data() + i, 8);
            if (word & 0x8080808080808080ULL)
                break;
            i += 8;
        }
        while (i < work.size() && static_cast<unsigned char>(work[i]) < 0x80)
            ++i;
        if (i == work.size())
            break;
        const int length = sequenceLength(work, i);
        if (length > 0) {
            m_beyondAscii = true;
            i += length;
            continue;
        }
        // An incomplete sequence at the end of a block is kept for the next call and cut from what
        // goes out now.
        if (length == 0 && !last) {
            m_held = work.sliced(i).toByteArray();
            work = work.first(i);
            break;
        }
        if (m_encoding == TextEncoding::Guess && !m_beyondAscii) {
            // All that came before was ASCII: the file is Windows-1252 from its start.
            m_encoding = TextEncoding::Windows1252;
            // Earlier blocks were all ASCII and read the same in Windows-1252, so converting only
            // the bytes in hand, held bytes included, completes the switch.
            return convert(work, storage);
        }
        if (m_strict)
            refuse(work.first(i));
        ++i; // passed on as it came
    }
    // Lines are counted only when strict, since only refuse uses them. Held bytes are counted
    // later, with the block that completes them.
    if (m_strict)
        m_lines += std::count(work.begin(), work.end(), '\n');
    // Without joining, the result is a view of the caller's bytes and storage is untouched.
    // Otherwise storage takes over joined's buffer, which the trimmed work still points into.
    if (joined.isNull())
        return work;
    const qsizetype size = work.size();
    storage = std::move(joined);
    return QByteArrayView(storage).first(size);
}

QByteArrayView TextDecoder::convert(QByteArrayView bytes, QByteArray &storage) const
{
    // resize(0) keeps storage's capacity for the next block; the result is always a view of
    // storage, never of bytes.
    storage.resize(0);
    storage.reserve(bytes.size() * 2);
    for (const char c : bytes)
        appendUtf8(character(m_encoding, static_cast<unsigned char>(c)), storage);
    return storage;
}

void TextDecoder::refuse(QByteArrayView before) const
{
    const qint64 line = m_lines + std::count(before.begin(), before.end(), '\n') + 1;
    throw EHaughError(m_encoding == TextEncoding::Guess
                          ? QStringLiteral("Zeile %1 ist kein gültiges UTF-8, der Text davor aber schon: "
                                           "der Zeichensatz der Datei ist nicht eindeutig")
                                .arg(line)
                          : QStringLiteral("Zeile %1 ist kein gültiges UTF-8").arg(line));
}
