// The line reader of the answer streams, fed the body in chunks of any size:
// it must hand out exactly the lines a plain split of the whole body gives,
// and refuse the first line over its limit before holding more than that.

#include "FuzzInput.h"

#include "backend/SseLineReader.h"

#include <vector>

namespace {

// Lines end at LF, CR LF or CR; an unterminated last line counts when it is
// not empty.
std::vector<QByteArray> plainSplit(const QByteArray &body)
{
    std::vector<QByteArray> lines;
    QByteArray line;
    for (qsizetype index = 0; index < body.size(); ++index) {
        const char byte = body[index];
        if (byte == '\r' || byte == '\n') {
            lines.push_back(line);
            line.clear();
            if (byte == '\r' && index + 1 < body.size() && body[index + 1] == '\n')
                ++index;
        } else {
            line.append(byte);
        }
    }
    if (!line.isEmpty())
        lines.push_back(line);
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzSteering input(fuzzBytes(data, size));
    const qsizetype limit = 1 + input.byte() % 64;
    std::vector<qsizetype> chunkSizes;
    for (int index = 0; index < 4; ++index)
        chunkSizes.push_back(1 + input.byte() % 32);
    const QByteArray body = input.rest();

    std::vector<QByteArray> expected;
    bool expectTooLong = false;
    for (const QByteArray &line : plainSplit(body)) {
        if (line.size() > limit) {
            expectTooLong = true;
            break;
        }
        expected.push_back(line);
    }

    SseLineReader reader(limit);
    std::vector<QByteArray> read;
    bool tooLong = false;
    qsizetype offset = 0;
    std::size_t chunk = 0;
    bool finished = false;
    for (;;) {
        const auto next = reader.next();
        if (!next) {
            tooLong = true;
            break;
        }
        if (*next) {
            read.push_back((*next)->toByteArray());
            continue;
        }
        if (offset < body.size()) {
            const qsizetype length = chunkSizes[chunk++ % chunkSizes.size()];
            reader.append(body.mid(offset, length));
            offset += length;
        } else if (!finished) {
            reader.finish();
            finished = true;
        } else {
            break;
        }
    }
    if (read != expected || tooLong != expectTooLong)
        fuzzFinding("the reader's lines differ from a plain split");
    return 0;
}
