#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <expected>
#include <optional>

// Splits the body of a server-sent event stream into lines as its bytes
// arrive. A line ends at LF, CR LF or CR, also when the CR and the LF come in
// different packets. Lines stay bytes: a character split across packets is
// whole again by the time its line is handed out, so decoding happens on
// whole lines only. A line longer than the limit fails as soon as the carried
// part exceeds it, so memory stays bounded by the limit.
class SseLineReader {
public:
    struct LineTooLong { };
    using Next = std::expected<std::optional<QByteArrayView>, LineTooLong>;

    explicit SseLineReader(qsizetype maxLineBytes) : m_maxLineBytes(maxLineBytes) { }

    // Bytes that arrived, once next() has asked for more. A line handed out
    // stays valid until the next call of next() or append().
    void append(const QByteArray &bytes);
    // The body ended: an unterminated last line becomes a line.
    void finish() { m_finished = true; }

    // The next whole line without its line break; no value when more bytes
    // are needed (or, after finish(), when everything was read).
    [[nodiscard]] Next next();

private:
    [[nodiscard]] Next take(qsizetype end, qsizetype breakLength);

    qsizetype m_maxLineBytes;
    QByteArray m_chunk;
    qsizetype m_offset = 0;
    // The start of a line whose end has not arrived yet.
    QByteArray m_carry;
    bool m_carryHandedOut = false;
    // The last line ended with CR: an LF at the start of what follows
    // belongs to that line break.
    bool m_skipLineFeed = false;
    bool m_finished = false;
};
