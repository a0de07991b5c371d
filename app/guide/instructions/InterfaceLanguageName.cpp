/*
 * Finds the name through the QLocale language of the code, so a region in it is ignored.
 */
#include "guide/instructions/InterfaceLanguageName.h"

#include "kit/LanguageList.h"

#include <QLocale>

QString interfaceLanguageName(const QString &code)
{
    const QString name = LanguageList::nativeName(QLocale(code).language());
    return name.isEmpty() ? code : name;
}
