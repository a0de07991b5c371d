#pragma once

#include <QString>

#include <functional>

// Picks the text of the interface language from an English and Arabic pair,
// as the model's t() does.
using Translate = std::function<QString(const QString &english, const QString &arabic)>;

// The guide's words for each step, and its example question and answer.
namespace GuideTexts {

QString title(int step, const Translate &t);
QString detail(int step, const Translate &t);
// The hint shown while the step's task is not done.
QString hint(int step, const Translate &t);

QString exampleQuestion(const Translate &t);
QString exampleAnswer(const Translate &t);

} // namespace GuideTexts
