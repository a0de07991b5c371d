#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// What every harness shares: the input as Qt bytes, and the stop on a broken
// property, which the fuzzer and the replay both report as a finding.
inline QByteArray fuzzBytes(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

[[noreturn]] inline void fuzzFinding(const char *what)
{
    std::fprintf(stderr, "finding: %s\n", what);
    std::abort();
}

// Takes bytes off the front of an input to steer a harness (chunk sizes,
// positions) and leaves the rest as its payload.
class FuzzSteering {
public:
    explicit FuzzSteering(QByteArray input) : m_input(std::move(input)) { }

    std::uint8_t byte()
    {
        if (m_input.isEmpty())
            return 0;
        const auto value = std::uint8_t(m_input.front());
        m_input.remove(0, 1);
        return value;
    }
    const QByteArray &rest() const { return m_input; }

private:
    QByteArray m_input;
};
