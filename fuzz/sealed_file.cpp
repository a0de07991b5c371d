// The sealed files of the store: a file opens to exactly what was sealed,
// and a file with one byte changed, cut short, or made up is refused.

#include "FuzzInput.h"

#include "store/SealedBox.h"

namespace {

// Bound to the file when sealing; opening has to present the same bytes.
const QByteArray associated = QByteArrayLiteral("local-device/profile.sealed");

const ContentKey &key()
{
    // Built on the first call and then reused; the dereference needs fromBytes to accept an array
    // of exactly ContentKey::size bytes.
    static const ContentKey fixed
        = *ContentKey::fromBytes(QByteArray(ContentKey::size, char(0x5a)));
    return fixed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzSteering input(fuzzBytes(data, size));
    const std::uint8_t position = input.byte();
    // The set low bit keeps the mask from being zero, so the XOR below changes the byte: 6 becomes
    // 7, 0 becomes 1.
    const std::uint8_t flip = input.byte() | 1;
    const std::uint8_t cut = input.byte();
    const QByteArray plaintext = input.rest();

    if (SealedBox::open(key(), fuzzBytes(data, size), associated))
        fuzzFinding("a made-up file opened");

    const auto sealed = SealedBox::seal(key(), plaintext, associated);
    if (!sealed)
        fuzzFinding("sealing failed");
    const auto opened = SealedBox::open(key(), *sealed, associated);
    if (!opened || *opened != plaintext)
        fuzzFinding("a sealed file did not open to what was sealed");

    QByteArray flipped = *sealed;
    // At most 255/256 of the size, so the index stays inside: position 128 of 100 bytes is index
    // 50.
    flipped[qsizetype(position * flipped.size() / 256)] ^= char(flip);
    if (SealedBox::open(key(), flipped, associated))
        fuzzFinding("a file with a changed byte opened");
    // By the same reckoning the prefix is shorter than the whole, and empty for cut 0.
    if (SealedBox::open(key(), sealed->first(cut * sealed->size() / 256), associated))
        fuzzFinding("a file cut short opened");
    if (SealedBox::open(key(), *sealed, associated + 'x'))
        fuzzFinding("a file opened under another name");
    return 0;
}
