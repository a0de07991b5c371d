#pragma once

#include <QString>

// Where the example call's media live and what each participant's files are
// called: the still is "<key>.jpg" for the candidate and "<key>.png" for any
// other key, the loop is always "<key>.mp4".
namespace GuideMedia {

QString stillFileName(const QString &key);
QString videoFileName(const QString &key);

// The installed folder beside the executable's data, else the folder of the
// source tree the program was built from (for runs from the build tree).
QString folder();

} // namespace GuideMedia
