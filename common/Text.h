#pragma once
// Small text rules the windows share. Any thread.

#include <QByteArray>
#include <QString>

// Removes blanks and control characters (everything up to U+0020) at both ends; of bytes, every
// byte up to 0x20, which in code page 949 is always such a character of its own.
QString Trim(const QString& text);
QByteArray Trim(const QByteArray& bytes);

// A value spliced into SQL between single quotes: each quote doubled, so a normal value reads as
// it is and no typed value can change the statement.
QString SqlQuoted(const QString& value);
// The same value as a whole SQL literal, between its single quotes.
QString SqlLiteral(const QString& value);

// The text in code page 949, as the controllers take it on the wire. A character the code page
// lacks becomes '?'.
QByteArray ToCp949(const QString& text);
// The bytes of code page 949 that make whole characters: a double-byte character cut after its
// first byte at the end (a fixed-length field cuts anywhere) is left out, as no text can hold it.
QByteArray WholeCp949Characters(const QByteArray& bytes);
