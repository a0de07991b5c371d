/*
 * Splits incoming packets into lines and hands them out as views: into m_chunk when a line lies
 * within one packet, into m_carry when it began in an earlier one. The caller repeats next() until
 * it gives no value, then brings more bytes with append(). A view into m_carry must outlive the
 * call that returns it, so m_carryHandedOut leaves the clearing to the following call.
 */
#include "backend/SseLineReader.h"

#include <cstring>

void SseLineReader::append(const QByteArray &bytes)
{
    if (m_carryHandedOut) {
        m_carry.clear();
        m_carryHandedOut = false;
    }
    // Bytes not read yet would be lost with the old chunk, so they move to the carry first.
    if (m_offset < m_chunk.size())
        m_carry.append(QByteArrayView(m_chunk).sliced(m_offset));
    m_chunk = bytes;
    m_offset = 0;
}

SseLineReader::Next SseLineReader::next()
{
    if (m_carryHandedOut) {
        m_carry.clear();
        m_carryHandedOut = false;
    }
    const char *begin = m_chunk.constData();
    const qsizetype size = m_chunk.size();
    // The flag survives an empty packet, because only a real byte can tell whether the LF follows.
    if (m_skipLineFeed && m_offset < size) {
        m_skipLineFeed = false;
        if (begin[m_offset] == '\n')
            ++m_offset;
    }
    if (m_offset < size) {
        const char *from = begin + m_offset;
        const qsizetype left = size - m_offset;
        // Two memchr passes beat one byte loop: most streams break lines
        // with LF only, so the CR search stops at the LF.
        const auto *lineFeed = static_cast<const char *>(std::memchr(from, '\n', size_t(left)));
        const qsizetype searched = lineFeed ? lineFeed - from : left;
        const auto *carriageReturn
            = static_cast<const char *>(std::memchr(from, '\r', size_t(searched)));
        if (carriageReturn) {
            m_skipLineFeed = true;
            // With "a\r\nb" the CR is at 1 and both bytes are skipped, so reading goes on at 3. A
            // CR that is the packet's last byte leaves m_skipLineFeed set for the next packet.
            if (carriageReturn + 1 < begin + size && carriageReturn[1] == '\n') {
                m_skipLineFeed = false;
                return take(carriageReturn - begin, 2);
            }
            return take(carriageReturn - begin, 1);
        }
        if (lineFeed)
            return take(lineFeed - begin, 1);
        if (m_carry.size() + left > m_maxLineBytes)
            return std::unexpected(LineTooLong {});
        m_carry.append(QByteArrayView(from, left));
        m_offset = size;
    }
    if (m_finished && !m_carry.isEmpty()) {
        // The next call clears the carry, so the last line comes out once and then no value
        // follows.
        m_carryHandedOut = true;
        return QByteArrayView(m_carry);
    }
    return std::optional<QByteArrayView>();
}

SseLineReader::Next SseLineReader::take(qsizetype end, qsizetype breakLength)
{
    const QByteArrayView part = QByteArrayView(m_chunk).sliced(m_offset, end - m_offset);
    m_offset = end + breakLength;
    if (m_carry.size() + part.size() > m_maxLineBytes)
        return std::unexpected(LineTooLong {});
    // A blank line comes back as an empty view, which differs from no value.
    if (m_carry.isEmpty())
        return part;
    m_carry.append(part);
    m_carryHandedOut = true;
    return QByteArrayView(m_carry);
}
