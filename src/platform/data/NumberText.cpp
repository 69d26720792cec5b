/*
 * Both writers format through the one Russian locale built here, differing only in 'f' versus 'g'
 * notation.
 */
#include "data/NumberText.h"

QLocale russianLocale()
{
    QLocale ru(QLocale::Russian, QLocale::Russia);
    ru.setNumberOptions(QLocale::OmitGroupSeparator);
    return ru;
}

QString fixedNumberText(double v, int decimals)
{
    return russianLocale().toString(v, 'f', decimals);
}

QString numberText(double v, int significant)
{
    return russianLocale().toString(v, 'g', significant);
}
