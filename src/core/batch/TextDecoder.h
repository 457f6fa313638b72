#pragma once

// The text of a file of eggs as UTF-8, decoded while it streams in.
//
// German spreadsheets save CSV in Windows-1252, others in UTF-8, and the file
// does not say which. Guessing reads UTF-8 until the first byte sequence that
// is not UTF-8: when nothing but ASCII came before it, the whole file is
// Windows-1252 (ASCII reads the same in both, so nothing passed on so far
// changes); after valid UTF-8 beyond ASCII (a byte-order mark, an "ö") the
// file stays UTF-8. So the decision never looks back further than the bytes
// in hand, and a file whose first non-ASCII character is valid UTF-8 is
// UTF-8. A named encoding removes all guessing.
//
// Bytes that are not UTF-8 in a file read as UTF-8 are passed on unchanged
// (the batch answers every line as it came), or, when strict (the import,
// which must not store what it cannot read), refused with the line.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

enum class TextEncoding { Guess, Utf8, Windows1252, Latin1, Latin9 };

// "utf-8", "windows-1252", "iso-8859-1", "iso-8859-15" and their usual other
// names (cp1252, latin1, latin9, …) in any case; nothing for another name.
std::optional<TextEncoding> TextEncodingNamed(const QString &name);
// The names TextEncodingNamed knows first, for messages.
QStringList TextEncodingNames();

class TextDecoder {
public:
    explicit TextDecoder(TextEncoding encoding = TextEncoding::Guess, bool strict = false);

    // The UTF-8 of the next bytes: a view of `bytes` themselves where they
    // are UTF-8 already, else of `storage`. The end of an incomplete sequence
    // is held back for the next call. Throws EHaughError when strict.
    QByteArrayView decode(QByteArrayView bytes, QByteArray &storage);
    // The end of the file: what was held back.
    QByteArrayView finish(QByteArray &storage);

private:
    QByteArrayView passUtf8(QByteArrayView bytes, QByteArray &storage, bool last);
    QByteArrayView convert(QByteArrayView bytes, QByteArray &storage) const;
    [[noreturn]] void refuse(QByteArrayView before) const;

    TextEncoding m_encoding; // Guess until a byte shows Windows-1252
    bool m_strict;
    bool m_beyondAscii = false; // valid UTF-8 other than ASCII was passed on
    QByteArray m_held;          // the start of a sequence the next bytes complete
    qint64 m_lines = 0;         // line ends passed on, for a strict refusal
};
