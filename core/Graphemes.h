#pragma once

#include <QString>

// Text measured in user-perceived characters, as people count them: an
// emoji with a skin tone or a letter with a combining accent is one.
namespace Graphemes {

qsizetype count(const QString &text);

// The text without its first `leading` and last `trailing` characters; empty
// when it has no more than that.
QString sliced(const QString &text, int leading, int trailing = 0);

} // namespace Graphemes
